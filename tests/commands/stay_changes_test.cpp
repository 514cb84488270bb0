// hotel change stay and hotel change guest through the built program: each
// done, refused and given a bad command line over one folder whose files and
// journal agree; for each, information.txt, the journal's new line read
// back by its start, a report that sees the change, and `hotel check` still
// clean.

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "command_run.h"
#include "files.h"
#include "journal_text.h"
#include "scoped_temp_dir.h"

namespace {

using support::run_in;
namespace fs = std::filesystem;

constexpr std::string_view origin = "2026-12-24T10:00:00+01:00 ann pts/1 ";
const std::string guests_before = "101 Anna Berg Oslo 555 S 150 3\n205 Bo Kay Rome 666 D 200 2\n";

/// Rooms 101 (3 days) and 205 (2 days) booked on 2026-12-24, and room 205
/// booked and paid before the stay that holds it now.
void write_folder(const fs::path& dir) {
  std::string journal;
  for (const std::string_view line : {
           "booking 205 Cy Dee Nice 777 D 100 1",
           "checkout 1 1 205 Cy Dee Nice 777 D 100 1 100 0 15 5 120",
           "booking 101 Anna Berg Oslo 555 S 150 3",
           "booking 205 Bo Kay Rome 666 D 200 2",
       }) {
    journal += std::string(origin) + std::string(line) + '\n';
  }
  support::write_file(dir / "information.txt", guests_before);
  support::write_file(dir / "journal.txt", journal);
}

/// The journal's lines past `before`, each from its kind on: the time, user
/// The journal's lines past `before`, each without its time, user and terminal,
/// as they read without the chain: its hash items and a `chain` line the change began with.
std::vector<std::string> new_lines(const std::string& whole, std::size_t before) {
  return support::lines_after(support::without_chain(std::string_view(whole).substr(before)), 0);
}

std::string bad_line(std::string_view what) {
  return "hotel: " + std::string(what) + "\nTry 'hotel --help'.\n";
}

struct change_case {
  const char* name;
  std::vector<std::string> args;
  int status;
  std::string out;
  std::string err;
  std::string guests;               ///< information.txt after
  std::string journal_start;        ///< how the new line starts; empty for none
  std::vector<std::string> report;  ///< a report to run afterwards, empty for none
  std::string report_holds;         ///< a line of that report
};

class StayChange : public ::testing::TestWithParam<change_case> {};

TEST_P(StayChange, ChangesTheRoomsRecordAsItSaysAndTheBooksAgree) {
  const change_case& c = GetParam();
  const support::scoped_temp_dir dir{"hotel-stay-"};
  write_folder(dir.path());
  const std::string journal_before = support::read_file(dir.path() / "journal.txt");

  const auto run = run_in(dir.path(), c.args);
  EXPECT_EQ(run.status, c.status) << run.out << run.err;
  EXPECT_EQ(run.out, c.out);
  EXPECT_EQ(run.err, c.err);
  EXPECT_EQ(support::read_file(dir.path() / "information.txt"), c.guests);

  const std::string journal = support::read_file(dir.path() / "journal.txt");
  const std::vector<std::string> added = new_lines(journal, journal_before.size());
  if (c.journal_start.empty()) {
    EXPECT_EQ(journal, journal_before);
    EXPECT_FALSE(fs::exists(dir.path() / "journal.pending"));
  } else {
    ASSERT_EQ(added.size(), 1U) << journal;
    EXPECT_TRUE(added.front().starts_with(c.journal_start)) << added.front();
  }
  if (!c.report.empty()) {
    const auto report = run_in(dir.path(), c.report);
    EXPECT_EQ(report.status, 0) << report.err;
    EXPECT_NE(report.out.find(c.report_holds + '\n'), std::string::npos) << report.out;
  }
  const auto check = run_in(dir.path(), {"check"});
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_EQ(check.out, "Every data file is whole and agrees with journal.txt.\n");
}

INSTANTIATE_TEST_SUITE_P(
    Commands, StayChange,
    ::testing::Values(
        // ---- change stay ----
        change_case{"StayShortenedToOneDayIsBilledOneDay",
                    {"change", "stay", "101", "--days", "1", "--reason", "left early"},
                    0,
                    "Room 101 (Anna Berg) stays 1 day instead of 3: due out 2026-12-25.\n",
                    "",
                    "205 Bo Kay Rome 666 D 200 2\n101 Anna Berg Oslo 555 S 150 1\n",
                    "change stay 101 Anna Berg Oslo 555 S 150 3 1 left_early",
                    {"bill", "101", "--csv"},
                    "101,Anna,Berg,S,150,1,150\r"},
        change_case{"StayLengthenedIsDueOutLater",
                    {"change", "stay", "205", "--days", "4", "--reason", "stays on"},
                    0,
                    "Room 205 (Bo Kay) stays 4 days instead of 2: due out 2026-12-28.\n",
                    "",
                    "101 Anna Berg Oslo 555 S 150 3\n205 Bo Kay Rome 666 D 200 4\n",
                    "change stay 205 Bo Kay Rome 666 D 200 2 4 stays_on",
                    {"report", "departures", "2026-12-28", "--csv"},
                    "205,Bo,Kay,D,4,800,2026-12-24,2026-12-28\r"},
        change_case{"StayChangeInTheJournalReport",
                    {"change", "stay", "205", "--days", "3", "--reason", "one more night"},
                    0,
                    "Room 205 (Bo Kay) stays 3 days instead of 2: due out 2026-12-27.\n",
                    "",
                    "101 Anna Berg Oslo 555 S 150 3\n205 Bo Kay Rome 666 D 200 3\n",
                    "change stay 205 ",
                    {"report", "journal", "--room", "205", "--csv"},
                    ",change,,205,200,stay Bo Kay 2 days to 3: one more night\r"},
        change_case{"StayOfNoDays",
                    {"change", "stay", "101", "--days", "0", "--reason", "x"},
                    1,
                    "",
                    "hotel: a stay is at least 1 day; nothing was changed\n",
                    guests_before,
                    "",
                    {},
                    ""},
        change_case{"StayOfTheDaysItHas",
                    {"change", "stay", "101", "--days", "3", "--reason", "x"},
                    1,
                    "",
                    "hotel: room 101's stay is 3 days already\n",
                    guests_before,
                    "",
                    {},
                    ""},
        change_case{"StayOfARoomNotBooked",
                    {"change", "stay", "102", "--days", "2", "--reason", "x"},
                    1,
                    "",
                    "hotel: room 102 is not booked; nothing was changed\n",
                    guests_before,
                    "",
                    {},
                    ""},
        change_case{"StayDaysNotANumber",
                    {"change", "stay", "101", "--days", "2.5", "--reason", "x"},
                    2,
                    "",
                    bad_line("--days takes a whole number of days, not '2.5'"),
                    guests_before,
                    "",
                    {},
                    ""},
        change_case{"StayWithoutDays",
                    {"change", "stay", "101", "--reason", "x"},
                    2,
                    "",
                    bad_line("change stay needs --days D"),
                    guests_before,
                    "",
                    {},
                    ""},
        change_case{"StayWithABlankReason",
                    {"change", "stay", "101", "--days", "2", "--reason", " "},
                    2,
                    "",
                    bad_line("--reason needs the words that say why"),
                    guests_before,
                    "",
                    {},
                    ""},
        // ---- change guest ----
        change_case{
            "GuestNameAndCityPutRight",
            {"change", "guest", "205", "--first", "Bob", "--city", "Milan", "--reason", "typed wrong"},
            0,
            "Room 205 is now Bob Kay of Milan, telephone 666 (was Bo Kay of Rome, telephone 666).\n",
            "",
            "101 Anna Berg Oslo 555 S 150 3\n205 Bob Kay Milan 666 D 200 2\n",
            "change guest 205 Bo Kay Rome 666 D 200 2 Bob Kay Milan 666 typed_wrong",
            {"find", "milan", "--csv"},
            "205,Bob,Kay,Milan,666,D,2,400,2026-12-24T10:00:00+01:00\r"},
        change_case{
            "GuestTelephoneInTheJournalReport",
            {"change", "guest", "101", "--phone", "556", "--reason", "new phone"},
            0,
            "Room 101 is now Anna Berg of Oslo, telephone 556 (was Anna Berg of Oslo, telephone 555).\n",
            "",
            "205 Bo Kay Rome 666 D 200 2\n101 Anna Berg Oslo 556 S 150 3\n",
            "change guest 101 ",
            {"report", "journal", "--room", "101", "--csv"},
            ",change,,101,,guest 555 to 556: new phone\r"},
        change_case{"GuestWordsStoredAlready",
                    {"change", "guest", "205", "--first", "Bo", "--reason", "x"},
                    1,
                    "",
                    "hotel: room 205's guest has these words already\n",
                    guests_before,
                    "",
                    {},
                    ""},
        change_case{"GuestNameWithABlank",
                    {"change", "guest", "205", "--family", "Van Kay", "--reason", "x"},
                    2,
                    "",
                    bad_line("--family takes one word, not 'Van Kay'"),
                    guests_before,
                    "",
                    {},
                    ""},
        change_case{"GuestWithNothingToChange",
                    {"change", "guest", "205", "--reason", "x"},
                    2,
                    "",
                    bad_line("change guest needs --first, --family, --city or --phone"),
                    guests_before,
                    "",
                    {},
                    ""},
        change_case{"GuestOfARoomNotANumber",
                    {"change", "guest", "2o5", "--city", "Milan", "--reason", "x"},
                    2,
                    "",
                    bad_line("change guest takes a room number, not '2o5'"),
                    guests_before,
                    "",
                    {},
                    ""}),
    [](const auto& test) { return std::string(test.param.name); });

// The day's corrections name each change by its room and what it changed,
// with no amount: a stay's charge is taken at its checkout.
TEST(StayChangeReported, InTheDayReportsCorrections) {
  const support::scoped_temp_dir dir{"hotel-stay-"};
  write_folder(dir.path());
  ASSERT_EQ(run_in(dir.path(), {"change", "stay", "205", "--days", "3", "--reason", "one more"}).status, 0);
  ASSERT_EQ(
      run_in(dir.path(), {"change", "guest", "101", "--first", "Ana", "--phone", "556", "--reason", "typo"})
          .status,
      0);
  const auto day = run_in(dir.path(), {"report", "day", "--csv"});
  EXPECT_EQ(day.status, 0) << day.err;
  EXPECT_NE(day.out.find(",change,room 205 2 to 3 days,,"), std::string::npos) << day.out;
  EXPECT_NE(day.out.find(",change,\"room 101 first, tel\",,"), std::string::npos) << day.out;
}

// A stay that began at a check-in is followed from it as from a booking: its
// arrival is the check-in's day, and its new days run from there.
TEST(StayChangeReported, OfACheckedInStayRunsFromTheCheckIn) {
  const support::scoped_temp_dir dir{"hotel-stay-"};
  // The local day `offset` days from today, as the program names its days.
  const auto day = [](int offset) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    static_cast<void>(localtime_r(&now, &local));
    namespace chrono = std::chrono;
    const chrono::sys_days today = chrono::year{local.tm_year + 1900} /
                                   chrono::month{static_cast<unsigned>(local.tm_mon + 1)} /
                                   chrono::day{static_cast<unsigned>(local.tm_mday)};
    const chrono::year_month_day d{today + chrono::days{offset}};
    std::array<char, 16> text{};
    static_cast<void>(std::snprintf(text.data(), text.size(), "%04d-%02u-%02u", static_cast<int>(d.year()),
                                    static_cast<unsigned>(d.month()), static_cast<unsigned>(d.day())));
    return std::string(text.data());
  };
  ASSERT_EQ(
      run_in(dir.path(), {"reserve", "--room", "150", "--arrive", day(0), "--nights", "1", "--first", "Ivo",
                          "--family", "Kraus", "--city", "Split", "--phone", "999", "--charge", "90"})
          .status,
      0);
  ASSERT_EQ(run_in(dir.path(), {"check-in", "1"}).status, 0);
  const auto changed = run_in(dir.path(), {"change", "stay", "150", "--days", "3", "--reason", "stays on"});
  EXPECT_EQ(changed.status, 0) << changed.err;
  EXPECT_EQ(changed.out, "Room 150 (Ivo Kraus) stays 3 days instead of 1: due out " + day(3) + ".\n");
  const auto due = run_in(dir.path(), {"report", "departures", day(3), "--csv"});
  EXPECT_NE(due.out.find("150,Ivo,Kraus,S,3,270," + day(0) + ',' + day(3) + "\r\n"), std::string::npos)
      << due.out;
  EXPECT_EQ(run_in(dir.path(), {"check"}).status, 0);
}

