#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <tuple>
#include <type_traits>

namespace data {

/// One line of information.txt: a booked room.
struct guest_record {
  std::int32_t room{};
  std::string first_name, family_name, city, telephone;
  char room_type{};  ///< 'S', 'D' or 'T'
  double charge_per_day{};
  std::int32_t days{};
};

/// One line of party.txt: a salon booking.
struct party_record {
  double duration{};  ///< hours
  double price_per_hour{};
  std::string date;  ///< as typed at the date prompt
};

/// One line of accounting.txt: the running totals of one job type.
struct payroll_record {
  char job{};  ///< 'S', 'C' or 'M'
  double hours{};
  double deduction{};
  double pay_roll{};
};

/// One line of shipping.txt: a charge of the taxi or the shipping branch.
struct charge_record {
  std::string branch;  ///< "Taxi" or "Shipper"
  double amount{};
  double fee{};
};

/// One line of reservations.txt: a room held for a guest from an arrival
/// day, until the guest checks in (it becomes a guest record) or the
/// reservation is cancelled or marked a no-show.
struct reservation_record {
  std::int32_t number{};  ///< 1, 2, 3 ... without a gap, never given twice
  std::int32_t room{};
  std::string first_name, family_name, city, telephone;
  char room_type{};  ///< 'S', 'D' or 'T'
  double charge_per_day{};
  std::string arrival;  ///< YYYY-MM-DD
  std::int32_t nights{};
};

// The field order of each record, written once: the writer and the reader
// both walk these tuples, so a line is read back in the order it was written.
// Each accepts a const or a non-const record.

template <typename R>
requires std::same_as<std::remove_const_t<R>, guest_record>
constexpr auto fields(R& r) {
  return std::tie(r.room, r.first_name, r.family_name, r.city, r.telephone, r.room_type, r.charge_per_day,
                  r.days);
}

template <typename R>
requires std::same_as<std::remove_const_t<R>, party_record>
constexpr auto fields(R& r) { return std::tie(r.duration, r.price_per_hour, r.date); }

template <typename R>
requires std::same_as<std::remove_const_t<R>, payroll_record>
constexpr auto fields(R& r) { return std::tie(r.job, r.hours, r.deduction, r.pay_roll); }

template <typename R>
requires std::same_as<std::remove_const_t<R>, charge_record>
constexpr auto fields(R& r) { return std::tie(r.branch, r.amount, r.fee); }

template <typename R>
requires std::same_as<std::remove_const_t<R>, reservation_record>
constexpr auto fields(R& r) {
  return std::tie(r.number, r.room, r.first_name, r.family_name, r.city, r.telephone, r.room_type,
                  r.charge_per_day, r.arrival, r.nights);
}

/// A type whose fields() gives its field order: the five records above.
template <typename R>
concept record = std::default_initializable<R> && requires(R& r, const R& c) {
  fields(r);
  fields(c);
};

}  // namespace data
