#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "data/journal.h"

// The dates the journal's reports take: a date of the calendar as it is
// written, its day number, and which lines a report takes by their date.

namespace report {

/// True for a date of the calendar written YYYY-MM-DD (2026-02-29 is not one).
[[nodiscard]] bool is_date(std::string_view text);

/// The day of the date `date` (YYYY-MM-DD) counted from 1970-01-01; nothing
/// when it is not a date of the calendar.
[[nodiscard]] std::optional<std::int64_t> day_number(std::string_view date);

/// The date YYYY-MM-DD of a day counted from 1970-01-01 (a year past 9999
/// has more digits).
[[nodiscard]] std::string date_of_day(std::int64_t day);

/// Today's local date, YYYY-MM-DD.
[[nodiscard]] std::string today();

/// Which journal lines a report takes: those of the dates from..to (both
/// included; either open) and, when `room` is set, those about that room.
struct journal_filter {
  std::optional<std::string> from;
  std::optional<std::string> to;
  std::optional<std::int32_t> room;
};

/// The local date of a journal line, from its time.
[[nodiscard]] std::string_view date_of(const data::journal_entry& e);

/// True when `date`, or the date of `e`, lies in the filter's dates.
[[nodiscard]] bool admits(const journal_filter& filter, std::string_view date);
[[nodiscard]] bool admits(const journal_filter& filter, const data::journal_entry& e);

}  // namespace report
