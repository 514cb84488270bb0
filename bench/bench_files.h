#pragma once

// The data files the benchmarks measure: realistic records of each kind,
// written once per size into the benchmark's working directory.

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <string_view>

#include "data/books/journal.h"
#include "data/records/record_io.h"
#include "data/records/records.h"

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
/// The journal of the day report: this many lines, this many a day.
inline constexpr std::int64_t many_journal_lines = 1'000'000;
inline constexpr std::int64_t journal_lines_per_day = 1'000;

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

/// What a split of a file found: its items and their bytes.
struct split_count {
  std::int64_t items = 0;
  std::int64_t item_bytes = 0;
};

/// The floor of a read pass: read(2) in 64 KiB chunks, each item seen once
/// (read_pass_bench.cpp).
split_count split_items(const std::string& name);

/// The local date of journal line `i`: a day of journal_lines_per_day lines
/// after another from 2024-01-01 on, YYYY-MM-DD.
inline std::string journal_date(std::int64_t i) {
  using namespace std::chrono;
  const year_month_day date{sys_days{year{2024} / January / 1} + days{i / journal_lines_per_day}};
  std::array<char, 16> text{};
  const int n = std::snprintf(text.data(), text.size(), "%04d-%02u-%02u", static_cast<int>(date.year()),
                              static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return {text.data(), static_cast<std::size_t>(n)};
}

/// Journal line `i`: the kinds of a day at the desk in turn, bookings most.
inline data::journal_entry journal_sample(std::int64_t i) {
  const std::int64_t second = (i % journal_lines_per_day) * 60;
  std::array<char, 32> clock{};
  std::snprintf(clock.data(), clock.size(), "T%02d:%02d:%02d+01:00", static_cast<int>(second / 3600 % 24),
                static_cast<int>(second / 60 % 60), static_cast<int>(second % 60));
  data::journal_entry e{journal_date(i) + clock.data(), "clerk", "pts/3", data::void_entry{}};
  switch (i % 6) {
    case 0:
    case 1:
      e.body = data::booking_entry{sample<data::guest_record>(i)};
      break;
    case 2: {
      data::checkout_entry c{static_cast<std::int32_t>(1 + i / 6),
                             {sample<data::guest_record>(i - 1), sample<data::guest_record>(i - 2)},
                             {300, 0, 45, 15, 360}};
      e.body = c;
      break;
    }
    case 3:
      e.body = data::salon_entry{sample<data::party_record>(i)};
      break;
    case 4: {
      const data::payroll_record p = sample<data::payroll_record>(i);
      e.body = data::payroll_entry{p, p};
      break;
    }
    default:
      e.body = data::charge_entry{sample<data::charge_record>(i)};
      break;
  }
  return e;
}

/// Writes journal lines 0..count-1 to `out`.
inline void write_journal(std::ofstream& out, std::int64_t count) {
  std::string chunk;
  for (std::int64_t i = 0; i < count; ++i) {
    chunk += data::format_entry(journal_sample(i));
    if (chunk.size() >= 1 << 16) {
      out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
      chunk.clear();
    }
  }
  out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
}

}  // namespace bench
