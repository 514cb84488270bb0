-- The books of a group of hotels on one PostgreSQL server, as `hotel export`
-- sends them: each house's journal, line by line, and typed views of it for
-- the reports. `hotel export` runs this file (and group_reports.sql) when
-- the server holds no schema `hotel` yet, or one of an older version: it
-- creates what is missing and makes every view anew, and leaves the lines
-- the server holds as they are. It may also be read and run by hand:
-- psql -d DATABASE -f sql/schema.sql -f sql/group_reports.sql
--
-- Amounts of money are numeric to the cent, as the house's own receipts and
-- reports round them; times are timestamptz; `day` is the house's own local
-- date of a line, the date a house's `hotel report day` files it under.

create schema if not exists hotel;

-- The versions this schema has been at, the highest its own. A program that
-- knows an older one refuses to export into it; a newer program brings it
-- up to date, and adds its version.
create table if not exists hotel.schema_version (
  version integer not null
);
insert into hotel.schema_version (version) values (3);

-- One row per journal line of a house, keyed by the house's name and the
-- line's number in its journal.txt, as `hotel check` numbers them (1 for the
-- first line; a blank line, which the program never writes, has no row). An
-- export adds the lines after the highest one the server holds, in one
-- transaction, so the server always holds a whole first part of each
-- house's journal.
create table if not exists hotel.journal_lines (
  house    text        not null check (house <> ''),
  line     bigint      not null check (line >= 1),
  time     timestamptz not null,
  day      date        not null,
  "user"   text        not null,
  terminal text        not null,
  -- the kind's name, with its fixed word after a _ where it has one:
  -- booking, checkout, cancel_room, correct_payroll, opening_party.txt ...
  kind     text        not null,
  -- the hash of the journal's chain up to this line, when the line has one
  hash     text,
  -- the kind's fields in the line's order, an array: a record is an array
  -- of its fields, a list of records an array of those, a reason its text
  fields   jsonb       not null,
  -- the figures the program's rules give the line, each rounded to the
  -- cent as the house's receipts and reports round them: a booking's stay,
  -- a bill's five amounts, a salon booking's total, a charge's amount and
  -- fee, a payroll entry's deduction and pay roll
  amounts  jsonb       not null,
  primary key (house, line)
);
create index if not exists journal_lines_day on hotel.journal_lines (day, kind);

-- A text of the form YYYY-MM-DD as the date it names; null for one that is
-- no date of the calendar.
create or replace function hotel.day_or_null(text text) returns date
language plpgsql immutable as $$
begin
  if text !~ '^\d{4}-\d{2}-\d{2}$' then return null; end if;
  return text::date;
exception when others then
  return null;
end
$$;

-- The lines that open, change or end a room's stay, one row per room they
-- name: a stay opens by a booking, a check-in or an opening record of
-- information.txt; a change of stay or of guest rewrites its record; a
-- checkout (one that no void line undoes) or a cancel ends it. A room holds
-- one stay at a time, as the program books it, so each of the room's lines
-- belongs to the stay its room last opened (`stay_line`).
create or replace view hotel.room_lines as
select r.*,
       max(r.line) filter (where r.opens) over (partition by r.house, r.room order by r.line) as stay_line
from (
  select j.house, j.line, j.time, j.day, j."user", j.kind,
         j.kind in ('booking', 'check-in', 'opening_information.txt') as opens,
         (g->>0)::integer as room,
         g as guest,
         j.fields,
         j.amounts
  from hotel.journal_lines j
  cross join lateral jsonb_array_elements(case
      when j.kind = 'checkout' then j.fields->1
      when j.kind = 'check-in' then jsonb_build_array(j.fields->1)
      else jsonb_build_array(j.fields->0) end) as g
  where j.kind in ('booking', 'check-in', 'opening_information.txt', 'change_stay', 'change_guest',
                   'cancel_room')
     or (j.kind = 'checkout' and not exists (
           select 1 from hotel.journal_lines v
           where v.house = j.house and v.kind = 'void' and (v.fields->>0)::integer = (j.fields->>0)::integer))
) r;

