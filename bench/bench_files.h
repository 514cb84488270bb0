#pragma once

// The data files the benchmarks measure: realistic records of each kind,
// written once per size into the benchmark's working directory.

#include <array>
#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <string_view>

#include "data/record_io.h"
#include "data/records.h"

namespace bench {

// Every record count the benchmarks use.

/// The file sizes the read passes and the replacements are measured at.
inline constexpr std::array<std::int64_t, 4> record_counts{1'000, 10'000, 100'000, 1'000'000};
/// The other guest records information.txt holds while the whole program
/// books and checks out.
inline constexpr std::array<std::int64_t, 4> stored_guest_counts{0, 1'000, 10'000, 100'000};
/// The peak memory of a visit over a large file is set against the same visit
/// over a file of this many records.
inline constexpr std::int64_t few_records = 10;
/// The large files of the peak memory visits: shipping.txt and information.txt.
inline constexpr std::int64_t many_charges = 1'000'000;
inline constexpr std::int64_t many_guests = 100'000;

/// Record number `i` of a file of kind R: a few word lengths and real forms
/// in turn, as a clerk's files hold them.
template <data::record R>
R sample(std::int64_t i);

template <>
inline data::guest_record sample(std::int64_t i) {
  static constexpr std::array<std::string_view, 4> first{"Anna", "Jonathan", "Li", "Maria-Luisa"};
  static constexpr std::array<std::string_view, 4> family{"Berg", "Okonkwo", "Nguyen", "Fitzgerald"};
  static constexpr std::array<std::string_view, 4> city{"Oslo", "Springfield", "Lima", "Kyoto"};
  static constexpr std::array<std::string_view, 4> phone{"555", "0044207946", "81355501234", "12"};
  static constexpr std::array<char, 3> type{'S', 'D', 'T'};
  static constexpr std::array<double, 4> charge{150, 87.5, 1234.56, 49.99};
  const auto k = static_cast<std::size_t>(i % 4);
  return {static_cast<std::int32_t>(1000 + i),
          std::string(first[k]),
          std::string(family[(k + 1) % 4]),
          std::string(city[(k + 2) % 4]),
          std::string(phone[(k + 3) % 4]),
          type[static_cast<std::size_t>(i % 3)],
          charge[k],
          static_cast<std::int32_t>(1 + i % 14)};
}

template <>
inline data::party_record sample(std::int64_t i) {
  static constexpr std::array<double, 3> hours{3, 2.5, 8};
  static constexpr std::array<double, 3> price{100, 0.5, 123.457};
  const auto k = static_cast<std::size_t>(i % 3);
  return {hours[k], price[k], std::to_string(1 + i % 28) + "/" + std::to_string(1 + (i / 28) % 12)};
}

template <>
inline data::payroll_record sample(std::int64_t i) {
  static constexpr std::array<char, 3> job{'S', 'C', 'M'};
  static constexpr std::array<double, 3> hours{40, 123.457, 7.5};
  const auto k = static_cast<std::size_t>(i % 3);
  return {job[k], hours[k], hours[k] * 8 * 0.2, hours[k] * 8 * 0.8};
}

template <>
inline data::charge_record sample(std::int64_t i) {
  static constexpr std::array<double, 3> amount{100, 123.457, 37};
  const auto k = static_cast<std::size_t>(i % 3);
  const bool taxi = i % 2 == 0;
  return {taxi ? "Taxi" : "Shipper", amount[k], amount[k] * (taxi ? 0.1 : 1.1)};
}

/// A short name of the record kind, for benchmark and file names.
template <data::record R>
constexpr std::string_view kind_name();
template <>
constexpr std::string_view kind_name<data::guest_record>() {
  return "guest";
}
template <>
constexpr std::string_view kind_name<data::party_record>() {
  return "party";
}
template <>
constexpr std::string_view kind_name<data::payroll_record>() {
  return "payroll";
}
template <>
constexpr std::string_view kind_name<data::charge_record>() {
  return "charge";
}

/// Appends records first..first+count-1 of kind R to `out` in their line form.
template <data::record R>
void write_samples(std::ofstream& out, std::int64_t first, std::int64_t count) {
  std::string chunk;
  for (std::int64_t i = first; i < first + count; ++i) {
    data::append_record_line(chunk, sample<R>(i));
    if (chunk.size() >= 1 << 16) {
      out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
      chunk.clear();
    }
  }
  out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
}

/// The name of a file of `count` records of kind R in the working directory,
/// written on the first call for that size.
template <data::record R>
const std::string& data_file(std::int64_t count) {
  static std::map<std::int64_t, std::string> written;
  auto [at, fresh] = written.try_emplace(count);
  if (fresh) {
    at->second = std::string(kind_name<R>()) + "-" + std::to_string(count) + ".txt";
    std::ofstream out(at->second, std::ios::out | std::ios::trunc | std::ios::binary);
    write_samples<R>(out, 0, count);
  }
  return at->second;
}

}  // namespace bench
