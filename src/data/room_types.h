#pragma once

#include <array>
#include <cstdint>

namespace data {

/// A type of room and the numbers it has: the letter stored in a guest
/// record and the first and last room number of that type.
struct room_type {
  char letter;
  std::int32_t first_room;
  std::int32_t last_room;

  [[nodiscard]] constexpr std::int32_t rooms() const { return last_room - first_room + 1; }
};

inline constexpr std::array<room_type, 3> room_types{{
    {'S', 100, 199},
    {'D', 200, 399},
    {'T', 400, 499},
}};

}  // namespace data
