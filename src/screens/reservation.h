#pragma once

#include <cstdint>
#include <string>

#include "console/console.h"
#include "screens/hotel.h"

namespace screens {

/// The customer data that the Reservation screen collects. It derives from
/// hotel, deliberately, and so carries room capacities and file streams of
/// its own, which nothing uses: the screen reads and writes through the
/// streams of the hotel it runs on.
class information : public hotel {
 public:
  /// Empty names and zero numbers, on `console_`, which must outlive it.
  explicit information(console::console& console_) : hotel(console_) {}

  std::string first_name;
  std::string family_name;
  std::string city;
  std::string telephone;
  std::int32_t days = 0;
  char room_type = 0;  ///< the upper-cased room-menu letter of the current cycle
  double charge_per_day = 0;
};

}  // namespace screens
