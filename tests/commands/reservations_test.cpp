// The reservations through the built program: reserve, check-in, cancel
// reservation and no-show, each done, refused and given a bad command line,
// over one folder whose files and journal agree, its dates counted from the
// real today; for each, the data files, the journal's new line and `hotel
// check` still clean. Then the check's findings over hand-edited files, the
// day report, the backup, and two terminals reserving one room at once.

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "command_run.h"
#include "files.h"
#include "journal_text.h"
#include "scoped_temp_dir.h"

namespace {

using support::run_in;
namespace fs = std::filesystem;

using folder = std::map<std::string, std::string>;

/// The local day `offset` days from today, YYYY-MM-DD, as the program counts today.
std::string day_from_today(int offset) {
  // The offset is simply added to the day of the month and mktime carries it over: 30 December
  // plus 5 is day 35 of December, which becomes 4 January of the next year. Negative offsets
  // borrow from the month before in the same way.
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  local.tm_mday += offset;
  local.tm_hour = 12;  // clear of a change of the clocks
  // -1 makes mktime work out for itself whether summer time holds on the target day; today's flag
  // may be wrong there, and would shift the hour.
  local.tm_isdst = -1;
  std::mktime(&local);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

// The files each case compares in full. base_folder() must have a text for each of them, since the
// test looks them up with at(), which throws on a missing name. journal.txt is not listed because
// a done command adds to it; it is looked at separately.
const std::vector<std::string> data_files{"information.txt", "reservations.txt", "shipping.txt"};

/// Room 100 booked today for 3 days (due out today + 3); reservations:
/// 1 room 101 from today + 5 for 3 nights, 2 room 102 from yesterday for 3,
/// 3 room 103 today for 2, 4 room 104 from today + 2 for 3, 5 room 104 on
/// today + 1 for 1, 6 room 100 from today + 4 for 2; 7 made and cancelled.
/// The journal opens with the one charge shipping.txt held before it.
folder base_folder() {
  const std::string today = day_from_today(0);
  // Three days back, because reservation 2 was due yesterday and must have been made before that.
  // The refusals for the cancelled reservation 7 quote this very time, so a change here must be
  // carried into those rows.
  const std::string earlier = day_from_today(-3) + "T09:00:00+00:00 ann pts/1 ";
  const std::string now = today + "T08:00:00+00:00 ann pts/1 ";
  // Written once and used twice, as the lines of reservations.txt and, after "reserve ", as lines
  // of the journal. That keeps the two in agreement to the letter, which `hotel check` demands.
  const std::vector<std::string> reservations{
      "1 101 Anna Berg Oslo 555 S 150 " + day_from_today(5) + " 3",
      "2 102 Bo Kay Rome 666 S 120 " + day_from_today(-1) + " 3",
      "3 103 Cy Dee Nice 777 S 100 " + today + " 2",
      "4 104 Di Eve Bern 888 S 90 " + day_from_today(2) + " 3",
      "5 104 Ed Fox Linz 999 S 90 " + day_from_today(1) + " 1",
      "6 100 Fa Gil Graz 111 S 80 " + day_from_today(4) + " 2",
  };
  std::string journal = earlier + "opening shipping.txt Taxi 10 1\n";
  for (const std::string& r : reservations) journal += earlier + "reserve " + r + '\n';
  // Reservation 7 lives only in the journal. It makes the next number 8, although the highest
  // number in reservations.txt is 6.
  journal += earlier + "reserve 7 105 Gu Hay Kiel 222 S 70 " + day_from_today(9) + " 1\n";
  journal += earlier + "cancel reservation 7 plans_changed\n";
  // Dated today, unlike the rest: the line of information.txt has no arrival date, so the
  // journal's is what puts the stay of 3 days on tonight and the next two nights, due out on today
  // + 3.
  journal += now + "booking 100 Hal Ivy Ulm 333 S 60 3\n";
  std::string file;
  for (const std::string& r : reservations) file += r + '\n';
  return {
      {"information.txt", "100 Hal Ivy Ulm 333 S 60 3\n"},
      {"reservations.txt", file},
      {"shipping.txt", "Taxi 10 1\n"},
      {"journal.txt", journal},
  };
}

void write_folder(const fs::path& dir, const folder& files) {
  for (const auto& [name, text] : files) support::write_file(dir / name, text);
}

/// The journal's lines past `before`, each without its time, user and terminal,
/// as they read without the chain: its hash items and a `chain` line the change began with.
std::vector<std::string> new_lines(const std::string& whole, std::size_t before) {
  // `before` is the length in bytes of the journal as it was written, and what the program adds
  // comes after it. A journal now shorter than that makes substr throw, which fails the test.
  return support::lines_after(support::without_chain(std::string_view(whole).substr(before)), 0);
}

/// The file's text with `line` removed, or with `added` after the rest.
std::string without(const std::string& text, const std::string& line) {
  // Only the first match is removed, together with its newline. The search looks for the text
  // anywhere, so `line` has to be given whole, from its number on, and without a newline. A line
  // that is not found leaves the text as it was, and the comparison that follows then shows it.
  std::string left = text;
  const auto at = left.find(line + '\n');
  if (at != std::string::npos) left.erase(at, line.size() + 1);
  return left;
}

// The whole error output of a command line that could not be read; it goes with status 2, as
// refused() below goes with status 1.
std::string bad_line(std::string_view what) {
  return "hotel: " + std::string(what) + "\nTry 'hotel --help'.\n";
}

// `where` is the option itself, "--room" or "--type", and `which` its value, so one helper serves
// both ways of choosing a room. Nights and charge are text rather than numbers so that a row can
// pass "two" or "lots" through to the program. The guest is the same Jo Kim that jo_kim() and
// jo_kim_done() expect.
std::vector<std::string> reserve_args(const std::string& where, const std::string& which, int arrive_in,
                                      const std::string& nights, const std::string& charge = "150") {
  return {"reserve",  where,    which,     "--arrive", day_from_today(arrive_in),
          "--nights", nights,   "--first", "Jo",       "--family",
          "Kim",      "--city", "Oslo",    "--phone",  "42",
          "--charge", charge};
}

// One command over base_folder() and everything it should leave behind. A refused command has an
// empty `changed` and an empty `journal_line`, and the test takes both as claims to verify: no
// data file may differ and no line may have been added.
struct reservation_case {
  const char* name;
  std::vector<std::string> args;
  int status;
  std::string out;           ///< the whole output
  std::string err;           ///< the whole error output
  folder changed;            ///< the data files whose text changes, with their text after
  std::string journal_line;  ///< the new line without its origin; empty for none
};

class Reservation : public ::testing::TestWithParam<reservation_case> {};

// Three lists of rows below share this test: Reserve, CheckIn and CancelAndNoShow. Each row starts
// from its own copy of the same folder, so the numbers it expects, such as 8 for a new reservation
// or 1 for a first receipt, do not depend on the rows before it.
TEST_P(Reservation, ChangesTheFilesAsItSaysAndTheBooksAgree) {
  const reservation_case& c = GetParam();
  const support::scoped_temp_dir dir{"hotel-reserve-"};
  const folder before = base_folder();
  write_folder(dir.path(), before);
  // The starting folder must itself pass the check, or a failing check at the end would say
  // nothing about the command. The second run happens only on failure, to show what was found.
  ASSERT_EQ(run_in(dir.path(), {"check"}).status, 0) << run_in(dir.path(), {"check"}).out;

  const auto run = run_in(dir.path(), c.args);
  EXPECT_EQ(run.status, c.status) << run.out << run.err;
  EXPECT_EQ(run.out, c.out);
  EXPECT_EQ(run.err, c.err);
  for (const std::string& file : data_files) {
    // A file the row does not name is compared with its text from before. Naming only the changes
    // thus still covers every data file, and an unexpected write to shipping.txt would show.
    const auto changed = c.changed.find(file);
    const std::string expected = changed == c.changed.end() ? before.at(file) : changed->second;
    EXPECT_EQ(support::read_file(dir.path() / file), expected) << file;
  }
  const std::string journal = support::read_file(dir.path() / "journal.txt");
  const std::vector<std::string> added = new_lines(journal, before.at("journal.txt").size());
  // This has to stop the test on a mismatch, because front() below must not be called on an empty
  // list.
  ASSERT_EQ(added.size(), c.journal_line.empty() ? 0U : 1U) << journal;
  if (!c.journal_line.empty()) {
    // The line's start: another item may follow its fields.
    EXPECT_TRUE(added.front().starts_with(c.journal_line)) << added.front();
  }
  // A refusal must leave no journal.pending in the folder. For a command that was done, the check
  // that follows has to pass in any case.
  if (c.status != 0) {
    EXPECT_FALSE(fs::exists(dir.path() / "journal.pending"));
  }
  // The books are compared once more by the program itself: a change that reached the data file
  // and not the journal, or the reverse, is reported here even where the expected texts above were
  // wrong in the same way.
  const auto check = run_in(dir.path(), {"check"});
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_EQ(check.out, "Every data file is whole and agrees with journal.txt.\n");
}

// These three are initialised from top to bottom, so `base` has to stay above the two that read
// it. The rows build their expected texts from them, by adding a line or taking one out.
const folder base = base_folder();
const std::string reservations = base.at("reservations.txt");
const std::string information = base.at("information.txt");

// A new reservation goes after the six already there; the file is not sorted by room or by
// arrival.
std::string reserved(const std::string& fields) { return reservations + fields + '\n'; }

/// The line a new reservation 8 of Jo Kim has, in the file and in the journal.
std::string jo_kim(int room, int arrive_in, int nights, const std::string& charge = "150") {
  // The number is 8 because 7 has been used, though it was cancelled. The type is fixed as S, so
  // `room` must lie in 100 to 199. The charge is text because it is expected as the records hold
  // it, which may be shorter than what was typed: 150.1234 is kept as 150.123, while 99.1234, with
  // its six digits, stays whole.
  return "8 " + std::to_string(room) + " Jo Kim Oslo 42 S " + charge + ' ' + day_from_today(arrive_in) + ' ' +
         std::to_string(nights);
}

// The message shows the charge as stored, not rounded to cents, and says "1 night" but "2 nights".
std::string jo_kim_done(int room, int arrive_in, int nights, const std::string& charge = "150") {
  return "Reservation 8: room " + std::to_string(room) + " for Jo Kim from " + day_from_today(arrive_in) +
         " for " + std::to_string(nights) + (nights == 1 ? " night" : " nights") + " at " + charge +
         " a night.\n";
}

// Not every message of status 1 ends this way. Asking for a reservation that was never made does
// not, so its row spells the message out in full.
std::string refused(const std::string& why) { return "hotel: " + why + "; nothing was changed\n"; }

// A reservation holds its nights and not the day it is due out. Three nights from today + 2 are +
// 2, + 3 and + 4, which end before reservation 1 begins; a fourth would be + 5 and collide. The
// rows also draw the line between the two failures: what has the right form but cannot be granted
// is status 1 (31/04/2099, a charge of -0.5, 0 nights), what has not is status 2 ("Christmas",
// "lots", "two"). The type is given as a small s to show that either case is read.
INSTANTIATE_TEST_SUITE_P(
    Reserve, Reservation,
    ::testing::Values(
        // The stay of room 100 is due out on today + 3: a reservation from
        // that day is free of it, one from the day before is not.
        reservation_case{"OnTheStaysDueOut",
                         reserve_args("--room", "100", 3, "1"),
                         0,
                         jo_kim_done(100, 3, 1),
                         "",
                         {{"reservations.txt", reserved(jo_kim(100, 3, 1))}},
                         "reserve " + jo_kim(100, 3, 1)},
        reservation_case{"OnTheStaysLastNight",
                         reserve_args("--room", "100", 2, "1"),
                         1,
                         "",
                         refused("room 100 is occupied from " + day_from_today(0) + ", due out " +
                                 day_from_today(3) + " (Hal Ivy)"),
                         {},
                         ""},
        // Reservation 1 holds room 101 on the nights of today + 5 to + 7.
        reservation_case{"UpToTheOthersArrival",
                         reserve_args("--room", "101", 2, "3"),
                         0,
                         jo_kim_done(101, 2, 3),
                         "",
                         {{"reservations.txt", reserved(jo_kim(101, 2, 3))}},
                         "reserve " + jo_kim(101, 2, 3)},
        reservation_case{"OneNightIntoTheOthers",
                         reserve_args("--room", "101", 2, "4"),
                         1,
                         "",
                         refused("room 101 is reserved from " + day_from_today(5) +
                                 " for 3 nights by reservation 1 (Anna Berg)"),
                         {},
                         ""},
        reservation_case{"FromTheOthersDueOut",
                         reserve_args("--room", "101", 8, "2"),
                         0,
                         jo_kim_done(101, 8, 2),
                         "",
                         {{"reservations.txt", reserved(jo_kim(101, 8, 2))}},
                         "reserve " + jo_kim(101, 8, 2)},
        reservation_case{"OnTheOthersLastNight",
                         reserve_args("--room", "101", 7, "2"),
                         1,
                         "",
                         refused("room 101 is reserved from " + day_from_today(5) +
                                 " for 3 nights by reservation 1 (Anna Berg)"),
                         {},
                         ""},
        // 100 is occupied, 101 to 104 reserved on one of the nights: 105,
        // whose reservation 7 was cancelled, is the lowest free.
        reservation_case{"TheLowestFreeRoomOfAType",
                         reserve_args("--type", "s", 1, "5", "99.1234"),
                         0,
                         jo_kim_done(105, 1, 5, "99.1234"),
                         "",
                         {{"reservations.txt", reserved(jo_kim(105, 1, 5, "99.1234"))}},
                         "reserve " + jo_kim(105, 1, 5, "99.1234")},
        reservation_case{"TheChargeAsStored",
                         reserve_args("--room", "150", 0, "1", "150.1234"),
                         0,
                         jo_kim_done(150, 0, 1, "150.123"),
                         "",
                         {{"reservations.txt", reserved(jo_kim(150, 0, 1, "150.123"))}},
                         "reserve " + jo_kim(150, 0, 1, "150.123")},
        reservation_case{"ADateThatHasPassed",
                         reserve_args("--room", "150", -1, "1"),
                         1,
                         "",
                         refused("the arrival " + day_from_today(-1) + " has passed"),
                         {},
                         ""},
        reservation_case{"NoNight",
                         reserve_args("--room", "150", 1, "0"),
                         1,
                         "",
                         refused("a reservation holds its room 1 night at least, not 0"),
                         {},
                         ""},
        reservation_case{"ANegativeCharge",
                         reserve_args("--room", "150", 1, "1", "-0.5"),
                         1,
                         "",
                         refused("the charge per day cannot be below 0"),
                         {},
                         ""},
        reservation_case{"NoRoomOfTheHotel",
                         reserve_args("--room", "500", 1, "1"),
                         1,
                         "",
                         refused("room 500 is no room of the hotel: its rooms are S 100-199, D 200-399 or "
                                 "T 400-499"),
                         {},
                         ""},
        reservation_case{"ADateNotOnTheCalendar",
                         {"reserve", "--room", "150", "--arrive", "31/04/2099", "--nights", "1", "--first",
                          "Jo", "--family", "Kim", "--city", "Oslo", "--phone", "42", "--charge", "1"},
                         1,
                         "",
                         refused("the arrival 31/04/2099 is not on the calendar"),
                         {},
                         ""},
        reservation_case{"ADateThatIsNoDate",
                         {"reserve", "--room", "150", "--arrive", "Christmas", "--nights", "1", "--first",
                          "Jo", "--family", "Kim", "--city", "Oslo", "--phone", "42", "--charge", "1"},
                         2,
                         "",
                         bad_line("--arrive takes a date (DD/MM, DD/MM/YYYY or YYYY-MM-DD), not 'Christmas'"),
                         {},
                         ""},
        reservation_case{
            "ANameWithABlank",
            {"reserve", "--room", "150", "--arrive", "01/01", "--nights", "1", "--first", "Jo Ann",
             "--family", "Kim", "--city", "Oslo", "--phone", "42", "--charge", "1"},
            2,
            "",
            bad_line("--first takes one word, without a blank (the records hold words), not 'Jo Ann'"),
            {},
            ""},
        reservation_case{"AMissingOption",
                         {"reserve", "--room", "150", "--arrive", "01/01", "--nights", "1", "--first", "Jo",
                          "--family", "Kim", "--city", "Oslo", "--charge", "1"},
                         2,
                         "",
                         bad_line("reserve needs --phone TEL"),
                         {},
                         ""},
        reservation_case{"NeitherRoomNorType",
                         {"reserve", "--arrive", "01/01", "--nights", "1", "--first", "Jo", "--family", "Kim",
                          "--city", "Oslo", "--phone", "42", "--charge", "1"},
                         2,
                         "",
                         bad_line("reserve needs --room N or --type S, D or T"),
                         {},
                         ""},
        reservation_case{
            "BothRoomAndType",
            {"reserve", "--room", "150", "--type", "S", "--arrive", "01/01", "--nights", "1", "--first", "Jo",
             "--family", "Kim", "--city", "Oslo", "--phone", "42", "--charge", "1"},
            2,
            "",
            bad_line("reserve takes --room or --type, not both"),
            {},
            ""},
        reservation_case{"ATypeTheHotelHasNot",
                         reserve_args("--type", "Q", 1, "1"),
                         2,
                         "",
                         bad_line("--type takes a room type S, D or T, not 'Q'"),
                         {},
                         ""},
        reservation_case{"NightsThatAreNoNumber",
                         reserve_args("--room", "150", 1, "two"),
                         2,
                         "",
                         bad_line("--nights takes a whole number of nights, not 'two'"),
                         {},
                         ""},
        reservation_case{"AChargeThatIsNoAmount",
                         reserve_args("--room", "150", 1, "1", "lots"),
                         2,
                         "",
                         bad_line("--charge takes an amount, not 'lots'"),
                         {},
                         ""}),
    [](const ::testing::TestParamInfo<reservation_case>& kept) { return std::string(kept.param.name); });

// A check-in moves the line from reservations.txt to information.txt, without its number and
// arrival day, and the stay counts from today whatever the reservation said. So reservation 1, due
// in 5 days for 3 nights, is due out on today + 3. Reservation 4 would take tonight and the next
// two nights and meets reservation 5 on today + 1; that its own nights begin on today + 2 is no
// obstacle. The journal line keeps the reservation's number in front of the new room line, which
// ties the two together.
INSTANTIATE_TEST_SUITE_P(
    CheckIn, Reservation,
    ::testing::Values(
        reservation_case{
            "OnTheArrivalDay",
            {"check-in", "3"},
            0,
            "Reservation 3 is checked in: room 103 is booked for Cy Dee for 2 nights from today, "
            "due out " +
                day_from_today(2) + ".\n",
            "",
            {{"information.txt", information + "103 Cy Dee Nice 777 S 100 2\n"},
             {"reservations.txt",
              without(reservations, "3 103 Cy Dee Nice 777 S 100 " + day_from_today(0) + " 2")}},
            "check-in 3 103 Cy Dee Nice 777 S 100 2"},
        reservation_case{
            "EarlyWhenTheRoomIsFree",
            {"check-in", "1"},
            0,
            "Reservation 1 is checked in: room 101 is booked for Anna Berg for 3 nights from today, "
            "due out " +
                day_from_today(3) + ".\n",
            "",
            {{"information.txt", information + "101 Anna Berg Oslo 555 S 150 3\n"},
             {"reservations.txt",
              without(reservations, "1 101 Anna Berg Oslo 555 S 150 " + day_from_today(5) + " 3")}},
            "check-in 1 101 Anna Berg Oslo 555 S 150 3"},
        reservation_case{"EarlyIntoAnotherReservation",
                         {"check-in", "4"},
                         1,
                         "",
                         refused("room 104 is reserved from " + day_from_today(1) +
                                 " for 1 night by reservation 5 (Ed Fox): checked in today for 3 nights, "
                                 "reservation 4 would run into it"),
                         {},
                         ""},
        reservation_case{
            "EarlyWhileAStayHoldsTheRoom",
            {"check-in", "6"},
            1,
            "",
            refused("room 100 is occupied now (Hal Ivy): reservation 6 is checked in once it is paid"),
            {},
            ""},
        reservation_case{"AfterTheArrivalDay",
                         {"check-in", "2"},
                         1,
                         "",
                         refused("reservation 2 was due on " + day_from_today(-1) +
                                 ": mark it a no-show (hotel no-show 2) and book the room anew"),
                         {},
                         ""},
        reservation_case{"ACancelledOne",
                         {"check-in", "7"},
                         1,
                         "",
                         refused("reservation 7 was cancelled at " + day_from_today(-3) + "T09:00:00+00:00"),
                         {},
                         ""},
        reservation_case{"OneNeverMade",
                         {"check-in", "8"},
                         1,
                         "",
                         "hotel: there is no reservation 8: the last reservation made is 7\n",
                         {},
                         ""},
        reservation_case{"NoNumber",
                         {"check-in", "x"},
                         2,
                         "",
                         bad_line("check-in takes a reservation number, not 'x'"),
                         {},
                         ""}),
    [](const ::testing::TestParamInfo<reservation_case>& kept) { return std::string(kept.param.name); });

// The fee takes a receipt number, here 1 as the journal holds no receipt yet, and its journal line
// gives that number before the reservation's: "no-show-fee 1 2 50.5". The message shows the fee as
// 50.50, the journal as 50.5. A reason's blanks are stored as underscores, since the records are
// split at blanks. A fee of 0 or 12.345 is a readable amount that is refused, status 1; "some" is
// no amount, status 2.
INSTANTIATE_TEST_SUITE_P(
    CancelAndNoShow, Reservation,
    ::testing::Values(
        reservation_case{"Cancel",
                         {"cancel", "reservation", "1", "--reason", "plans changed"},
                         0,
                         "Reservation 1 (Anna Berg, room 101 from " + day_from_today(5) +
                             ") is cancelled: it is removed from reservations.txt.\n",
                         "",
                         {{"reservations.txt", without(reservations, "1 101 Anna Berg Oslo 555 S 150 " +
                                                                         day_from_today(5) + " 3")}},
                         "cancel reservation 1 plans_changed"},
        reservation_case{"CancelOneCancelled",
                         {"cancel", "reservation", "7", "--reason", "x"},
                         1,
                         "",
                         refused("reservation 7 was cancelled at " + day_from_today(-3) + "T09:00:00+00:00"),
                         {},
                         ""},
        reservation_case{"CancelWithABlankReason",
                         {"cancel", "reservation", "1", "--reason", " "},
                         2,
                         "",
                         bad_line("--reason needs the words that say why"),
                         {},
                         ""},
        // Reservation 2 arrived yesterday: its day has passed.
        reservation_case{"NoShowTheDayAfter",
                         {"no-show", "2", "--reason", "never came"},
                         0,
                         "Reservation 2 (Bo Kay, room 102 from " + day_from_today(-1) +
                             ") is a no-show: it is removed from reservations.txt.\n",
                         "",
                         {{"reservations.txt", without(reservations, "2 102 Bo Kay Rome 666 S 120 " +
                                                                         day_from_today(-1) + " 3")}},
                         "no-show 2 never_came"},
        reservation_case{"NoShowWithAFee",
                         {"no-show", "2", "--reason", "never came", "--fee", "50.5"},
                         0,
                         "Reservation 2 (Bo Kay, room 102 from " + day_from_today(-1) +
                             ") is a no-show: fee 50.50 on receipt 1. Print it with: hotel receipt 1\n",
                         "",
                         {{"reservations.txt", without(reservations, "2 102 Bo Kay Rome 666 S 120 " +
                                                                         day_from_today(-1) + " 3")}},
                         "no-show-fee 1 2 50.5 never_came"},
        reservation_case{"NoShowOnTheArrivalDay",
                         {"no-show", "3", "--reason", "x"},
                         1,
                         "",
                         refused("reservation 3 arrives on " + day_from_today(0) +
                                 ": it is a no-show only once that day has passed"),
                         {},
                         ""},
        reservation_case{"NoShowWithAFeeOfNothing",
                         {"no-show", "2", "--reason", "x", "--fee", "0"},
                         1,
                         "",
                         refused("a no-show's fee is above 0"),
                         {},
                         ""},
        reservation_case{"NoShowWithAFeeInPartsOfACent",
                         {"no-show", "2", "--reason", "x", "--fee", "12.345"},
                         1,
                         "",
                         refused("a fee is taken in whole cents"),
                         {},
                         ""},
        reservation_case{"NoShowWithAFeeThatIsNoAmount",
                         {"no-show", "2", "--reason", "x", "--fee", "some"},
                         2,
                         "",
                         bad_line("--fee takes an amount, not 'some'"),
                         {},
                         ""}),
    [](const ::testing::TestParamInfo<reservation_case>& kept) { return std::string(kept.param.name); });

// ---- after the change ----------------------------------------------------------

TEST(ReservationAfter, ACheckInIsAnOrdinaryBookedRoomArrivedToday) {
  // The reports are asked after the check-in, in a process of their own, so what they say comes
  // from the files and not from anything the check-in remembered.
  const support::scoped_temp_dir dir{"hotel-reserve-"};
  write_folder(dir.path(), base_folder());
  ASSERT_EQ(run_in(dir.path(), {"check-in", "3"}).status, 0);
  const auto rooms = run_in(dir.path(), {"report", "rooms", "--csv"});
  EXPECT_EQ(rooms.status, 0) << rooms.err;
  // Two nights at 100 make the 200 after the nights. The date that follows is the day of arrival,
  // which is in no field of information.txt and has to come from the journal's check-in line.
  EXPECT_NE(rooms.out.find("103,Cy,Dee,Nice,777,S,100,2,200," + day_from_today(0)), std::string::npos)
      << rooms.out;
  // Arrival and due-out day stand side by side: 2 nights from today end on today + 2.
  EXPECT_NE(rooms.out.find(',' + day_from_today(0) + ',' + day_from_today(2)), std::string::npos)
      << rooms.out;
  const auto bill = run_in(dir.path(), {"bill", "103"});
  EXPECT_EQ(bill.status, 0) << bill.err;
  // The 200 for the room with 15 % and 5 % on top, 30 and 10, the same sums as for a room booked
  // in the ordinary way.
  EXPECT_NE(bill.out.find("Total : 240.00"), std::string::npos) << bill.out;
}

TEST(ReservationAfter, TheDayReportListsTheDaysReservationsAndTakesTheFees) {
  const support::scoped_temp_dir dir{"hotel-reserve-"};
  write_folder(dir.path(), base_folder());
  // Four changes of four kinds, each on a reservation of its own, so that none stands in another's
  // way. The new one becomes number 8 and the fee takes receipt 1, numbers the rows below look
  // for. Each has to succeed, or the report would lack its row for a reason that has nothing to do
  // with the report.
  ASSERT_EQ(run_in(dir.path(), reserve_args("--room", "150", 1, "2")).status, 0);
  ASSERT_EQ(run_in(dir.path(), {"check-in", "3"}).status, 0);
  ASSERT_EQ(run_in(dir.path(), {"cancel", "reservation", "1", "--reason", "ill"}).status, 0);
  ASSERT_EQ(run_in(dir.path(), {"no-show", "2", "--reason", "never came", "--fee", "50"}).status, 0);
  const auto day = run_in(dir.path(), {"report", "day", "--csv"});
  EXPECT_EQ(day.status, 0) << day.err;
  const std::string& out = day.out;
  // Each pattern begins with a comma, so it starts at a field's edge and leaves out the fields
  // before it, which hold what the test cannot know beforehand, such as the time. Empty fields are
  // part of the pattern: a value that slipped into the wrong column would fail it.
  EXPECT_NE(out.find(",reserve,8,150," + day_from_today(1) + ",2,,,Jo Kim,150,"), std::string::npos) << out;
  EXPECT_NE(out.find(",check-in,3,103," + day_from_today(0) + ",2,,,Cy Dee,100,"), std::string::npos) << out;
  // A cancellation's row has the reservation's number and then only empty fields: its journal line
  // holds no room, date or guest to show.
  EXPECT_NE(out.find(",cancel,1,,,,,,,,"), std::string::npos) << out;
  EXPECT_NE(out.find(",no-show-fee,2,,,,50,1,,,"), std::string::npos) << out;
  // The line end belongs to the pattern, so that 50 is not found inside 500 or 50.5. The CSV lines
  // end in a carriage return and a newline.
  EXPECT_NE(out.find("no-show fees,50\r\n"), std::string::npos) << out;
  // The fee is all the money of the day: reserving, checking in and cancelling take none, so the
  // total is the same 50.
  EXPECT_NE(out.find("total,50\r\n"), std::string::npos) << out;
  // The day before took none of it.
  const auto yesterday = run_in(dir.path(), {"report", "day", day_from_today(-1), "--csv"});
  // The fee counts on the day it was taken, not on the day the guest was due, although reservation
  // 2 was due on exactly this earlier day.
  EXPECT_NE(yesterday.out.find("no-show fees,0\r\n"), std::string::npos) << yesterday.out;
  // The fee's receipt prints, and the receipts report lists it.
  const auto receipt = run_in(dir.path(), {"receipt", "1"});
  EXPECT_EQ(receipt.status, 0) << receipt.err;
  EXPECT_NE(receipt.out.find("Receipt No. 1 for the no-show of reservation 2"), std::string::npos)
      << receipt.out;
  EXPECT_NE(receipt.out.find("Total : 50.00"), std::string::npos) << receipt.out;
  const auto receipts = run_in(dir.path(), {"report", "receipts", "--csv"});
  // The line end in front makes 1 the first field of a row, where a bare "1," could match inside
  // almost any number.
  EXPECT_NE(receipts.out.find("\r\n1,"), std::string::npos) << receipts.out;
  // The fee stands alone: 50 at the start, nothing in the columns between, and the same 50 as the
  // total, with no percentages added as a bill for a room has.
  EXPECT_NE(receipts.out.find(",50,0,0,0,0,50,false"), std::string::npos) << receipts.out;
  // A fee is no bill a credit note undoes.
  const auto refund = run_in(dir.path(), {"refund", "1", "--reason", "x"});
  EXPECT_EQ(refund.status, 1);
  // Written out in full because this refusal does not end in "nothing was changed", so refused()
  // does not fit.
  EXPECT_EQ(refund.err, "hotel: receipt 1 is a no-show's fee, which is not refunded\n");
}

TEST(ReservationAfter, NumbersRunOnWithoutAGapAndABackupHoldsThem) {
  const support::scoped_temp_dir dir{"hotel-reserve-"};
  write_folder(dir.path(), base_folder());
  for (const int room : {150, 151, 152}) {
    // The rooms run with the numbers expected: 150 - 142 is 8, 151 gives 9 and 152 gives 10. A
    // room outside 150 to 152 in this list would break that sum.
    const auto made = run_in(dir.path(), reserve_args("--room", std::to_string(room), 1, "1"));
    EXPECT_EQ(made.status, 0) << made.err;
    EXPECT_TRUE(made.out.starts_with("Reservation " + std::to_string(room - 142) + ": room ")) << made.out;
  }
  // Room 150 is already held on that night by reservation 8, so this one is refused. It must not
  // use up a number: the next one made has to be 11, not 12.
  const auto refused_one = run_in(dir.path(), reserve_args("--room", "150", 1, "1"));
  EXPECT_EQ(refused_one.status, 1);
  // 14 is the length of "Reservation 11"; comparing just that much leaves the rest of the message
  // to the cases above.
  ASSERT_EQ(run_in(dir.path(), reserve_args("--room", "153", 1, "1")).out.substr(0, 14), "Reservation 11");
  const fs::path into = dir.path() / "backups";
  fs::create_directory(into);
  const auto backup = run_in(dir.path(), {"backup", into.string()});
  ASSERT_EQ(backup.status, 0) << backup.err;
  // The backup prints the path of the copy it made and a newline, which is cut off to get a usable
  // path. The status is asserted first, as the output is only a path when the backup succeeded.
  const fs::path copy = backup.out.substr(0, backup.out.size() - 1);
  EXPECT_EQ(support::read_file(copy / "reservations.txt"),
            support::read_file(dir.path() / "reservations.txt"));
  // The check runs inside the copy, so it reads the copy's own journal.txt against its own data
  // files: the backup has to hold a set that agrees, not just a reservations.txt of the right
  // text.
  EXPECT_EQ(run_in(copy, {"check"}).status, 0);
}

// ---- the check -----------------------------------------------------------------

struct finding_case {
  const char* name;
  std::string reservations;  ///< reservations.txt as edited by hand
  std::string finding;       ///< a line of the check's output
};

class ReservationFinding : public ::testing::TestWithParam<finding_case> {};

// Only reservations.txt is replaced; the journal and the other files stay as base_folder() made
// them. Whatever the check finds therefore comes from the edit in the row.
TEST_P(ReservationFinding, TheCheckNamesTheHandEdit) {
  const finding_case& c = GetParam();
  const support::scoped_temp_dir dir{"hotel-reserve-"};
  folder files = base_folder();
  files["reservations.txt"] = c.reservations;
  write_folder(dir.path(), files);
  const auto check = run_in(dir.path(), {"check"});
  EXPECT_EQ(check.status, 1) << check.out;
  // One edit can break several rules at once, so the output is searched for the row's line and
  // others are allowed. A reservation 9 on a night already taken, for instance, is also one the
  // journal never made. The newline makes sure the finding ends where the row says it does.
  EXPECT_NE(check.out.find(c.finding + '\n'), std::string::npos) << check.out;
}

INSTANTIATE_TEST_SUITE_P(
    Check, ReservationFinding,
    ::testing::Values(
        finding_case{"ANightsCountChanged",
                     without(reservations, "1 101 Anna Berg Oslo 555 S 150 " + day_from_today(5) + " 3") +
                         "1 101 Anna Berg Oslo 555 S 150 " + day_from_today(5) + " 4\n",
                     "reservations.txt line 6: reservation 1 is not as journal.txt line 2 has it"},
        finding_case{"OneRemoved",
                     without(reservations, "3 103 Cy Dee Nice 777 S 100 " + day_from_today(0) + " 2"),
                     "journal.txt line 4: reservation 3 is not in reservations.txt"},
        finding_case{"OneTheJournalNeverMade",
                     reservations + "9 160 Ul Vo Ulm 1 S 5 " + day_from_today(30) + " 1\n",
                     "reservations.txt line 7: reservation 9 is in no line of journal.txt"},
        finding_case{"OneTheJournalEnded",
                     reservations + "7 105 Gu Hay Kiel 222 S 70 " + day_from_today(9) + " 1\n",
                     "reservations.txt line 7: reservation 7 is not in the books (journal.txt line 9 last "
                     "names it)"},
        finding_case{"TwoOnOneNight", reservations + "9 101 Ul Vo Ulm 1 S 5 " + day_from_today(7) + " 2\n",
                     "reservations.txt line 7: reservation 9 holds room 101 on the night of " +
                         day_from_today(7) + ", as reservation 1 (line 1) does"},
        finding_case{"OneOnAStaysNight", reservations + "9 100 Ul Vo Ulm 1 S 5 " + day_from_today(2) + " 1\n",
                     "reservations.txt line 7: reservation 9 holds room 100 on the night of " +
                         day_from_today(2) + ", as the stay of information.txt line 1 does"},
        finding_case{"OutsideItsTypesRange",
                     reservations + "9 250 Ul Vo Ulm 1 S 5 " + day_from_today(2) + " 1\n",
                     "reservations.txt line 7: reservation 9: room 250 is not a room of type S (100-199)"},
        finding_case{"ANumberGivenTwice",
                     reservations + "1 160 Ul Vo Ulm 1 S 5 " + day_from_today(20) + " 1\n",
                     "reservations.txt line 7: reservation 1 is given twice (first on line 1)"}),
    [](const ::testing::TestParamInfo<finding_case>& kept) { return std::string(kept.param.name); });

TEST(ReservationCheck, TheJournalGivingANumberTwiceIsAFinding) {
  const support::scoped_temp_dir dir{"hotel-reserve-"};
  folder files = base_folder();
  files["journal.txt"] += day_from_today(0) + "T10:00:00+00:00 ann pts/1 reserve 3 160 Ul Vo Ulm 1 S 5 " +
                          day_from_today(20) + " 1\n";
  files["reservations.txt"] += "3 160 Ul Vo Ulm 1 S 5 " + day_from_today(20) + " 1\n";
  write_folder(dir.path(), files);
  const auto check = run_in(dir.path(), {"check"});
  EXPECT_EQ(check.status, 1);
  EXPECT_NE(check.out.find("journal.txt line 11: reservation number 3 is given twice (first on line 4)\n"),
            std::string::npos)
      << check.out;
}

// ---- several terminals ------------------------------------------------------------

// Two clerks reserve room 150 for nights that share one, at the same moment,
// in two processes: the folder lock lets one through, and the other is told
// which reservation took the room.
TEST(ReservationTerminals, OfTwoAtOnceOneTakesTheRoomAndTheOtherIsToldWhich) {
  // Which process comes first is left to the system, so the race is run five times to give either
  // order a chance. Every round has a new folder: in a used one room 150 would already be taken
  // and both would be refused.
  for (int round = 0; round < 5; ++round) {
    const support::scoped_temp_dir dir{"hotel-reserve-"};
    write_folder(dir.path(), base_folder());
    // Both are declared before the threads, which fill them by reference, one each. Nothing reads
    // them until both joins have returned, so no lock is needed here.
    support::run_result first;
    support::run_result second;
    // These nights are today + 1 to + 3 and those of the other + 3 and + 4. The one they share, +
    // 3, is enough for a refusal whichever comes first.
    std::thread a([&] { first = run_in(dir.path(), reserve_args("--room", "150", 1, "3")); });
    std::thread b([&] { second = run_in(dir.path(), reserve_args("--room", "150", 3, "2")); });
    a.join();
    b.join();
    // Each comparison counts as 0 or 1, so the sum is 1 when exactly one succeeded. 2 would mean
    // the room was given twice, 0 that neither got it.
    ASSERT_EQ((first.status == 0) + (second.status == 0), 1) << first.err << second.err;
    // Winner and loser are told apart by status alone. The expectations hold either way round, as
    // both ask for the same room in the same guest's name and the winner gets number 8.
    const support::run_result& won = first.status == 0 ? first : second;
    const support::run_result& lost = first.status == 0 ? second : first;
    EXPECT_EQ(lost.status, 1);
    EXPECT_TRUE(won.out.starts_with("Reservation 8: room 150")) << won.out;
    // Reservation 8 does not exist in the starting folder. The loser can name it only if it read
    // the files after the winner had written them, which shows that it waited and did not decide
    // on an old reading.
    EXPECT_NE(lost.err.find("by reservation 8 (Jo Kim); nothing was changed"), std::string::npos) << lost.err;
    // Two processes writing the same two files must also leave them in agreement: one reservation
    // 8 in the journal and the same one in reservations.txt.
    EXPECT_EQ(run_in(dir.path(), {"check"}).status, 0);
  }
}

}  // namespace
