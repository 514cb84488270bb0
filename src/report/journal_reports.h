#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "report/table.h"

// The reports of the journal, each a command of the program, and the dates
// they take. Each returns the exit status: 0, or 1 when a file that is there
// could not be read (or, for a receipt, when there is no such receipt).

namespace report {

/// True for a date of the calendar written YYYY-MM-DD (2026-02-29 is not one).
[[nodiscard]] bool is_date(std::string_view text);

/// Today's local date, YYYY-MM-DD.
[[nodiscard]] std::string today();

/// Which journal lines a report takes: those of the dates from..to (both
/// included; either open) and, when `room` is set, those about that room.
struct journal_filter {
  std::optional<std::string> from;
  std::optional<std::string> to;
  std::optional<std::int32_t> room;
};

int day_report(const std::string& date, form how, std::ostream& out, std::ostream& err);
int receipts_report(const journal_filter& filter, form how, std::ostream& out, std::ostream& err);
int journal_report(const journal_filter& filter, form how, std::ostream& out, std::ostream& err);

/// Receipt `number` as plain text for 80 columns: the owner's header, the
/// number and time, each room charged, and the bill's amounts.
int print_receipt(std::int32_t number, std::ostream& out, std::ostream& err);

}  // namespace report
