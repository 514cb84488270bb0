#pragma once

#include <cstdint>
#include <ostream>
#include <string_view>

#include "data/books/journal.h"
#include "data/books/journal_reading.h"
#include "report/reads/document.h"
#include "report/reads/journal_dates.h"

// The receipts: the report of every receipt number the journal took, and a
// receipt printed as its guest had it. Each returns the exit status: 0, or 1
// when a file that is there could not be read or there is no such receipt.

namespace report {

int receipts_report(const journal_filter& filter, form how, std::ostream& out, std::ostream& err);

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
