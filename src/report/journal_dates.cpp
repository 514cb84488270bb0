/*
 * Turns written dates into day numbers and back, and tests journal lines against a range of dates.
 * Ranges are compared as text, which needs no conversion; day numbers serve where days are
 * counted. Both conversions use years that begin on 1 March, so that a leap day falls at the end
 * of its year.
 */
#include "report/journal_dates.h"

#include <array>
#include <cstddef>
#include <utility>

#include "data/record_io.h"
#include "data/workstation.h"

namespace report {

namespace {

constexpr std::size_t date_length = 10;  // YYYY-MM-DD

}  // namespace

std::string_view date_of(const data::journal_entry& e) {
  // A view into the entry's own time, valid only as long as the entry is.
  return std::string_view(e.time).substr(0, date_length);
}

bool admits(const journal_filter& filter, std::string_view date) {
  // Comparing text orders dates correctly because year, month and day stand in that order with
  // fixed widths.
  return (!filter.from || date >= *filter.from) && (!filter.to || date <= *filter.to);
}

bool admits(const journal_filter& filter, const data::journal_entry& e) { return admits(filter, date_of(e)); }

bool is_date(std::string_view text) {
  // The length comes first, as the fixed positions read after it rely on it.
  if (text.size() != date_length || text[4] != '-' || text[7] != '-') return false;
  int fields[3] = {0, 0, 0};
  const std::array<std::pair<std::size_t, std::size_t>, 3> spans{{{0, 4}, {5, 2}, {8, 2}}};
  for (std::size_t at = 0; at < spans.size(); ++at) {
    for (std::size_t i = 0; i < spans[at].second; ++i) {
      const char c = text[spans[at].first + i];
      if (c < '0' || c > '9') return false;
      fields[at] = fields[at] * 10 + (c - '0');
    }
  }
  const int year = fields[0];
  const int month = fields[1];
  const int day = fields[2];
  if (month < 1 || month > 12 || day < 1) return false;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  constexpr std::array<int, 12> days_in{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const int last = days_in[static_cast<std::size_t>(month - 1)] + (month == 2 && leap ? 1 : 0);
  return day <= last;
}

std::optional<std::int64_t> day_number(std::string_view date) {
  if (!is_date(date)) return std::nullopt;
  const auto field = [date](std::size_t at, std::size_t length) {
    std::int64_t v = 0;
    for (const char c : date.substr(at, length)) v = v * 10 + (c - '0');
    return v;
  };
  // Days from civil dates, counted in eras of 400 years that start on 1 March.
  const std::int64_t month = field(5, 2);
  // January and February count to the year before: 1970-01-01 becomes month 10 of 1969, counted
  // from March as 0.
  const std::int64_t year = field(0, 4) - (month <= 2 ? 1 : 0);
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t year_of_era = year - era * 400;
  const std::int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + field(8, 2) - 1;
  const std::int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  // For 1970-01-01: era 4, year 369 of it and day 306 of that year give day 135080 of the era, and
  // 4 * 146097 + 135080 - 719468 is 0.
  return era * 146097 + day_of_era - 719468;
}

std::string date_of_day(std::int64_t day) {
  const std::int64_t z = day + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t day_of_era = z - era * 146097;
  // Takes out the leap days before dividing. On an era's last day, 146096, this gives 145999 / 365
  // = 399; without the last term it would be 400, a year too far.
  const std::int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const std::int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const std::int64_t shifted_month = (5 * day_of_year + 2) / 153;
  const std::int64_t day_of_month = day_of_year - (153 * shifted_month + 2) / 5 + 1;
  const std::int64_t month = shifted_month + (shifted_month < 10 ? 3 : -9);
  const std::int64_t year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
  std::string text = std::to_string(year);
  if (text.size() < 4) text.insert(0, 4 - text.size(), '0');
  for (const std::int64_t two_digits : {month, day_of_month}) {
    text += '-';
    text += static_cast<char>('0' + two_digits / 10);
    text += static_cast<char>('0' + two_digits % 10);
  }
  return text;
}

std::string today() { return data::format_time(data::os::now()).substr(0, date_length); }

}  // namespace report
