#include "data/rules/calendar.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>

#include "data/platform/workstation.h"

namespace data {

namespace {

namespace chrono = std::chrono;

// The calendar repeats every 400 years, which hold 146097 days. A day is
// taken to the standard library's calendar by its place in that cycle, and
// the whole cycles are counted apart: the library's years end at 32767,
// and a day count from a stored number of nights may go far past it.
constexpr int cycle_years = 400;
constexpr std::int64_t cycle_days = 146097;

/// The whole cycles before `n`: rounded down, for negative counts too.
constexpr std::int64_t cycles_before(std::int64_t n, std::int64_t cycle) {
  return (n >= 0 ? n : n - cycle + 1) / cycle;
}

/// The day of `d`'s place in the cycle, a year from 0 to 399; nothing when
/// its month or day is past any month's.
std::optional<chrono::year_month_day> in_cycle(const calendar_date& d) {
  if (d.month < 1 || d.month > 12 || d.day < 1 || d.day > 31) return std::nullopt;
  const auto year = static_cast<int>(d.year - cycles_before(d.year, cycle_years) * cycle_years);
  return chrono::year_month_day{chrono::year{year}, chrono::month{static_cast<unsigned>(d.month)},
                                chrono::day{static_cast<unsigned>(d.day)}};
}

std::optional<calendar_date> test_day;

}  // namespace

bool on_calendar(const calendar_date& d) noexcept {
  const auto day = in_cycle(d);
  return day && day->ok();
}

std::optional<calendar_date> parse_day(std::string_view text) {
  if (text.size() != day_text_length || text[4] != '-' || text[7] != '-') return std::nullopt;
  std::array<int, 3> fields{};
  constexpr std::array<std::size_t, 3> starts{0, 5, 8};
  constexpr std::array<std::size_t, 3> lengths{4, 2, 2};
  for (std::size_t at = 0; at < fields.size(); ++at) {
    for (const char c : text.substr(starts.at(at), lengths.at(at))) {
      if (c < '0' || c > '9') return std::nullopt;
      fields.at(at) = fields.at(at) * 10 + (c - '0');
    }
  }
  const calendar_date day{fields[0], fields[1], fields[2]};
  if (!on_calendar(day)) return std::nullopt;
  return day;
}

std::string format_day(const calendar_date& day) {
  std::array<char, 32> text{};
  const long long year = day.year;
  const int length = std::snprintf(text.data(), text.size(), "%s%04lld-%02d-%02d", year < 0 ? "-" : "",
                                   year < 0 ? -year : year, day.month, day.day);
  return {text.data(), static_cast<std::size_t>(std::max(length, 0))};
}

std::optional<calendar_date> day_of_time(std::string_view time) {
  return parse_day(time.substr(0, day_text_length));
}

std::int64_t day_number(const calendar_date& day) {
  const std::int64_t cycles = cycles_before(day.year, cycle_years);
  const chrono::sys_days in_its_cycle{in_cycle(day).value()};
  return in_its_cycle.time_since_epoch().count() + cycles * cycle_days;
}

std::optional<std::int64_t> day_number(std::string_view text) {
  const auto day = parse_day(text);
  if (!day) return std::nullopt;
  return day_number(*day);
}

calendar_date day_numbered(std::int64_t number) {
  const std::int64_t cycles = cycles_before(number, cycle_days);
  const chrono::year_month_day day{chrono::sys_days{chrono::days{number - cycles * cycle_days}}};
  return {static_cast<int>(static_cast<int>(day.year()) + cycles * cycle_years),
          static_cast<int>(static_cast<unsigned>(day.month())),
          static_cast<int>(static_cast<unsigned>(day.day()))};
}

calendar_date today() {
  if (test_day) return *test_day;
  const os::local_time now = os::now();
  return {now.year, now.month, now.day};
}

fixed_today::fixed_today(calendar_date day) : before_(test_day) { test_day = day; }

fixed_today::~fixed_today() { test_day = before_; }

}  // namespace data
