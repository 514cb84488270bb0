// A room reserved at one terminal while another books it for tonight: the
// booking's check of the reservations is made under the exclusive lock with
// its append, so that of a reservation and a booking of the same room on the
// same night, made at the same moment by real copies of the program, one is
// refused and the books hold the other.

#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "command_run.h"
#include "data/rules/calendar.h"
#include "files.h"
#include "scoped_temp_dir.h"
#include "screen_session.h"

namespace {

constexpr std::string_view room_prompt = "Room NO.: ";

std::string today() { return data::format_day(data::today()); }

/// `hotel reserve` of room `room` for tonight.
std::vector<std::string> reserve_tonight(int room) {
  return {"reserve",  "--room",  std::to_string(room),
          "--arrive", today(),   "--nights",
          "1",        "--first", "Ivo",
          "--family", "Kraus",   "--city",
          "Split",    "--phone", "999",
          "--charge", "90"};
}

/// The record of a room booked with the screen session's customer answers.
std::string anna(int room) { return std::to_string(room) + " Anna Berg Oslo 555 S 150 3\n"; }

class ReservedMeanwhile : public e2e::screen_session {};

// The clerk has typed the customer's answers; before the room number another
// terminal reserves room 150 for tonight. The room typed is then refused as
// reserved, naming that reservation, and the next one is booked; a
// reservation of the room just booked is refused in turn.
TEST_F(ReservedMeanwhile, ARoomReservedWhileTheClerkTypesIsRefusedAtItsNumber) {
  start();
  ASSERT_TRUE(choose("r", "Enter the Type of Room you want: "));
  s().send("s\n");
  ASSERT_TRUE(reply("you need?", "1"));
  ASSERT_TRUE(give_customer());
  ASSERT_TRUE(await(room_prompt));

  const support::run_result reserved = support::run_in(s().dir(), reserve_tonight(150));
  ASSERT_EQ(reserved.status, 0) << reserved.err;
  s().send("150\n");
  ASSERT_TRUE(await("This room is reserved: reservation 1, arriving " + today() + '.'));
  ASSERT_TRUE(reply(room_prompt, "151"));
  ASSERT_TRUE(await("Another Reservation? (Y/N)"));
  EXPECT_EQ(s().read_file("information.txt"), anna(151));

  const support::run_result refused = support::run_in(s().dir(), reserve_tonight(151));
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("room 151 is occupied"), std::string::npos) << refused.err;
  const support::run_result check = support::run_in(s().dir(), {"check"});
  EXPECT_EQ(check.status, 0) << check.out;
}

// Both at once, in real processes, round after round: the booking of room
// 150 typed at a menu fed from a script, and the reservation of room 150 for
// tonight. Exactly one of them holds the room; the booking refused goes on to
// room 151, the reservation refused names the stay.
TEST(ReservedAtTheSameMoment, ABookingAndAReservationOfOneRoomOneIsRefused) {
  // 150 first; when it is refused, 151. A 151 left unread when 150 is booked
  // answers the summary's question and the menu as any other letter, before Q.
  const std::string booking = "r\ns\n1\nAnna\nBerg\nOslo\n555\n150\n3\n150\n151\nn\nq\n";
  constexpr int rounds = 8;
  int reservations_won = 0;
  for (int round = 0; round < rounds; ++round) {
    const support::scoped_temp_dir dir{"hotel-meanwhile-"};
    support::run_result booked;
    support::run_result reserved;
    {
      std::thread desk([&] { booked = support::run(dir.path(), {}, {.piped = booking}); });
      std::thread back_office([&] { reserved = support::run_in(dir.path(), reserve_tonight(150)); });
      desk.join();
      back_office.join();
    }
    const std::string guests = support::read_file(dir.path() / "information.txt");
    const std::string reservations = support::read_file(dir.path() / "reservations.txt");
    EXPECT_EQ(booked.status, 1) << booked.out << booked.err;
    if (reserved.status == 0) {
      ++reservations_won;
      EXPECT_EQ(guests, anna(151)) << "round " << round;
      EXPECT_NE(booked.out.find("This room is reserved: reservation 1"), std::string::npos);
      EXPECT_EQ(reservations, "1 150 Ivo Kraus Split 999 S 90 " + today() + " 1\n");
    } else {
      EXPECT_EQ(reserved.status, 1) << reserved.err;
      EXPECT_NE(reserved.err.find("room 150 is occupied"), std::string::npos) << reserved.err;
      EXPECT_EQ(guests, anna(150)) << "round " << round;
      EXPECT_EQ(reservations, "");
    }
    const support::run_result check = support::run_in(dir.path(), {"check"});
    EXPECT_EQ(check.status, 0) << "round " << round << ": " << check.out;
  }
  std::cout << "[ figures  ] of " << rounds << " rounds the reservation took the room in " << reservations_won
            << ", the booking in " << rounds - reservations_won << '\n';
}

}  // namespace