// A room that information.txt holds twice (a hand edit) cannot say which
// record a change means: refused, and both records stay as they are.
TEST(StayChangeRefused, ForARoomHeldTwice) {
  const support::scoped_temp_dir dir{"hotel-stay-"};
  const std::string twice = "101 Anna Berg Oslo 555 S 150 3\n101 Ann Lee Rome 9 S 90 1\n";
  support::write_file(dir.path() / "information.txt", twice);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"change", "stay", "101", "--days", "2", "--reason", "x"},
        std::vector<std::string>{"change", "guest", "101", "--city", "Bergen", "--reason", "x"}}) {
    const auto run = run_in(dir.path(), args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(
        run.err,
        "hotel: room 101 has 2 records in information.txt; hotel check names them; nothing was changed\n");
    EXPECT_EQ(support::read_file(dir.path() / "information.txt"), twice);
  }
}

// A lengthening may run up to a reservation of the room, not into it: the
// stay of room 101, from 2026-12-24 for 3 days, meets one arriving on
// 2026-12-28 at 4 days and runs into it at 5.
TEST(StayChangeRefused, ALengtheningIntoAReservationNamesIt) {
  const support::scoped_temp_dir dir{"hotel-stay-"};
  write_folder(dir.path());
  const std::string reserved = "4 101 Ivo Kraus Split 999 S 90 2026-12-28 2\n";
  support::write_file(dir.path() / "reservations.txt", reserved);

  const auto into = run_in(dir.path(), {"change", "stay", "101", "--days", "5", "--reason", "stays on"});
  EXPECT_EQ(into.status, 1);
  EXPECT_EQ(
      into.err,
      "hotel: room 101 is reserved from 2026-12-28 by reservation 4 (Ivo Kraus); nothing was changed\n");
  EXPECT_EQ(support::read_file(dir.path() / "information.txt"), guests_before);

  const auto up_to = run_in(dir.path(), {"change", "stay", "101", "--days", "4", "--reason", "stays on"});
  EXPECT_EQ(up_to.status, 0) << up_to.err;
  EXPECT_EQ(up_to.out, "Room 101 (Anna Berg) stays 4 days instead of 3: due out 2026-12-28.\n");
  EXPECT_EQ(support::read_file(dir.path() / "reservations.txt"), reserved);
}

// Without the booking's line the arrival is not known: a lengthening is then
// held against every night from today on, and a reservation of the room
// anywhere in them refuses it.
TEST(StayChangeRefused, ALengtheningWithoutItsArrivalCountsFromToday) {
  const support::scoped_temp_dir dir{"hotel-stay-"};
  support::write_file(dir.path() / "information.txt", guests_before);
  support::write_file(dir.path() / "reservations.txt", "4 101 Ivo Kraus Split 999 S 90 2099-01-01 2\n");
  const auto far = run_in(dir.path(), {"change", "stay", "101", "--days", "2147483647", "--reason", "x"});
  EXPECT_EQ(far.status, 1);
  EXPECT_EQ(
      far.err,
      "hotel: room 101 is reserved from 2099-01-01 by reservation 4 (Ivo Kraus); nothing was changed\n");
  const auto near = run_in(dir.path(), {"change", "stay", "101", "--days", "4", "--reason", "x"});
  EXPECT_EQ(near.status, 0) << near.err;
}

}  // namespace
