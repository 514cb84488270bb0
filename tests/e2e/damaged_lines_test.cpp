// A data file with a line a hand edit damaged, as the clerk meets it: the
// real program under a pseudo-terminal. A step that decides what it writes on
// the file writes nothing and names the line; no record takes a field from
// another line; `hotel check` lists every damaged line.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "screen_session.h"
#include "terminal_session.h"

namespace {

using e2e::continue_prompt;
using e2e::key_prompt;
using e2e::main_prompt;
using e2e::terminal_session;

constexpr std::string_view room_menu_prompt = "Enter the Type of Room you want: ";

class DamagedLine : public e2e::screen_session {};

TEST_F(DamagedLine, BillOfARoomWhoseLineLacksAFieldTakesNothingFromTheNextLine) {
  // Room 101's line has no days: read across the line end it would take
  // 102's room number as its days and the rest of 102's line would lose it.
  const std::string file = "101 Anna Berg Oslo 555 S 150\n102 Bob Lee Rome 777 S 100 2\n";
  seeded_.emplace_back("information.txt", file);
  start();
  ASSERT_TRUE(
      visit("b", {{"How many rooms you want to pay ? ", "1"}, {"Please input the room number: ", "101"}}));
  EXPECT_NE(row_starting("information.txt line 1 cannot be read"), 0) << s().screen_text();
  EXPECT_NE(row_starting("The room 101 is empty."), 0) << s().screen_text();
  EXPECT_NE(row_starting("Total : 0"), 0) << s().screen_text();
  e2e::press_key(s());
  ASSERT_TRUE(await(main_prompt));
  EXPECT_EQ(s().read_file("information.txt"), file);
}

TEST_F(DamagedLine, BookingWhileTheGuestFileHoldsADamagedLineSaysSoBeforeAskingAnything) {
  // A line "x" at the top: read field by field it hid every later record, so
  // room 150 could be booked twice.
  const std::string file = "x\n150 Old Guest Bergen 777 S 100 1\n";
  seeded_.emplace_back("information.txt", file);
  start();
  ASSERT_TRUE(choose("r", room_menu_prompt));
  s().send("s\n");
  // No customer question and no room number is asked: no room can be booked
  // until the line is mended, and the booking does not say it is finished.
  ASSERT_TRUE(await(continue_prompt));
  ASSERT_TRUE(s().wait_for_read());
  const int note = row_starting("information.txt line 1 cannot be read");
  ASSERT_NE(note, 0) << s().screen_text();
  EXPECT_NE(s().row_text(note + 1).find(continue_prompt), std::string::npos) << s().screen_text();
  for (const std::string_view unasked : {"available is", "you need?", "First Name : ", "Room NO.: "}) {
    EXPECT_EQ(s().raw_output().find(unasked), std::string::npos) << unasked;
  }
  EXPECT_EQ(row_starting("The Reservation Is Finished"), 0) << s().screen_text();
  // The line stays on the screen until a key is pressed.
  e2e::press_key(s());
  ASSERT_TRUE(await("Another Reservation? (Y/N)"));
  EXPECT_NE(s().screen_text().find("The Room Number Which is Reserved is:0"), std::string::npos);
  EXPECT_EQ(s().read_file("information.txt"), file);
}

TEST_F(DamagedLine, SalonDateBehindALineWithOneFieldTooManyIsNotBookedAgain) {
  // Read field by field, the extra field shifted the next booking's date out
  // of the conflict check, and 13/05 was booked twice.
  const std::string file = "2 50 12/05 late\n3 60 13/05\n";
  seeded_.emplace_back("party.txt", file);
  start();
  ASSERT_TRUE(choose("r", room_menu_prompt));
  s().send("c\n");
  ASSERT_TRUE(reply("Duration: ", "3"));
  ASSERT_TRUE(reply("Price(per hour): ", "60"));
  ASSERT_TRUE(reply("Date(DD/MM): ", "14/05"));
  ASSERT_TRUE(await(continue_prompt));
  ASSERT_TRUE(s().wait_for_read());
  EXPECT_NE(row_starting("party.txt line 1 cannot be read"), 0) << s().screen_text();
  EXPECT_EQ(s().screen_text().find("Error writing the file"), std::string::npos);
  EXPECT_EQ(s().read_file("party.txt"), file);
  e2e::press_key(s());
  ASSERT_TRUE(await("Another Reservation? (Y/N)"));
}

TEST_F(DamagedLine, PayrollEntryOverADamagedLineStoresNothingAndTheTableShowsTheRest) {
  const std::string file = "C 8 10.8 43.2\nS ten 16 64\nM 1 2 8\n";
  seeded_.emplace_back("accounting.txt", file);
  start();
  ASSERT_TRUE(visit("a", {{"Enter the type of jobs. ", "s"}, {"Enter the work hours: ", "10"}}));
  const int note = row_starting("accounting.txt line 2 cannot be read");
  ASSERT_NE(note, 0) << s().screen_text();
  EXPECT_EQ(row_starting(key_prompt), note + 1) << s().screen_text();
  EXPECT_NE(s().screen_text().find("Maintenance"), std::string::npos) << s().screen_text();
  EXPECT_EQ(s().read_file("accounting.txt"), file);
}

// ---------------------------------------------------------------------------
// hotel check

struct check_run {
  std::optional<int> status;
  std::string screen;
};

/// Runs `hotel check` under a terminal in a folder holding `files`.
check_run run_check(const std::vector<std::pair<std::string, std::string>>& files,
                    std::string_view directory_named = {}) {
  terminal_session s({.args = {"check"}});
  for (const auto& [name, content] : files) s.write_file(name, content);
  if (!directory_named.empty()) std::filesystem::create_directory(s.dir() / directory_named);
  s.start();
  const auto status = s.wait_exit();
  return {status, s.screen_text()};
}

TEST(HotelCheck, ListsEveryDamagedLineOfEveryFileAndEndsWithOne) {
  const check_run run = run_check({
      {"information.txt", "101 Anna Berg Oslo 555 S 150\n102 Bob Lee Rome 777 S 100 2\n\nx\n"},
      {"party.txt", "2 50 12/05 late\n3 60 13/05\n"},
      {"accounting.txt", "C 8 10.8 43.2\n"},
      {"shipping.txt", "Taxi 100 10\r\nTaxi lots 10\r\n"},
  });
  EXPECT_EQ(run.status, 1);
  for (const std::string_view line :
       {"information.txt line 1: a field is missing", "information.txt line 4: field 1 does not read",
        "party.txt line 1: one field too many", "shipping.txt line 2: field 2 does not read"}) {
    EXPECT_NE(run.screen.find(line), std::string::npos) << line << " missing from\n" << run.screen;
  }
  EXPECT_EQ(run.screen.find("accounting.txt"), std::string::npos) << run.screen;
  EXPECT_EQ(run.screen.find("whole"), std::string::npos) << run.screen;
}

TEST(HotelCheck, WholeAndMissingFilesEndWithZero) {
  const check_run run = run_check({
      {"information.txt", "101 Anna Berg Oslo 555 S 150 3\r\n\n  \n"},
      {"shipping.txt", "Taxi 100 10"},
  });
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.screen.find("Every data file is whole."), std::string::npos) << run.screen;
  EXPECT_EQ(run.screen.find("line"), std::string::npos) << run.screen;
}

TEST(HotelCheck, FileThatCannotBeReadIsSaidAndEndsWithOne) {
  const check_run run = run_check({{"information.txt", "101 Anna Berg Oslo 555 S 150 3\n"}}, "party.txt");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.screen.find("hotel: party.txt cannot be read"), std::string::npos) << run.screen;
  EXPECT_EQ(run.screen.find("whole"), std::string::npos) << run.screen;
}

}  // namespace