-- Every stay: one row per booking, check-in or opening record, with the
-- guest's record as it stands after the changes before its end (the days of
-- the last change of stay, the words of the last change of guest), its
-- arrival (the day of its line: a guest checked in arrives on the day of the
-- check-in) and its due out, and how it ended: by a checkout, on whose day
-- the room is free again, or by a cancel, which leaves it no night at all.
-- `nights` is the nights it held or holds its room: from its arrival to its
-- due out, or to the day of its checkout when that is earlier. `stay` is the
-- figure the booking line gave the stay, days x charge to the cent, while
-- its days stand as booked.
create or replace view hotel.stays as
with ends as (
  select e.house, e.room, e.stay_line, min(e.line) as end_line
  from hotel.room_lines e
  where e.kind in ('checkout', 'cancel_room') and e.stay_line is not null
  group by e.house, e.room, e.stay_line
),
changes as (
  select c.house, c.room, c.stay_line,
         (array_agg((c.fields->>1)::integer order by c.line desc) filter (where c.kind = 'change_stay'))[1]
           as days,
         (array_agg(c.fields order by c.line desc) filter (where c.kind = 'change_guest'))[1] as words
  from hotel.room_lines c
  left join ends using (house, room, stay_line)
  where c.kind in ('change_stay', 'change_guest') and c.stay_line is not null
    and (ends.end_line is null or c.line < ends.end_line)
  group by c.house, c.room, c.stay_line
),
stood as (
  select o.house, o.line, o.time, o.day, o."user", o.kind, o.room, o.guest, o.amounts,
         case when o.kind = 'check-in' then (o.fields->>0)::integer end as reservation,
         coalesce(changes.days, (o.guest->>7)::integer) as days,
         changes.days is not null as days_changed,
         changes.words,
         ends.end_line
  from hotel.room_lines o
  left join ends on ends.house = o.house and ends.room = o.room and ends.stay_line = o.line
  left join changes on changes.house = o.house and changes.room = o.room and changes.stay_line = o.line
  where o.opens
)
select s.house, s.line, s.time, s.day, s."user",
       s.room,
       coalesce(s.words->>1, s.guest->>1)     as first_name,
       coalesce(s.words->>2, s.guest->>2)     as family_name,
       coalesce(s.words->>3, s.guest->>3)     as city,
       coalesce(s.words->>4, s.guest->>4)     as telephone,
       s.guest->>5                            as room_type,
       (s.guest->>6)::numeric                 as charge_per_day,
       s.days,
       (case when not s.days_changed then s.amounts->>'stay' end)::numeric(15, 2) as stay,
       s.kind,
       s.reservation,
       s.day                                  as arrival,
       s.day + s.days                         as due_out,
       e.kind                                 as ended_by,
       e.line                                 as ended_line,
       e.day                                  as ended_day,
       case when e.kind = 'checkout' then (e.fields->>0)::integer end as receipt,
       case
         when e.kind = 'cancel_room' then 0
         when e.kind = 'checkout' then least(greatest(e.day - s.day, 0), greatest(s.days, 0))
         else greatest(s.days, 0)
       end                                    as nights
from stood s
left join hotel.room_lines e on e.house = s.house and e.room = s.room and e.line = s.end_line;

