#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "data/books/journal.h"
#include "data/books/journal_reading.h"
#include "data/records/records.h"
#include "data/records/snapshot.h"
#include "report/reads/document.h"

// When each room booked now began its stay: the journal's booking or
// check-in line of its record, and the day the stay is due to end.

namespace report {

/// The journal line that booked a room: its time and user.
struct booking_line {
  std::string time;
  std::string user;
};

/// For each of `guests`, sorted by room, the last booking line of the
/// journal's snapshot that holds its record as stored; nothing for a guest
/// whose line the journal does not hold (an earlier stay in the same room is
/// another guest's). Reads the journal once, holding only what it returns.
std::vector<std::optional<booking_line>> booking_lines(data::snapshot& journal,
                                                       std::span<const data::guest_record> guests,
                                                       data::journal_pass& pass);

/// The date (YYYY-MM-DD) of the booking line's time: the day of arrival.
[[nodiscard]] std::string arrival_date(const booking_line& line);

/// The day, counted from 1970-01-01, that a stay of `days` days booked by
/// `line` is due out: its arrival's date plus the days. Nothing when the
/// line's time does not start with a date.
[[nodiscard]] std::optional<std::int64_t> due_day(const booking_line& line, std::int32_t days);

/// A room's booking as a report shows it: each value nothing when the journal
/// does not hold the room's booking line.
struct stay_dates {
  stay_dates(const std::optional<booking_line>& line, std::int32_t days);
  row_value booked_at;
  row_value booked_by;
  row_value arrived;  ///< the arrival's date
  row_value due_out;  ///< the arrival's date plus the days
};

}  // namespace report
