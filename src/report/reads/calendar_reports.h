#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "report/reads/document.h"
#include "report/reads/journal_dates.h"

// The reports of the calendar: the reservations, the day's arrivals, the free
// rooms of each type by night, the rooms by night as a grid, and the
// occupancy of days past and to come. The last three count the same room
// nights, made once (room_nights in calendar_reports.cpp), so that they agree
// with each other:
//
// - a stay holds its room from its arrival (the day of the journal line that
//   booked it, or of its check-in) to its due out, the arrival plus its days
//   (data::rules::room_hold); a stay checked out holds it only up to the day
//   of its checkout, and a cancelled one holds it on no night at all;
// - a stay the journal does not know the arrival of (a record stored before
//   the journal began it) is taken to have arrived on the day of its opening
//   line, or today where no line names it;
// - a reservation holds its room from its arrival for its nights; a night
//   a stay holds is marked occupied, and a reservation marks only a night that
//   no stay holds;
// - a night sold is a night a room is occupied: the stay arrived on that day
//   or before, is due out after it, and was not checked out on it or before.
//
// Each returns the exit status: 0, 1 when a file that is there could not be
// read through.

namespace report {

/// The most nights one of these reports covers: a year.
inline constexpr std::int32_t most_nights = 366;
/// The nights the availability and the calendar cover unless told.
inline constexpr std::int32_t default_nights = 14;
/// The nights of one block of the calendar's text form: the room's 4 columns
/// and 3 a night within 80.
inline constexpr std::int32_t calendar_block_nights = 25;

/// The reservations of reservations.txt whose arrival lies in the filter's
/// dates, by arrival and then number.
int reservations_report(const journal_filter& arrivals, form how, std::ostream& out, std::ostream& err);

/// The reservations due on `date` (YYYY-MM-DD), then those whose arrival
/// has passed without a check-in, the longest past first: the no-show
/// candidates.
int arrivals_report(const std::string& date, form how, std::ostream& out, std::ostream& err);

/// For each night from `from` for `nights` nights (at most most_nights), the
/// rooms of each type occupied, reserved and free.
int availability_report(const std::string& from, std::int32_t nights, form how, std::ostream& out,
                        std::ostream& err);

/// Each room (of `type` alone, when given) on each night from `from` for
/// `nights`: free, reserved or occupied. The text form is a grid for a
/// clerk, calendar_block_nights nights a block, one block after another for
/// more; CSV and JSON give a row per room and night.
int calendar_report(const std::string& from, std::int32_t nights, std::optional<char> type, form how,
                    std::ostream& out, std::ostream& err);

/// Each day from `from` to `to` (both included, at most most_nights days)
/// and the whole range: the room nights available and sold, the occupancy,
/// the room revenue, ADR and RevPAR.
int occupancy_report(const std::string& from, const std::string& to, form how, std::ostream& out,
                     std::ostream& err);

}  // namespace report
