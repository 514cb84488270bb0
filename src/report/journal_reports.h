#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "data/journal.h"
#include "report/table.h"

// The reports of the journal, each a command of the program, and the dates
// they take. Each returns the exit status: 0, or 1 when a file that is there
// could not be read (or, for a receipt, when there is no such receipt).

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

int day_report(const std::string& date, form how, std::ostream& out, std::ostream& err);
int receipts_report(const journal_filter& filter, form how, std::ostream& out, std::ostream& err);
int journal_report(const journal_filter& filter, form how, std::ostream& out, std::ostream& err);

/// Receipt `number` as plain text for 80 columns: the owner's header, the
/// number and time, each room charged, and the bill's amounts.
int print_receipt(std::int32_t number, std::ostream& out, std::ostream& err);

/// The newest receipt taken at this terminal, as print_receipt prints it;
/// where this terminal took none, the newest of any terminal, with a line on
/// `err` that says so.
int print_last_receipt(std::ostream& out, std::ostream& err);

/// A bill as a receipt shows it under `title`: in the text form the owner's
/// header, the rooms and the amounts, as print_receipt writes them; CSV and
/// JSON give the rooms and the amounts as sections, with `paid` beside the
/// amounts. 1, with a line on `err`, when the header could not be read.
int write_bill(std::string_view title, const data::checkout_entry& bill, bool paid, form how,
               std::ostream& out, std::ostream& err);

}  // namespace report
