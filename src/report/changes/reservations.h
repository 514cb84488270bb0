#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "data/rules/salon_date.h"

// The reservations of rooms ahead, each a command of the program and one
// journalled change under the exclusive folder lock: a reservation made, a
// reservation checked in (it becomes a booked room), cancelled, or marked a
// no-show. Each returns the exit status: 0 when the change is made, 1 when
// it is refused (the line on `err` says why, naming the reservation or the
// stay in the way; nothing was changed) or the files could not be read or
// written, 3 when it stands but the disk did not confirm it.

namespace report {

/// What the clerk asks to reserve: a room, or the lowest room of a type free
/// on every night.
struct reservation_request {
  std::optional<std::int32_t> room;
  std::optional<char> type;  ///< 'S', 'D' or 'T', when no room is given
  data::salon_evening arrival;
  std::string arrival_typed;  ///< as the clerk typed it, for the refusals
  std::int32_t nights = 0;
  std::string first_name, family_name, city, telephone;
  double charge_per_day = 0;
};

/// Reserves the room from its arrival day for its nights, with the next
/// reservation number. Refused when the arrival is no day of the calendar or
/// has passed, the nights are fewer than 1, the charge is negative, the room
/// is no room of the hotel, or a stay or another reservation holds the room
/// on one of its nights.
int reserve(const reservation_request& request, std::ostream& out, std::ostream& err);

/// Reservation `number` becomes a booked room: its guest record (days = its
/// nights) is appended to information.txt and the reservation removed, in
/// one change. On its arrival day, or earlier when the room is free now and
/// no other reservation holds it on the stay's nights.
int check_in(std::int32_t number, std::ostream& out, std::ostream& err);

/// Removes reservation `number`, for the clerk's reason.
int cancel_reservation(std::int32_t number, const std::string& reason, std::ostream& out, std::ostream& err);

/// Removes reservation `number` whose arrival day has passed without a
/// check-in; a fee takes the next receipt number and counts in the day's
/// takings.
int no_show(std::int32_t number, const std::string& reason, std::optional<double> fee, std::ostream& out,
            std::ostream& err);

}  // namespace report
