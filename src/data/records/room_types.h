#pragma once

#include <array>
#include <cstdint>

namespace data {

/// A type of room and the numbers it has: the letter stored in a guest
/// record and the first and last room number of that type, both included.
/// The hotel has exactly as many rooms of a type as its range holds numbers.
struct room_type {
  char letter;
  std::int32_t first_room;
  std::int32_t last_room;

  [[nodiscard]] constexpr std::int32_t rooms() const { return last_room - first_room + 1; }
};

inline constexpr room_type single_rooms{'S', 100, 199};
inline constexpr room_type double_rooms{'D', 200, 399};
inline constexpr room_type triple_rooms{'T', 400, 499};

inline constexpr std::array<room_type, 3> room_types{single_rooms, double_rooms, triple_rooms};

}  // namespace data
