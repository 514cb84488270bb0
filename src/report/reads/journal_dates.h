#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "data/books/journal.h"

// Which journal lines a report takes by their date. A date is a day of the
// calendar written YYYY-MM-DD (data/calendar.h), compared as text: that form
// sorts as the days do.

namespace report {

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
