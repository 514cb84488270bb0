-- The group's reports, computed from the houses' journals as sent by
-- `hotel export` (schema.sql). `hotel group report day`, `hotel group
-- report period` and `hotel group report occupancy` run these; by hand:
--
--   select * from hotel.group_day('2027-01-05');
--   select * from hotel.group_day_total('2027-01-05');
--   select * from hotel.group_period('2027-01-01', '2027-01-31');
--   select * from hotel.group_period_total('2027-01-01', '2027-01-31');
--   select * from hotel.group_occupancy('2027-01-01', '2027-01-31');
--   select * from hotel.group_occupancy_total('2027-01-01', '2027-01-31');
--
-- A house's row holds the takings its own `hotel report day` (or `hotel
-- report period`) shows for those days: the rooms' bills of the days less
-- the void receipts, the days' credit notes (negative), the salon bookings
-- of the days less those cancelled on them, the no-shows' fees of the days
-- less the void ones, and the hotel's fees on the branches' charges of the
-- days less those reversed on them. Every house that has sent any line has
-- a row, with zeros for days it took nothing.

-- A function's columns cannot be changed in place: an older server's
-- takings, without the no-shows, are dropped and made anew.
drop function if exists hotel.group_day_total(date);
drop function if exists hotel.group_day(date);
drop function if exists hotel.group_period_total(date, date);
drop function if exists hotel.group_period(date, date);

-- The takings of each house over the days from `from_day` to `to_day`, both in.
create or replace function hotel.group_period(from_day date, to_day date)
returns table (house text, checkouts bigint, rooms numeric(15, 2), refunds numeric(15, 2),
               salon numeric(15, 2), no_shows numeric(15, 2), fees numeric(15, 2), takings numeric(15, 2))
language sql stable as $$
  with houses as (
    select distinct j.house from hotel.journal_lines j
  ),
  rooms as (
    select r.house, count(*) as checkouts, sum(r.total) as total
    from hotel.receipts r
    where r.day between from_day and to_day and r.kind = 'checkout' and not r.void
    group by r.house
  ),
  refunds as (
    select r.house, sum(r.total) as total
    from hotel.receipts r
    where r.day between from_day and to_day and r.kind = 'refund'
    group by r.house
  ),
  salon as (
    select s.house, sum(s.total) as total
    from (select b.house, b.total from hotel.salon_bookings b
          where b.day between from_day and to_day
          union all
          select c.house, -c.total from hotel.salon_cancellations c
          where c.day between from_day and to_day) s
    group by s.house
  ),
  no_shows as (
    select n.house, sum(n.fee) as total
    from hotel.no_show_fees n
    where n.day between from_day and to_day and not n.void
    group by n.house
  ),
  fees as (
    select b.house, sum(b.fee) as total
    from hotel.branch_charges b
    where b.day between from_day and to_day
    group by b.house
  )
  select h.house,
         coalesce(rooms.checkouts, 0),
         coalesce(rooms.total, 0)::numeric(15, 2),
         coalesce(refunds.total, 0)::numeric(15, 2),
         coalesce(salon.total, 0)::numeric(15, 2),
         coalesce(no_shows.total, 0)::numeric(15, 2),
         coalesce(fees.total, 0)::numeric(15, 2),
         (coalesce(rooms.total, 0) + coalesce(refunds.total, 0) + coalesce(salon.total, 0)
           + coalesce(no_shows.total, 0) + coalesce(fees.total, 0))::numeric(15, 2)
  from houses h
  left join rooms using (house)
  left join refunds using (house)
  left join salon using (house)
  left join no_shows using (house)
  left join fees using (house)
  order by h.house
$$;

-- The group's total of the days: the sum of the houses' rows.
create or replace function hotel.group_period_total(from_day date, to_day date)
returns table (checkouts bigint, rooms numeric(15, 2), refunds numeric(15, 2), salon numeric(15, 2),
               no_shows numeric(15, 2), fees numeric(15, 2), takings numeric(15, 2))
language sql stable as $$
  select coalesce(sum(d.checkouts), 0)::bigint, coalesce(sum(d.rooms), 0)::numeric(15, 2),
         coalesce(sum(d.refunds), 0)::numeric(15, 2), coalesce(sum(d.salon), 0)::numeric(15, 2),
         coalesce(sum(d.no_shows), 0)::numeric(15, 2), coalesce(sum(d.fees), 0)::numeric(15, 2), coalesce(sum(d.takings), 0)::numeric(15, 2)
  from hotel.group_period(from_day, to_day) d
$$;

-- One day: the period of that day alone.
create or replace function hotel.group_day(on_day date)
returns table (house text, checkouts bigint, rooms numeric(15, 2), refunds numeric(15, 2),
               salon numeric(15, 2), no_shows numeric(15, 2), fees numeric(15, 2), takings numeric(15, 2))
language sql stable as $$ select * from hotel.group_period(on_day, on_day) $$;

create or replace function hotel.group_day_total(on_day date)
returns table (checkouts bigint, rooms numeric(15, 2), refunds numeric(15, 2), salon numeric(15, 2),
               no_shows numeric(15, 2), fees numeric(15, 2), takings numeric(15, 2))
language sql stable as $$ select * from hotel.group_period_total(on_day, on_day) $$;

-- The occupancy of each house over the nights from `from_day` to `to_day`,
-- both in, as its own `hotel report occupancy` gives the whole range:
--
-- - every room of a house, 100 to 499, is available each night: 400 rooms;
-- - a night sold is a night a stay holds its room (hotel.stays: from its
--   arrival for its nights), a room's night counted once;
-- - room revenue is the charge per day of each night sold, each to the cent,
--   before discount and taxes; it is null when a charge is one whose cents
--   the house does not keep (10^13 or more in size, a hand edit's);
-- - occupancy % = room nights sold / room nights available x 100;
--   ADR = room revenue / room nights sold (null when none was sold);
--   RevPAR = room revenue / room nights available; each to the cent.
create or replace function hotel.group_occupancy(from_day date, to_day date)
returns table (house text, rooms bigint, room_nights_available bigint, room_nights_sold bigint,
               occupancy_percent numeric(15, 2), room_revenue numeric, adr numeric, revpar numeric)
language sql stable as $$
  with houses as (
    select distinct j.house from hotel.journal_lines j
  ),
  nights as (
    -- A room night two stays hold (a hand edit's) sells once, at the charge
    -- of the stay that ended first, as the house's own report counts it.
    select distinct on (s.house, s.room, n.night) s.house, round(s.charge_per_day, 2) as revenue,
           abs(s.charge_per_day) < 1e13 as kept
    from hotel.stays s
    cross join lateral generate_series(greatest(s.arrival, from_day), least(s.arrival + s.nights - 1, to_day),
                                       interval '1 day') as n(night)
    where s.room between 100 and 499 and s.nights > 0
    order by s.house, s.room, n.night, s.ended_line is null, s.ended_line, s.line
  ),
  sold as (
    select n.house, count(*) as sold, case when bool_and(n.kept) then sum(n.revenue) end as revenue
    from nights n
    group by n.house
  ),
  figures as (
    select h.house, 400::bigint as rooms, 400::bigint * (to_day - from_day + 1) as available,
           coalesce(sold.sold, 0) as sold,
           case when sold.house is null then 0 else sold.revenue end as revenue
    from houses h
    left join sold using (house)
  )
  select f.house, f.rooms, f.available, f.sold,
         round(f.sold * 100.0 / f.available, 2)::numeric(15, 2),
         f.revenue,
         round(f.revenue / nullif(f.sold, 0), 2),
         round(f.revenue / f.available, 2)
  from figures f
  order by f.house
$$;

-- The group's occupancy over those nights: the houses' rooms, room nights
-- and revenue summed, and the shares computed again from the sums.
create or replace function hotel.group_occupancy_total(from_day date, to_day date)
returns table (houses bigint, rooms bigint, room_nights_available bigint, room_nights_sold bigint,
               occupancy_percent numeric(15, 2), room_revenue numeric, adr numeric, revpar numeric)
language sql stable as $$
  with sums as (
    select count(*) as houses, coalesce(sum(o.rooms), 0)::bigint as rooms,
           coalesce(sum(o.room_nights_available), 0)::bigint as available,
           coalesce(sum(o.room_nights_sold), 0)::bigint as sold,
           case when bool_and(o.room_revenue is not null) is not false then coalesce(sum(o.room_revenue), 0)
           end as revenue
    from hotel.group_occupancy(from_day, to_day) o
  )
  select s.houses, s.rooms, s.available, s.sold,
         round(s.sold * 100.0 / nullif(s.available, 0), 2)::numeric(15, 2),
         s.revenue,
         round(s.revenue / nullif(s.sold, 0), 2),
         round(s.revenue / nullif(s.available, 0), 2)
  from sums s
$$;
