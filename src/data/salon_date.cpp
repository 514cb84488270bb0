#include "data/salon_date.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "data/workstation.h"

namespace data {

namespace {

constexpr std::string_view date_separators = "/.-";

/// A date's fields of digits, as typed.
struct date_fields {
  std::array<std::string_view, 3> fields;
  std::size_t count = 0;
};

bool all_digits(std::string_view field) {
  return std::ranges::all_of(field, [](char c) { return c >= '0' && c <= '9'; });
}

/// Nothing for a text that is not two or three fields of digits, each
/// between separators.
std::optional<date_fields> fields_of(std::string_view date) {
  date_fields read;
  for (;;) {
    const auto end = date.find_first_of(date_separators);
    const std::string_view field = date.substr(0, end);
    if (field.empty() || !all_digits(field) || read.count == read.fields.size()) return std::nullopt;
    read.fields.at(read.count++) = field;
    if (end == std::string_view::npos) break;
    date.remove_prefix(end + 1);
  }
  if (read.count < 2) return std::nullopt;
  return read;
}

/// A field without its leading zeros ("0" for zeros only): compared as
/// digits, not as integers, so that no field is too long to compare.
std::string_view significant(std::string_view field) {
  const auto first = field.find_first_not_of('0');
  return first == std::string_view::npos ? "0" : field.substr(first);
}

/// How this program compared numeric dates before it knew the calendar.
bool same_numbers(const date_fields& a, const date_fields& b) {
  if (a.count != b.count) return false;
  for (std::size_t at = 0; at < a.count; ++at) {
    if (significant(a.fields.at(at)) != significant(b.fields.at(at))) return false;
  }
  return true;
}

/// The value of a field of digits; a field too long to be a day, a month or
/// a year reads as 0, which is none of them.
int value_of(std::string_view field) {
  const std::string_view digits = significant(field);
  if (digits.size() > 4) return 0;
  int value = 0;
  for (const char c : digits) value = value * 10 + (c - '0');
  return value;
}

bool leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in(int month, int year) {
  constexpr std::array<int, 12> days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && leap(year)) return 29;
  return days.at(static_cast<std::size_t>(month - 1));
}

bool on_calendar(const calendar_date& d) {
  return d.year >= 1 && d.month >= 1 && d.month <= 12 && d.day >= 1 && d.day <= days_in(d.month, d.year);
}

/// The year of a year field: four digits as they stand, two as 20YY; any
/// other length is no year.
int year_of(std::string_view field) {
  if (field.size() == 4) return value_of(field);
  if (field.size() == 2) return 2000 + value_of(field);
  return 0;
}

salon_evening dated(calendar_date d, bool yearless) {
  return {on_calendar(d) ? date_form::evening : date_form::off_calendar, d, yearless};
}

std::optional<calendar_date> test_day;

}  // namespace

salon_evening read_salon_date(std::string_view typed, calendar_date booked_on) {
  const auto read = fields_of(typed);
  if (!read) return {};
  const auto& f = read->fields;
  if (read->count == 2) {
    const int day = value_of(f[0]);
    const int month = value_of(f[1]);
    const bool passed = month < booked_on.month || (month == booked_on.month && day < booked_on.day);
    return dated({booked_on.year + (passed ? 1 : 0), month, day}, true);
  }
  if (f[0].size() == 4) return dated({year_of(f[0]), value_of(f[1]), value_of(f[2])}, false);
  return dated({year_of(f[2]), value_of(f[1]), value_of(f[0])}, false);
}

bool same_evening(std::string_view a, calendar_date a_booked, std::string_view b, calendar_date b_booked) {
  const salon_evening ea = read_salon_date(a, a_booked);
  const salon_evening eb = read_salon_date(b, b_booked);
  if (ea.form == date_form::evening && eb.form == date_form::evening) return ea.evening == eb.evening;
  const auto fa = fields_of(a);
  const auto fb = fields_of(b);
  if (fa && fb) return same_numbers(*fa, *fb);
  return a == b;
}

std::optional<calendar_date> day_of_time(std::string_view time) {
  constexpr std::size_t day_length = 10;  // 2026-12-24
  if (time.size() < day_length) return std::nullopt;
  const std::string_view day = time.substr(0, day_length);
  if (day[4] != '-' || day[7] != '-') return std::nullopt;
  const salon_evening read = read_salon_date(day, {});
  if (read.form != date_form::evening || read.yearless) return std::nullopt;
  return read.evening;
}

std::string format_day(const calendar_date& day) {
  std::array<char, 16> text{};
  const int length = std::snprintf(text.data(), text.size(), "%04d-%02d-%02d", day.year, day.month, day.day);
  return {text.data(), static_cast<std::size_t>(std::max(length, 0))};
}

calendar_date today() {
  if (test_day) return *test_day;
  const os::local_time now = os::now();
  return {now.year, now.month, now.day};
}

fixed_today::fixed_today(calendar_date day) : before_(test_day) { test_day = day; }

fixed_today::~fixed_today() { test_day = before_; }

std::optional<std::size_t> salon_line_of(std::size_t index, std::size_t records, std::size_t lines) {
  const std::size_t unmatched = records > lines ? records - lines : 0;
  const std::size_t skipped = lines > records ? lines - records : 0;
  if (index < unmatched || index >= records) return std::nullopt;
  return index - unmatched + skipped;
}

}  // namespace data
