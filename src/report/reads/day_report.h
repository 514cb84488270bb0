#pragma once

#include <ostream>
#include <string>

#include "report/reads/document.h"

// One day of the journal as a report: its bookings, checkouts and their
// sums, salon bookings, payroll, branch charges, corrections, reservations
// (made, checked in, cancelled, no-shows) and takings.
// Returns the exit status: 0, or 1 when the journal is there but could not
// be read.

namespace report {

int day_report(const std::string& date, form how, std::ostream& out, std::ostream& err);

}  // namespace report
