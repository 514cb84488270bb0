-- The books of a group of hotels on one PostgreSQL server, as `hotel export`
-- sends them: each house's journal, line by line, and typed views of it for
-- the reports. `hotel export` runs this file (and group_reports.sql) when
-- the server holds no schema `hotel` yet; it may also be read and run by
-- hand: psql -d DATABASE -f sql/schema.sql -f sql/group_reports.sql
--
-- Amounts of money are numeric to the cent, as the house's own receipts and
-- reports round them; times are timestamptz; `day` is the house's own local
-- date of a line, the date a house's `hotel report day` files it under.

create schema hotel;

-- The version of this schema. A program that knows an older one refuses to
-- export into it.
create table hotel.schema_version (
  version integer not null
);
insert into hotel.schema_version (version) values (1);

-- One row per journal line of a house, keyed by the house's name and the
-- line's number in its journal.txt, as `hotel check` numbers them (1 for the
-- first line; a blank line, which the program never writes, has no row). An
-- export adds the lines after the highest one the server holds, in one
-- transaction, so the server always holds a whole first part of each
-- house's journal.
create table hotel.journal_lines (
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
create index journal_lines_day on hotel.journal_lines (day, kind);

-- Every room booked: one row per booking line.
create view hotel.stays as
select house, line, time, day, "user",
       (fields->0->>0)::integer       as room,
       fields->0->>1                  as first_name,
       fields->0->>2                  as family_name,
       fields->0->>3                  as city,
       fields->0->>4                  as telephone,
       fields->0->>5                  as room_type,
       (fields->0->>6)::numeric       as charge_per_day,
       (fields->0->>7)::integer       as days,
       (amounts->>'stay')::numeric(15, 2) as stay
from hotel.journal_lines
where kind = 'booking';

-- Every receipt a house took: its checkouts and its credit notes (refunds,
-- whose amounts are negative and which name the receipt they undo). A
-- checkout is void when a void line of the same house names its number.
create view hotel.receipts as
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

-- The rooms of each receipt, as charged: one row per room.
create view hotel.receipt_rooms as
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
create view hotel.salon_bookings as
select house, line, time, day, "user",
       fields->0->>2                       as evening,
       (fields->0->>0)::numeric            as hours,
       (fields->0->>1)::numeric            as price_per_hour,
       (amounts->>'total')::numeric(15, 2) as total
from hotel.journal_lines
where kind = 'salon';

-- Every salon booking cancelled, with the total it takes back on its day.
create view hotel.salon_cancellations as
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
create view hotel.branch_charges as
select house, line, time, day, "user", kind,
       case when kind = 'reverse' then (fields->>0)::integer end as reverses_charge,
       case when kind = 'reverse' then fields->1->>0 else fields->0->>0 end as branch,
       (amounts->>'amount')::numeric(15, 2) as amount,
       (amounts->>'fee')::numeric(15, 2)    as fee
from hotel.journal_lines
where kind in ('charge', 'reverse');

-- Every payroll entry and payroll correction: the entry's own hours and
-- amounts, and the job's totals after it.
create view hotel.payroll_entries as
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
create view hotel.corrections as
select house, line, time, day, "user", kind, fields->>(jsonb_array_length(fields) - 1) as reason
from hotel.journal_lines
where kind in ('cancel_room', 'cancel_salon', 'refund', 'reverse', 'correct_payroll');

-- Every day close of a house: its number, the journal lines and receipts it
-- covers (0 for none), the period's takings by source, its total and the
-- grand total so far, each the sum of what was printed, to the cent.
create view hotel.closes as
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
