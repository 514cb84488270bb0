// The Reservation screen and the rooms reserved ahead: a room that a
// reservation holds on a night of the stay being booked is refused in one
// line naming the reservation, as an occupied room is, and asked again.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "data/rules/calendar.h"
#include "screen_session.h"

namespace {

using e2e::yellow;

constexpr std::string_view menu_prompt = "Enter the Type of Room you want: ";
constexpr std::string_view another = "Another Reservation? (Y/N)";
constexpr std::string_view room_prompt = "Room NO.: ";

/// The day `offset` days from today, as reservations.txt holds it.
std::string day_from_today(std::int64_t offset) {
  return data::format_day(data::day_numbered(data::day_number(data::today()) + offset));
}

/// Reservation 7 of room 150 for Ivo Kraus, from `arrival` for `nights`.
std::string reservation(const std::string& arrival, int nights) {
  return "7 150 Ivo Kraus Split 999 S 90 " + arrival + ' ' + std::to_string(nights) + '\n';
}

/// The record of a room booked with the screen session's customer answers: 3 days.
std::string anna(int room) { return std::to_string(room) + " Anna Berg Oslo 555 S 150 3\n"; }

struct reserved_case {
  const char* name;
  std::int64_t arrival;  ///< days from today
  int nights;
  bool refused;  ///< the reservation holds room 150 on a night of a stay of 3 days from today
};

class ReservedRoom : public e2e::screen_session, public ::testing::WithParamInterface<reserved_case> {};

TEST_P(ReservedRoom, IsRefusedOnANightOfTheStayAndAskedAgain) {
  const reserved_case& c = GetParam();
  const std::string arrival = day_from_today(c.arrival);
  const std::string reserved = reservation(arrival, c.nights);
  s().write_file("reservations.txt", reserved);
  start();
  ASSERT_TRUE(choose("r", menu_prompt));
  s().send("s\n");
  ASSERT_TRUE(reply("you need?", "1"));
  ASSERT_TRUE(give_customer());
  ASSERT_TRUE(reply(room_prompt, "150"));
  const std::string refusal = "This room is reserved: reservation 7, arriving " + arrival + '.';
  if (c.refused) {
    ASSERT_TRUE(await(refusal));
    ASSERT_TRUE(s().wait_for_read());
    const int row = row_starting(refusal);
    ASSERT_NE(row, 0);
    e2e::expect_text(s(), 1, row, refusal, yellow);
    e2e::expect_text(s(), 1, row + 1, room_prompt, yellow);
    s().send("151\n");
  }
  ASSERT_TRUE(await(another));
  EXPECT_EQ(s().raw_output().find(refusal) != std::string::npos, c.refused);
  EXPECT_EQ(s().read_file("information.txt"), anna(c.refused ? 151 : 150));
  EXPECT_EQ(s().read_file("reservations.txt"), reserved) << "the screen never changes a reservation";
}

// The stay holds the nights of today, today + 1 and today + 2.
INSTANTIATE_TEST_SUITE_P(Nights, ReservedRoom,
                         ::testing::Values(reserved_case{"ArrivingToday", 0, 1, true},
                                           reserved_case{"ArrivingOnTheStaysLastNight", 2, 4, true},
                                           reserved_case{"ArrivingOnTheDayTheStayEnds", 3, 2, false},
                                           reserved_case{"StayingOverTonight", -1, 2, true},
                                           reserved_case{"LeavingThisMorning", -2, 2, false}),
                         [](const auto& test) { return std::string(test.param.name); });

// With every other single room booked, the last free number reserved for
// tonight leaves none the clerk can book: the room loop ends, as with a full
// range, rather than ask for a number forever.
TEST(ReservedRoomLoop, EndsWhenTheOnlyFreeNumbersAreReserved) {
  e2e::terminal_session s;
  std::string booked;
  for (int room = 100; room <= 198; ++room) booked += std::to_string(room) + " Old Guest Bergen 777 S 80 2\n";
  s.write_file("information.txt", booked);
  s.write_file("reservations.txt", "1 199 Ivo Kraus Split 999 S 90 " + day_from_today(0) + " 1\n");
  s.start();
  ASSERT_TRUE(e2e::reply(s, e2e::main_prompt, "r"));
  ASSERT_TRUE(e2e::reply(s, menu_prompt, "s"));
  ASSERT_TRUE(e2e::reply(s, "you need?", "1"));
  for (const auto& [prompt, answer] : e2e::customer_answers) ASSERT_TRUE(e2e::reply(s, prompt, answer));
  ASSERT_TRUE(e2e::reply(s, room_prompt, "199"));
  ASSERT_TRUE(s.await_output("No free room of this type is left"));
  ASSERT_TRUE(s.await_output(e2e::continue_prompt));
  e2e::press_key(s);
  ASSERT_TRUE(s.await_output(another));
  EXPECT_EQ(s.read_file("information.txt"), booked);
}

// A damaged line of reservations.txt may hold the very room typed on a night
// of the stay: nothing is booked while it is there, and the line says which.
TEST(ReservedRoomLoop, StopsAtADamagedLineOfTheReservations) {
  e2e::terminal_session s;
  s.write_file("reservations.txt", "7 150 Ivo\n");
  s.start();
  ASSERT_TRUE(e2e::reply(s, e2e::main_prompt, "r"));
  ASSERT_TRUE(e2e::reply(s, menu_prompt, "s"));
  ASSERT_TRUE(e2e::reply(s, "you need?", "1"));
  for (const auto& [prompt, answer] : e2e::customer_answers) ASSERT_TRUE(e2e::reply(s, prompt, answer));
  ASSERT_TRUE(e2e::reply(s, room_prompt, "151"));
  ASSERT_TRUE(s.await_output("reservations.txt line 1 cannot be read"));
  EXPECT_EQ(s.read_file("information.txt"), "");
  EXPECT_EQ(s.read_file("reservations.txt"), "7 150 Ivo\n");
}

}  // namespace
