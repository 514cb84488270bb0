#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

// The calendar: a day of it and its text form YYYY-MM-DD, the day a journal
// time falls on, the days counted from 1970-01-01, and today. The calendar
// is the Gregorian one, carried on before it began and past any year, with a
// year 0 (the year before 1); its rules (the leap years, the days of each
// month) are those of the standard library's calendar.

namespace data {

/// A day as its three numbers. Not every three numbers are a day of the
/// calendar (on_calendar): a salon date keeps the numbers it was typed with.
struct calendar_date {
  int year = 0;
  int month = 0;
  int day = 0;

  friend bool operator==(const calendar_date&, const calendar_date&) = default;
  /// Earlier on the calendar.
  friend bool operator<(const calendar_date& a, const calendar_date& b) {
    return std::tie(a.year, a.month, a.day) < std::tie(b.year, b.month, b.day);
  }
};

/// The length of a day's text form, YYYY-MM-DD, for a year of four digits:
/// a journal time starts with it.
inline constexpr std::size_t day_text_length = 10;

/// Whether the numbers name a day of the calendar: a month from 1 to 12, and
/// a day of that month in that year (29 February in a leap year only).
[[nodiscard]] bool on_calendar(const calendar_date& d) noexcept;

/// The day that `text` writes as YYYY-MM-DD, ten characters of which the
/// fifth and eighth are '-' and the others digits; nothing for any other text
/// or for no day of the calendar (2026-02-29).
[[nodiscard]] std::optional<calendar_date> parse_day(std::string_view text);

/// The day as YYYY-MM-DD: 2026-12-24. A year has four digits or more, and a
/// year before 0 a '-' before them.
[[nodiscard]] std::string format_day(const calendar_date& day);

/// The day at the start of a journal time (2026-12-24T15:04:05+01:00);
/// nothing when it does not start with a day written YYYY-MM-DD.
[[nodiscard]] std::optional<calendar_date> day_of_time(std::string_view time);

/// The days from 1970-01-01 to `day`, a day of the calendar: negative before.
[[nodiscard]] std::int64_t day_number(const calendar_date& day);

/// The day number of the day that `text` writes as YYYY-MM-DD; nothing when
/// it is not one (parse_day).
[[nodiscard]] std::optional<std::int64_t> day_number(std::string_view text);

/// The day `number` days from 1970-01-01 (before it when negative), the
/// inverse of day_number for any number whose day has a year an int holds.
[[nodiscard]] calendar_date day_numbered(std::int64_t number);

/// Today, in local time: the one clock the program's dates are read against.
[[nodiscard]] calendar_date today();

/// While it lives, today() returns `day`, so that a test runs on the day it
/// chooses. Not to be nested or used from two threads.
class fixed_today {
 public:
  explicit fixed_today(calendar_date day);
  ~fixed_today();
  fixed_today(const fixed_today&) = delete;
  fixed_today& operator=(const fixed_today&) = delete;

 private:
  std::optional<calendar_date> before_;
};

}  // namespace data
