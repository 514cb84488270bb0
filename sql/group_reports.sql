-- The group's reports, computed from the houses' journals as sent by
-- `hotel export` (schema.sql). `hotel group report day` and `hotel group
-- report period` run these; by hand:
--
--   select * from hotel.group_day('2027-01-05');
--   select * from hotel.group_day_total('2027-01-05');
--   select * from hotel.group_period('2027-01-01', '2027-01-31');
--   select * from hotel.group_period_total('2027-01-01', '2027-01-31');
--
-- A house's row holds the takings its own `hotel report day` (or `hotel
-- report period`) shows for those days: the rooms' bills of the days less
-- the void receipts, the days' credit notes (negative), the salon bookings
-- of the days less those cancelled on them, and the hotel's fees on the
-- branches' charges of the days less those reversed on them. Every house
-- that has sent any line has a row, with zeros for days it took nothing.

-- The takings of each house over the days from `from_day` to `to_day`, both in.
create function hotel.group_period(from_day date, to_day date)
returns table (house text, checkouts bigint, rooms numeric(15, 2), refunds numeric(15, 2),
               salon numeric(15, 2), fees numeric(15, 2), takings numeric(15, 2))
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
         coalesce(fees.total, 0)::numeric(15, 2),
         (coalesce(rooms.total, 0) + coalesce(refunds.total, 0) + coalesce(salon.total, 0)
           + coalesce(fees.total, 0))::numeric(15, 2)
  from houses h
  left join rooms using (house)
  left join refunds using (house)
  left join salon using (house)
  left join fees using (house)
  order by h.house
$$;

-- The group's total of the days: the sum of the houses' rows.
create function hotel.group_period_total(from_day date, to_day date)
returns table (checkouts bigint, rooms numeric(15, 2), refunds numeric(15, 2), salon numeric(15, 2),
               fees numeric(15, 2), takings numeric(15, 2))
language sql stable as $$
  select coalesce(sum(d.checkouts), 0)::bigint, coalesce(sum(d.rooms), 0)::numeric(15, 2),
         coalesce(sum(d.refunds), 0)::numeric(15, 2), coalesce(sum(d.salon), 0)::numeric(15, 2),
         coalesce(sum(d.fees), 0)::numeric(15, 2), coalesce(sum(d.takings), 0)::numeric(15, 2)
  from hotel.group_period(from_day, to_day) d
$$;

-- One day: the period of that day alone.
create function hotel.group_day(on_day date)
returns table (house text, checkouts bigint, rooms numeric(15, 2), refunds numeric(15, 2),
               salon numeric(15, 2), fees numeric(15, 2), takings numeric(15, 2))
language sql stable as $$ select * from hotel.group_period(on_day, on_day) $$;

create function hotel.group_day_total(on_day date)
returns table (checkouts bigint, rooms numeric(15, 2), refunds numeric(15, 2), salon numeric(15, 2),
               fees numeric(15, 2), takings numeric(15, 2))
language sql stable as $$ select * from hotel.group_period_total(on_day, on_day) $$;
