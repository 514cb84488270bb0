#pragma once

#include <ostream>
#include <string_view>

#include "data/rules/salon_date.h"
#include "report/reads/document.h"
#include "report/reads/journal_dates.h"

// The reports of the data files, each a command of the program: they take a
// snapshot of their files, then write the report in the chosen form to
// `out`, messages to `err`. Each returns the exit status: 0, or 1 when a file
// that is there could not be read through.

namespace report {

int rooms_report(form how, std::ostream& out, std::ostream& err);
int salon_report(form how, std::ostream& out, std::ostream& err);
/// The evening a salon date booked on `booked_on` names, as a report shows
/// it beside the date as typed (2027-01-01); nothing for a date that is not
/// on the calendar.
[[nodiscard]] row_value evening_cell(std::string_view date, data::calendar_date booked_on);
/// The payroll totals of each job; with a date in `period`, the payroll
/// entries of its days too, read from the journal.
int payroll_report(const journal_filter& period, form how, std::ostream& out, std::ostream& err);
/// The branches' charges and fees; with a date in `period`, the charges of
/// its days too, read from the journal.
int income_report(const journal_filter& period, form how, std::ostream& out, std::ostream& err);

}  // namespace report
