#pragma once

#include <fstream>
#include <optional>
#include <vector>

#include "data/records/file_procedures.h"
#include "data/records/records.h"
#include "data/records/snapshot.h"
#include "data/rules/room_nights.h"

// reservations.txt read: every reservation it holds, and the first that holds
// a room on a night of a given hold. A reservation holds its room from its
// arrival day for its nights (room_nights.h); one whose arrival does not read
// as a day holds none, and the check names it.

namespace data {

/// The nights `r` holds its room; nothing when its arrival is no day of the calendar.
[[nodiscard]] std::optional<rules::room_hold> hold_of(const reservation_record& r);

/// Every reservation of one pass over reservations.txt, in file order. A
/// missing file holds none; `pass` says how the read ended.
struct reservation_list {
  pass_result pass;
  std::vector<reservation_record> records;
};

[[nodiscard]] reservation_list read_reservations(std::ifstream& in);
/// The same, over a snapshot of reservations.txt, without the lock.
[[nodiscard]] reservation_list read_reservations(snapshot& source);

/// The first reservation of reservations.txt, in file order, that holds the
/// room of `hold` on one of its nights at least (overlap, room_nights.h);
/// nothing when none does. The pass stops there; `pass` says how the read
/// ended: a file that could not be read through (records_known false) may
/// hold one further on, and a damaged line one that does not read.
struct reservation_found {
  pass_result pass;
  std::optional<reservation_record> reservation;
};

[[nodiscard]] reservation_found reservation_over(std::ifstream& in, const rules::room_hold& hold);
/// The same, over a snapshot of reservations.txt, without the lock.
[[nodiscard]] reservation_found reservation_over(snapshot& source, const rules::room_hold& hold);

}  // namespace data
