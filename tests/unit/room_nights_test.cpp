/*
 * Checks that a stay covers the nights from its first up to, but not including, its end, and that
 * two stays overlap, whichever is passed first, just when they share a night in the same room.
 */
#include "data/rules/room_nights.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using data::rules::room_hold;

TEST(RoomHold, HoldsFromItsFirstNightUpToItsEnd) {
  const room_hold stay{101, 10, 3};
  EXPECT_EQ(stay.end(), 13);
  EXPECT_FALSE(stay.holds(9));
  EXPECT_TRUE(stay.holds(10));
  EXPECT_TRUE(stay.holds(12));
  EXPECT_FALSE(stay.holds(13));  // the due out: free again that night
}

TEST(RoomHold, OverlapsWhenOneNightOfTheSameRoomIsShared) {
  const room_hold stay{101, 10, 3};  // nights 10, 11, 12
  struct overlap_case {
    const char* what;
    room_hold other;
    bool shared;
  };
  // Ends are exclusive: {101, 8, 2} ends at 10, where the stay begins, and shares nothing; {101,
  // 8, 3} ends at 11 and shares night 10.
  const std::array cases{
      overlap_case{"arrives on the due out", {101, 13, 2}, false},
      overlap_case{"arrives on the last night", {101, 12, 2}, true},
      overlap_case{"leaves on the first night", {101, 8, 2}, false},
      overlap_case{"leaves the morning after the first night", {101, 8, 3}, true},
      overlap_case{"within", {101, 11, 1}, true},
      overlap_case{"around", {101, 5, 20}, true},
      overlap_case{"another room", {102, 10, 3}, false},
      overlap_case{"no nights", {101, 11, 0}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(data::rules::overlap(stay, c.other), c.shared) << c.what;
    EXPECT_EQ(data::rules::overlap(c.other, stay), c.shared) << c.what << ", the other way";
  }
}

}  // namespace
