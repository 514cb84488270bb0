#pragma once

#include <ostream>
#include <string>

#include "report/reads/document.h"
#include "report/reads/journal_dates.h"

// The group's reports, computed by the group's server from the journals the
// houses exported (sql/group_reports.sql): one row per house and the group's
// total. Returns the exit status: 0, 1 when the server could not give the
// report, 2 in a build without a server client.

namespace report {

/// Each house's takings on `date` as its own `report day` gives them, and the group's sum.
int group_day_report(const std::string& conninfo, const std::string& date, form how, std::ostream& out,
                     std::ostream& err);

/// As above over the days from `dates.from` to `dates.to`, both given and in
/// order, as each house's own `report period` gives them.
int group_period_report(const std::string& conninfo, const journal_filter& dates, form how, std::ostream& out,
                        std::ostream& err);

/// Each house's occupancy over the nights from `from` to `to` (both given
/// and in order) as its own `report occupancy` gives the whole range: its
/// rooms, the room nights available and sold, the occupancy, the room
/// revenue, ADR and RevPAR; and the group's, from the houses' sums.
int group_occupancy_report(const std::string& conninfo, const std::string& from, const std::string& to,
                           form how, std::ostream& out, std::ostream& err);

}  // namespace report
