#pragma once

#include <ostream>

#include "report/reads/document.h"
#include "report/reads/journal_dates.h"

// The journal as a report: each line the filter takes, in journal order, with
// what its change comes to. Returns the exit status: 0, or 1 when the journal
// is there but could not be read.

namespace report {

int journal_report(const journal_filter& filter, form how, std::ostream& out, std::ostream& err);

}  // namespace report
