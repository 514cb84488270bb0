#pragma once

#include <array>
#include <cstdint>
#include <fstream>

#include "console/console.h"
#include "screens/reservation.h"

namespace screens {

/// The hotel's stream of the read passes over information.txt; the commit
/// opens what it writes.
struct guest_files {
  std::ifstream& in;
};

/// How many rooms the hotel has of each type, in the order of the room menu:
/// single, double, triple.
using room_capacities = std::array<std::int32_t, 3>;

/// Books rooms of the type whose menu letter is `customer.room_type`, one
/// guest record per room, and sets `last_room` to the last one stored, 0 when
/// none is: the summary never shows an earlier customer's room under this
/// one's name. The rooms stored before a room loop ends early stay booked.
/// False when the loop ended early, after the line saying why. A letter that
/// names no room type books nothing, leaves `last_room` as it is and is true.
bool book_rooms(console::console& con, guest_files guests, information& customer,
                const room_capacities& capacities, std::int32_t& last_room);

}  // namespace screens
