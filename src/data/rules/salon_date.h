#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "data/rules/calendar.h"

// The salon's dates. The clerk types an evening as DD/MM, DD/MM/YY,
// DD/MM/YYYY or YYYY-MM-DD, with '/', '.' or '-' between the numbers;
// party.txt keeps it as typed, and every comparison reads it here. A date
// without a year is the next such evening on or after the day it was booked;
// a two-digit year YY is the year 20YY. A word that is not numbers and
// separators (Christmas) is no calendar date and is compared as typed.

namespace data {

/// How a salon date reads.
enum class date_form {
  evening,       ///< a day of the calendar
  off_calendar,  ///< numbers and separators, but no such day (99/99, 31/04, 29/02/2027)
  text,          ///< anything else, compared as typed
};

/// What a salon date names, once the day it was booked is known.
struct salon_evening {
  date_form form = date_form::text;
  /// The day for date_form::evening; for off_calendar, the numbers as they
  /// read (31/04 is day 31 of month 4).
  calendar_date evening;
  bool yearless = false;  ///< typed without a year: the evening depends on the day it was booked
};

/// Reads `typed`, booked on `booked_on`. A year-less date is the next such
/// evening from `booked_on`, that day included, within the year that
/// follows: 29/02 is not on the calendar when the coming February has 28 days.
[[nodiscard]] salon_evening read_salon_date(std::string_view typed, calendar_date booked_on);

/// Whether two salon dates, each read against the day it was booked, name one
/// evening. Two calendar dates are one evening when they are the same day,
/// whatever their forms. Otherwise, as this program always compared them: a
/// date of numbers between separators by its numbers, leading zeros aside
/// (an off-calendar 31/04 is the same as 31/4), and any other text as typed.
[[nodiscard]] bool same_evening(std::string_view a, calendar_date a_booked, std::string_view b,
                                calendar_date b_booked);

/// The party.txt records and the journal's salon lines are appended, and a
/// cancel takes one away from both (salon_lines.h), so the journal's lines
/// left are the file's last records, in order; a file begun before the
/// journal has older records without a line. The index
/// among `lines` salon lines of the line of the record at `index` of
/// `records`; nothing when it has none. The caller still checks that the line
/// holds the record as stored.
[[nodiscard]] std::optional<std::size_t> salon_line_of(std::size_t index, std::size_t records,
                                                       std::size_t lines);

}  // namespace data