-- Every reservation: one row per reserve line or opening record of
-- reservations.txt, with the line that ended it, when one did: its check-in,
-- its cancel, or its no-show (with the fee, as the line holds it, when one
-- was charged). A reservation no line ended still holds its room from its
-- arrival for its nights. `arrival` is null where the record's arrival is no
-- date of the calendar (a hand edit's).
create or replace view hotel.reservations as
with ends as (
  select house, (case when kind = 'no-show-fee' then fields->>1 else fields->>0 end)::integer as reservation,
         min(line) as end_line
  from hotel.journal_lines
  where kind in ('check-in', 'cancel_reservation', 'no-show', 'no-show-fee')
  group by 1, 2
)
select r.house, r.line, r.time, r.day, r."user",
       (r.fields->0->>0)::integer    as reservation,
       (r.fields->0->>1)::integer    as room,
       r.fields->0->>2               as first_name,
       r.fields->0->>3               as family_name,
       r.fields->0->>4               as city,
       r.fields->0->>5               as telephone,
       r.fields->0->>6               as room_type,
       (r.fields->0->>7)::numeric    as charge_per_day,
       hotel.day_or_null(r.fields->0->>8) as arrival,
       (r.fields->0->>9)::integer    as nights,
       hotel.day_or_null(r.fields->0->>8) + (r.fields->0->>9)::integer as due_out,
       e.kind                        as ended_by,
       e.line                        as ended_line,
       e.day                         as ended_day,
       case when e.kind = 'no-show-fee' then (e.fields->>0)::integer end as fee_receipt,
       case when e.kind = 'no-show-fee' then (e.fields->>2)::numeric end as fee
from hotel.journal_lines r
left join ends on ends.house = r.house and ends.reservation = (r.fields->0->>0)::integer
left join hotel.journal_lines e on e.house = r.house and e.line = ends.end_line
where r.kind in ('reserve', 'opening_reservations.txt');

-- Every receipt a house took: its checkouts and its credit notes (refunds,
-- whose amounts are negative and which name the receipt they undo). A
-- checkout is void when a void line of the same house names its number.
create or replace view hotel.receipts as
select j.house, j.line, j.time, j.day, j."user", j.kind,
       (j.fields->>0)::integer as receipt,
       case when j.kind = 'refund' then (j.fields->>1)::integer end as refunds_receipt,
       jsonb_array_length(case when j.kind = 'refund' then j.fields->2 else j.fields->1 end) as rooms,
       (j.amounts->>'sub_total')::numeric(15, 2)   as sub_total,
       (j.amounts->>'discount')::numeric(15, 2)    as discount,
       (j.amounts->>'tax')::numeric(15, 2)         as tax,
       (j.amounts->>'service_tax')::numeric(15, 2) as service_tax,
       (j.amounts->>'total')::numeric(15, 2)       as total,
       j.kind = 'checkout' and exists (
         select 1 from hotel.journal_lines v
         where v.house = j.house and v.kind = 'void' and (v.fields->>0)::integer = (j.fields->>0)::integer
       ) as void
from hotel.journal_lines j
where j.kind in ('checkout', 'refund');

-- Every no-show charged a fee: the receipt the fee took, the reservation,
-- the fee to the cent and the clerk's reason. A fee is void when a void
-- line of the same house names its receipt, as a checkout is. The fee is
-- the program's figure where the line was sent with it; a line an older
-- program sent holds its fee in its fields alone, rounded here as the
-- program rounds it (half a cent away from zero).
create or replace view hotel.no_show_fees as
select j.house, j.line, j.time, j.day, j."user",
       (j.fields->>0)::integer as receipt,
       (j.fields->>1)::integer as reservation,
       coalesce((j.amounts->>'fee')::numeric, round((j.fields->>2)::numeric, 2))::numeric(15, 2) as fee,
       j.fields->>3            as reason,
       exists (
         select 1 from hotel.journal_lines v
         where v.house = j.house and v.kind = 'void' and (v.fields->>0)::integer = (j.fields->>0)::integer
       ) as void
from hotel.journal_lines j
where j.kind = 'no-show-fee';

-- The rooms of each receipt, as charged: one row per room.
create or replace view hotel.receipt_rooms as
select j.house, j.line, j.kind, (j.fields->>0)::integer as receipt,
       (g->>0)::integer  as room,
       g->>1             as first_name,
       g->>2             as family_name,
       g->>3             as city,
       g->>4             as telephone,
       g->>5             as room_type,
       (g->>6)::numeric  as charge_per_day,
       (g->>7)::integer  as days
from hotel.journal_lines j,
     jsonb_array_elements(case when j.kind = 'refund' then j.fields->2 else j.fields->1 end) as g
where j.kind in ('checkout', 'refund');

-- Every salon booking: the evening as the clerk typed it, the hours, the
-- price an hour and the total.
create or replace view hotel.salon_bookings as
select house, line, time, day, "user",
       fields->0->>2                       as evening,
       (fields->0->>0)::numeric            as hours,
       (fields->0->>1)::numeric            as price_per_hour,
       (amounts->>'total')::numeric(15, 2) as total
from hotel.journal_lines
where kind = 'salon';

-- Every salon booking cancelled, with the total it takes back on its day.
create or replace view hotel.salon_cancellations as
select house, line, time, day, "user",
       fields->0->>2                       as evening,
       (fields->0->>0)::numeric            as hours,
       (fields->0->>1)::numeric            as price_per_hour,
       (amounts->>'total')::numeric(15, 2) as total,
       fields->>1                          as reason
from hotel.journal_lines
where kind = 'cancel_salon';

-- Every charge of the taxi and the shipping branch, and every reversal of
-- one (its amount and fee negated, naming the charge it undoes).
create or replace view hotel.branch_charges as
select house, line, time, day, "user", kind,
       case when kind = 'reverse' then (fields->>0)::integer end as reverses_charge,
       case when kind = 'reverse' then fields->1->>0 else fields->0->>0 end as branch,
       (amounts->>'amount')::numeric(15, 2) as amount,
       (amounts->>'fee')::numeric(15, 2)    as fee
from hotel.journal_lines
where kind in ('charge', 'reverse');

-- Every payroll entry and payroll correction: the entry's own hours and
-- amounts, and the job's totals after it.
create or replace view hotel.payroll_entries as
select house, line, time, day, "user", kind,
       fields->0->>0                           as job,
       (fields->0->>1)::numeric                as hours,
       (amounts->>'deduction')::numeric(15, 2) as deduction,
       (amounts->>'pay_roll')::numeric(15, 2)  as pay_roll,
       (fields->1->>1)::numeric                as total_hours
from hotel.journal_lines
where kind in ('payroll', 'correct_payroll');

-- Every correction, with the clerk's reason: cancelled rooms and salon
-- bookings, credit notes, reversed charges and payroll corrections.
create or replace view hotel.corrections as
select house, line, time, day, "user", kind, fields->>(jsonb_array_length(fields) - 1) as reason
from hotel.journal_lines
where kind in ('cancel_room', 'cancel_salon', 'refund', 'reverse', 'correct_payroll');

-- Every day close of a house: its number, the journal lines and receipts it
-- covers (0 for none), the period's takings by source, its total and the
-- grand total so far, each the sum of what was printed, to the cent.
create or replace view hotel.closes as
select house, line, time, day, "user",
       (fields->>0)::integer                   as close,
       (fields->>1)::integer                   as first_line,
       (fields->>2)::integer                   as last_line,
       (fields->>3)::integer                   as first_receipt,
       (fields->>4)::integer                   as last_receipt,
       (fields->5->>0)::numeric(15, 2)         as rooms,
       (fields->5->>1)::numeric(15, 2)         as salon,
       (fields->5->>2)::numeric(15, 2)         as refunds,
       (fields->5->>3)::numeric(15, 2)         as no_shows,
       (fields->5->>4)::numeric(15, 2)         as branch_fees,
       (fields->5->>10)::numeric(15, 2)        as period_total,
       (fields->5->>11)::numeric(15, 2)        as grand_total,
       fields->>7                              as chain,
       fields->>8                              as words
from hotel.journal_lines
where kind = 'close';
