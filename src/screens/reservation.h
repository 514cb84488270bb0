#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "shell/console.h"
#include "shell/hotel.h"

/// The customer data that the Reservation screen collects. It derives from
/// hotel because the program has always defined it so, and so carries room
/// capacities and file streams of its own, which nothing uses: the screen
/// reads and writes through the streams of the hotel it runs on.
class information : public hotel {
 public:
  /// Empty names and zero numbers, on `console_`, which must outlive it.
  explicit information(console& console_) : hotel(console_) {}

  std::string first_name;
  std::string family_name;
  std::string city;
  std::string telephone;
  std::int32_t days = 0;
  char room_type = 0;  ///< the upper-cased room-menu letter of the current cycle
  double charge_per_day = 0;
};

/// Whether two salon dates name one evening. A date that reads as day/month
/// or day/month/year (fields of digits between '/', '.' or '-') is compared
/// by its numbers, leading zeros aside, so "12/5", "12/05" and "12.5" are one
/// evening; a year-less date is not the same as a dated one, nor "27" the
/// same year as "2027". Any other text is compared as typed.
[[nodiscard]] bool same_evening(std::string_view a, std::string_view b);
