#pragma once

#include <cstdint>

// The nights a room is held: a stay from its arrival to its due out, or a
// reservation from its arrival day for its nights. A night is named by the
// day it begins on, counted from 1970-01-01 (day_number, calendar.h): a stay
// that arrives on day 10 for 3 days holds the nights 10, 11 and 12, and the
// room is free again on the night of day 13, its due out.

namespace data::rules {

struct room_hold {
  std::int32_t room{};
  std::int64_t first_night{};
  std::int32_t nights{};

  /// The day the room is free again: the first night past the hold.
  [[nodiscard]] constexpr std::int64_t end() const noexcept { return first_night + nights; }
  /// Whether the room is held on the night that begins on `day`.
  [[nodiscard]] constexpr bool holds(std::int64_t day) const noexcept {
    return first_night <= day && day < end();
  }
};

/// Whether two holds keep the same room on one night at least.
[[nodiscard]] constexpr bool overlap(const room_hold& a, const room_hold& b) noexcept {
  return a.room == b.room && a.nights > 0 && b.nights > 0 && a.first_night < b.end() &&
         b.first_night < a.end();
}

}  // namespace data::rules
