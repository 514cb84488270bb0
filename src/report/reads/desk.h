#pragma once

#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "report/reads/document.h"

// The clerk's questions at the desk, each a command of the program that only
// reads: what rooms would owe if they left now, where a guest is, and who is
// due to leave. Each returns the exit status: 0, or 1 as each says.

namespace report {

/// The bill the Bill screen would show for `rooms` (each given once), as a
/// receipt prints it and marked as not paid; nothing is paid or changed. 1
/// when a room is not booked (named on `err`; the bill holds the others) or
/// a file could not be read.
int bill_report(std::span<const std::int32_t> rooms, form how, std::ostream& out, std::ostream& err);

/// Every booked room whose first name, family name, city or telephone holds
/// `text`, the case of letters ignored, with when it was booked. 1 when none
/// does or a file could not be read.
int find_report(std::string_view text, form how, std::ostream& out, std::ostream& err);

/// The rooms due out on `date` (YYYY-MM-DD) and those past their date, with
/// their stay totals; a room whose booking line the journal does not hold
/// has no date and is in neither. 1 when a file could not be read.
int departures_report(const std::string& date, form how, std::ostream& out, std::ostream& err);

}  // namespace report
