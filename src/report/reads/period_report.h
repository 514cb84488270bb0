#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "data/books/journal_reading.h"
#include "data/records/snapshot.h"
#include "report/reads/document.h"
#include "report/reads/journal_dates.h"

// The journal over a period of days as a report: the takings by day and by
// source, the checkouts' and the credit notes' amounts by day with their
// rounding, so that each row adds up to its total, the salon, the branches'
// fees, the payroll entries and every correction. It holds a sum per day and
// per source, never the lines. Returns the exit status: 0, or 1 when the
// journal is there but could not be read.

namespace report {

/// The report of the days from `dates.from` to `dates.to`, both included.
int period_report(const journal_filter& dates, form how, std::ostream& out, std::ostream& err);

/// "from 2026-12-01 to 2026-12-31", as the period's sections are titled.
[[nodiscard]] std::string period_words(const journal_filter& dates);

/// The branches' charges of the days of `dates`, reversals included, by
/// branch: a section of `doc`, read in one pass over the journal.
data::journal_pass branch_section(document& doc, data::snapshot& journal, const journal_filter& dates);

/// The payroll entries of the days of `dates`, by job: a section of `doc`,
/// read in one pass over the journal.
data::journal_pass payroll_section(document& doc, data::snapshot& journal, const journal_filter& dates);

}  // namespace report
