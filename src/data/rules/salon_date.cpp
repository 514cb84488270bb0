#include "data/rules/salon_date.h"

#include <algorithm>
#include <array>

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

/// The year a salon date cannot name: the calendar has a year 0, but a
/// typed 0000 is no year here, as a year field of any other length is none.
constexpr int no_year = 0;

/// The year of a year field: four digits as they stand, two as 20YY; any
/// other length is no_year.
int year_of(std::string_view field) {
  if (field.size() == 4) return value_of(field);
  if (field.size() == 2) return 2000 + value_of(field);
  return no_year;
}

salon_evening dated(calendar_date d, bool yearless) {
  const bool evening = d.year != no_year && on_calendar(d);
  return {evening ? date_form::evening : date_form::off_calendar, d, yearless};
}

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

std::optional<std::size_t> salon_line_of(std::size_t index, std::size_t records, std::size_t lines) {
  const std::size_t unmatched = records > lines ? records - lines : 0;
  const std::size_t skipped = lines > records ? lines - records : 0;
  if (index < unmatched || index >= records) return std::nullopt;
  return index - unmatched + skipped;
}

}  // namespace data
