#pragma once

#include <cstdint>
#include <ostream>

#include "report/reads/document.h"

// The closes of the journal as reports: one close's report (its Z report),
// to print again at any time, and the list of every close. Each returns the
// exit status: 0; 1 when the close asked for is not in the journal, or the
// journal is there but could not be read.

namespace report {

/// The report of close `number`: what it covers, its takings by source, the
/// rooms' bills, the count of each kind of change and the grand total.
int close_report(std::int32_t number, form how, std::ostream& out, std::ostream& err);

/// Every close, in journal order.
int closes_report(form how, std::ostream& out, std::ostream& err);

}  // namespace report
