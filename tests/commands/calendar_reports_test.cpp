// The calendar's reports through the built program: the reservations and the
// arrivals, the free rooms by night, the grid of rooms by nights and the
// occupancy, over one small folder whose stays end in each way a stay ends.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "command_run.h"
#include "files.h"
#include "scoped_temp_dir.h"

namespace {

using nlohmann::json;
using support::run_in;
using support::write_file;

// Room 400's record was stored before the journal began: it arrived, as far
// as the books know, on the day of its opening line. 101 leaves a night
// early; 102 arrives and leaves on one day; 201's checkout is voided, so it
// stands; 202 is cancelled.
constexpr std::string_view journal =
    "2027-02-27T08:00:00+01:00 ann pts/1 opening information.txt 400 Eve Ray Ulm 4 T 90 5\n"
    "2027-03-01T09:00:00+01:00 ann pts/1 booking 101 Ann Lee Rome 555 S 100 3\n"
    "2027-03-02T10:00:00+01:00 ann pts/1 checkout 1 1 101 Ann Lee Rome 555 S 100 3 300 0 45 15 360\n"
    "2027-03-02T12:00:00+01:00 ann pts/1 booking 102 Bo Kay Oslo 666 S 80 2\n"
    "2027-03-02T18:00:00+01:00 ann pts/1 checkout 2 1 102 Bo Kay Oslo 666 S 80 2 160 0 24 8 192\n"
    "2027-03-03T09:00:00+01:00 bob pts/2 booking 201 Cy Dee Nice 777 D 200 4\n"
    "2027-03-03T10:00:00+01:00 bob pts/2 checkout 3 1 201 Cy Dee Nice 777 D 200 4 800 80 120 40 880\n"
    "2027-03-03T10:00:01+01:00 bob pts/2 void 3\n"
    "2027-03-04T09:00:00+01:00 bob pts/2 booking 202 Di Eve Bonn 1 D 150 2\n"
    "2027-03-04T09:30:00+01:00 bob pts/2 cancel room 202 Di Eve Bonn 1 D 150 2 wrong_room\n";
// The rooms still held, in the form of information.txt: only 400 and 201. 101 and 102 have checked
// out and 202 was cancelled, so the journal alone knows them. Each record here repeats its journal
// line's text word for word; a test that changes one of the two files for a guest has to change
// the other to match.
constexpr std::string_view guests =
    "400 Eve Ray Ulm 4 T 90 5\n"
    "201 Cy Dee Nice 777 D 200 4\n";
// 2 overlaps 201's stay on the night of 03-06, which the stay keeps.
constexpr std::string_view reservations =
    "1 103 Gus Hill Kiel 2 S 90 2027-03-05 2\n"
    "2 201 Hal Ibe Graz 3 D 100 2027-03-06 2\n"
    "3 104 Ida Jon Linz 4 S 50 2027-02-20 1\n"
    "4 450 Jo Kim Metz 5 T 70 2027-03-08 1\n";

// The window most tests look at begins here. 400's stay begins before it and 450's reservation
// falls on its last night, so both edges are tried.
constexpr std::string_view from = "2027-03-01";
// Has to agree with the "8" passed to --nights and with the length of the state lists below, which
// are indexed by night up to this count.
constexpr int nights = 8;

// GoogleTest builds a new fixture for each test, so a test can rewrite a data file before its run
// without touching the others. Each test passes its own dates where the result depends on them,
// since a report without them may start from today.
class CalendarReports : public ::testing::Test {
 protected:
  // The folder member is declared last but is still built before this body runs, so the files have
  // somewhere to go. Only these three files are written: the calendar reports have to work without
  // accounts, prices or shipping.
  CalendarReports() {
    write_file(dir / "journal.txt", journal);
    write_file(dir / "information.txt", guests);
    write_file(dir / "reservations.txt", reservations);
  }
  // Checks nothing itself, so tests that expect a failure, a warning or plain text call it
  // directly and judge the status and both streams themselves.
  support::run_result run(const std::vector<std::string>& args) { return run_in(dir.path(), args); }
  // For runs that must succeed with nothing on the error stream. The list is taken by value
  // because --json is added to it. The checks are EXPECT, as ASSERT needs a function returning
  // void; if the output is not JSON, the parse throws and GoogleTest fails the test.
  json json_of(std::vector<std::string> args) {
    args.emplace_back("--json");
    const auto result = run(args);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    return json::parse(result.out);
  }
  support::scoped_temp_dir dir{"hotel-calendar-"};
};

// Counts from zero: 0 gives 2027-03-01 and 7 gives 2027-03-08. The day is one digit after a fixed
// 0, so it holds for n from 0 to 8 only; 9 would give 2027-03-010.
std::string night_of(int n) {
  return "2027-03-0" + std::to_string(n + 1);  // the fixture's nights, 03-01 to 03-08
}

/// The calendar's marks: for each night, each room's state.
std::map<std::string, std::map<int, std::string>> marks_of(const json& calendar) {
  std::map<std::string, std::map<int, std::string>> marks;
  // The report is a flat list with a row for each room on each night. Keying it by night and then
  // room lets tests look up a cell with at(), which throws, and so fails the test, when the report
  // left that cell out.
  for (const json& row : calendar.at("calendar")) {
    marks[row.at("night").get<std::string>()][row.at("room").get<int>()] = row.at("state").get<std::string>();
  }
  return marks;
}

// A stay holds the nights from its arrival up to, but not including, its due out or its checkout
// day. 400 arrived on 02-27 for 5 days, so it is due out on 03-04 and holds three nights of the
// window.
TEST_F(CalendarReports, EachStayHoldsTheNightsItWasInTheRoom) {
  const auto marks = marks_of(json_of({"report", "calendar", "--from", std::string(from), "--nights", "8"}));
  struct mark_case {
    int room;
    std::vector<std::string> states;  // 03-01 to 03-08
    const char* why;
  };
  const std::string f = "free";
  const std::string o = "occupied";
  const std::string r = "reserved";
  // The row for 201 tries two rules at once. Its stay holds 03-03 to 03-06, and reservation 2 asks
  // for 03-06 and 03-07: the shared night shows as occupied, and only 03-07 as reserved.
  for (const auto& [room, states, why] : std::vector<mark_case>{
           {101, {o, f, f, f, f, f, f, f}, "checked out on 03-02: free that night, not to its due out"},
           {102, {f, f, f, f, f, f, f, f}, "arrived and checked out on 03-02: no night"},
           {400, {o, o, o, f, f, f, f, f}, "from its opening line's day, 02-27, for 5 days"},
           {201, {f, f, o, o, o, o, r, f}, "its checkout voided; its due out 03-07 free of it"},
           {202, {f, f, f, f, f, f, f, f}, "cancelled: never a stay"},
           {103, {f, f, f, f, r, r, f, f}, "reserved for its 2 nights, free the night after"},
           {104, {f, f, f, f, f, f, f, f}, "a reservation whose night has passed"},
           {450, {f, f, f, f, f, f, f, r}, "reserved on the window's last night"},
       }) {
    for (int n = 0; n < nights; ++n) {
      EXPECT_EQ(marks.at(night_of(n)).at(room), states[static_cast<std::size_t>(n)])
          << "room " << room << " on " << night_of(n) << ": " << why;
    }
  }
}

// Only stays count as sold. The reserved nights from 03-05 on add neither rooms nor revenue, which
// is why the last two days are empty although 201 and 450 are reserved then.
TEST_F(CalendarReports, OccupancyCountsTheNightsSoldAndTheirCharges) {
  const json doc = json_of({"report", "occupancy", "--from", "2027-03-01", "--to", "2027-03-08"});
  struct day_case {
    int sold;
    double revenue;
  };
  // Each night adds the daily charge of the rooms occupied on it: 03-01 is 101 at 100 and 400 at
  // 90, 03-03 is 400 at 90 and 201 at 200, and the next three nights are 201 alone.
  const std::vector<day_case> days{{2, 190}, {1, 90}, {2, 290}, {1, 200}, {1, 200}, {1, 200}, {0, 0}, {0, 0}};
  // Stops the test here on a wrong count, since the loop below indexes both lists by the same
  // position.
  ASSERT_EQ(doc.at("days").size(), days.size());
  for (std::size_t at = 0; at < days.size(); ++at) {
    const json& day = doc.at("days").at(at);
    EXPECT_EQ(day.at("date"), night_of(static_cast<int>(at)));
    // The 400 rooms are 100 to 199 single, 200 to 399 double and 400 to 499 triple, and they are
    // available on each night whether held or not.
    EXPECT_EQ(day.at("rooms_available"), 400) << at;
    EXPECT_EQ(day.at("room_nights_sold"), days[at].sold) << at;
    EXPECT_DOUBLE_EQ(day.at("room_revenue").get<double>(), days[at].revenue) << at;
  }
  // 03-01: 190 over 2 rooms sold and over 400 available; a day with none sold has no ADR.
  EXPECT_EQ(doc.at("days").at(0).at("occupancy_percent"), 0.5);
  EXPECT_EQ(doc.at("days").at(0).at("adr"), 95.0);
  EXPECT_EQ(doc.at("days").at(0).at("revpar"), 0.48);  // 0.475, half a cent up
  // The average is over rooms sold, so with none sold it is null rather than 0. Revenue per
  // available room divides by 400 and stays a plain 0.
  EXPECT_TRUE(doc.at("days").at(6).at("adr").is_null());
  EXPECT_EQ(doc.at("days").at(6).at("revpar"), 0.0);
  // The whole range: 8 sold of 3200 available, 1170 of revenue.
  EXPECT_EQ(doc.at("range").at(0), json::parse(R"({"from":"2027-03-01","to":"2027-03-08",
      "room_nights_available":3200,"room_nights_sold":8,"occupancy_percent":0.25,"room_revenue":1170.0,
      "adr":146.25,"revpar":0.37,"nights":8})"));
}

// The three reports count one set of room nights: the occupancy of a day is
// the rooms the calendar marks occupied on it, and the free rooms of a type
// are its rooms less those the calendar marks held.
TEST_F(CalendarReports, TheCalendarAvailabilityAndOccupancyAgree) {
  const auto marks = marks_of(json_of({"report", "calendar", "--from", std::string(from), "--nights", "8"}));
  const json free = json_of({"report", "availability", "--from", std::string(from), "--nights", "8"});
  const json occupancy = json_of({"report", "occupancy", "--from", "2027-03-01", "--to", "2027-03-08"});
  ASSERT_EQ(free.at("nights").size(), static_cast<std::size_t>(nights));
  // First and last room of a type, both included, so a type has last - first + 1 rooms.
  struct type_range {
    const char* key;
    int first;
    int last;
  };
  int held_nights = 0;
  for (int n = 0; n < nights; ++n) {
    const std::string night = night_of(n);
    const json& row = free.at("nights").at(static_cast<std::size_t>(n));
    EXPECT_EQ(row.at("night"), night);
    int occupied = 0;
    for (const auto& [key, first, last] :
         {type_range{"single", 100, 199}, type_range{"double", 200, 399}, type_range{"triple", 400, 499}}) {
      std::map<std::string, int> counted;
      // Needs a mark for each room of the type, free ones included; a room missing from the
      // calendar throws here instead of being taken as free.
      for (int room = first; room <= last; ++room) ++counted[marks.at(night).at(room)];
      const std::string k(key);
      EXPECT_EQ(row.at(k + "_occupied"), counted["occupied"]) << night << ' ' << key;
      EXPECT_EQ(row.at(k + "_reserved"), counted["reserved"]) << night << ' ' << key;
      // On 03-05 the singles give 100 - 0 - 1 = 99, with 103 reserved. A state that no room has
      // reads as 0, because operator[] adds the missing key with that value.
      EXPECT_EQ(row.at(k + "_free"), last - first + 1 - counted["occupied"] - counted["reserved"])
          << night << ' ' << key;
      // Occupied rooms are summed over the three types for the night's comparison with the
      // occupancy report, while held_nights runs over the whole window and takes in the reserved
      // ones too.
      occupied += counted["occupied"];
      held_nights += counted["occupied"] + counted["reserved"];
    }
    EXPECT_EQ(occupancy.at("days").at(static_cast<std::size_t>(n)).at("room_nights_sold"), occupied) << night;
  }
  // The 4 reserved nights are two of 103, one of 450, and 03-07 of 201, whose 03-06 is already
  // counted as occupied. Without this check, three reports that were all empty would agree and
  // pass.
  EXPECT_EQ(held_nights, 8 + 4);  // the fixture's nights sold and reserved: it is not empty
}

// A night takes three columns after the four of the room number. 25 nights make a line of 79, and
// a 26th would make 82, so it starts a second block.
TEST_F(CalendarReports, TheGridFitsEightyColumnsAndRunsOnInBlocks) {
  struct grid_case {
    const char* nights;
    std::size_t blocks;  // of the single rooms
  };
  // 25 and 26 stand on either side of the first break. 366 nights is the most the option takes: 14
  // full blocks hold 350, and a fifteenth the other 16.
  for (const auto& [n, blocks] : std::vector<grid_case>{{"1", 1}, {"25", 1}, {"26", 2}, {"366", 15}}) {
    const auto result =
        run({"report", "calendar", "--from", std::string(from), "--nights", n, "--type", "s"});
    ASSERT_EQ(result.status, 0) << result.err;
    std::istringstream lines(result.out);
    std::size_t titles = 0;
    for (std::string line; std::getline(lines, line);) {
      EXPECT_LE(line.size(), 80U) << n << ": " << line;
      // Each block repeats the title of its room type, so counting titles counts blocks.
      if (line.starts_with("Single rooms, ")) ++titles;
      EXPECT_FALSE(line.starts_with("Double")) << "--type s shows the single rooms alone";
    }
    EXPECT_EQ(titles, blocks) << n;
  }
  // The type is given in upper case here and in lower case above; both must be taken.
  const auto eight = run({"report", "calendar", "--from", std::string(from), "--nights", "8", "--type", "S"});
  EXPECT_NE(eight.out.find("Single rooms, 2027-03-01 to 2027-03-08: . free, R reserved, # occupied\n\n"
                           "Room 01 02 03 04 05 06 07 08\n"
                           "----------------------------\n"
                           " 100 .  .  .  .  .  .  .  .\n"
                           " 101 #  .  .  .  .  .  .  .\n"),
            std::string::npos)
      << eight.out;
  // The line breaks on both sides pin the whole row, so an extra mark or a trailing space would
  // fail it.
  EXPECT_NE(eight.out.find("\n 103 .  .  .  .  R  R  .  .\n"), std::string::npos) << eight.out;
}

// Runs availability and calendar without --nights, so their default lengths have to fit as well,
// and occupancy over a full month.
TEST_F(CalendarReports, EachReportsTextFitsEightyColumns) {
  for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{
           {"report", "reservations"},
           {"report", "arrivals", "2027-03-05"},
           {"report", "availability", "--from", "2027-03-01"},
           {"report", "calendar", "--from", "2027-03-01"},
           {"report", "occupancy", "--from", "2027-03-01", "--to", "2027-03-31"},
       }) {
    const auto result = run(words);
    ASSERT_EQ(result.status, 0) << result.err;
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);) {
      EXPECT_LE(line.size(), 80U) << words[1] << ": " << line;
    }
  }
  // On 03-06 room 201 is both lived in and reserved, yet the doubles show 1 occupied, 0 reserved
  // and 199 free: a room is taken off the free count once.
  const auto free = run({"report", "availability", "--from", "2027-03-05", "--nights", "2"});
  EXPECT_EQ(free.out,
            "Rooms free from 2027-03-05 for 2 nights\n\n"
            "Night      Day S free occ. res. D free occ. res. T free occ. res.\n"
            "-----------------------------------------------------------------\n"
            "2027-03-05 Fri     99    0    1    199    1    0    100    0    0\n"
            "2027-03-06 Sat     99    0    1    199    1    0    100    0    0\n");
}

// The file lists the reservations by number, but their arrivals run 3 (02-20), 1 (03-05), 2
// (03-06), 4 (03-08), so a report in file order would fail.
TEST_F(CalendarReports, ReservationsAreListedByArrivalWithinTheDates) {
  const auto numbers = [this](std::vector<std::string> words) {
    std::vector<int> found;
    const json doc = json_of(std::move(words));
    for (const json& row : doc.at("reservations")) found.push_back(row.at("number"));
    return found;
  };
  EXPECT_EQ(numbers({"report", "reservations"}), (std::vector<int>{3, 1, 2, 4}));
  // Both dates are the arrival's, both included.
  EXPECT_EQ(numbers({"report", "reservations", "--from", "2027-03-05"}), (std::vector<int>{1, 2, 4}));
  // Reservation 1 drops out although it still covers the night of 03-06, because its arrival is
  // the day before.
  EXPECT_EQ(numbers({"report", "reservations", "--from", "2027-03-06"}), (std::vector<int>{2, 4}));
  EXPECT_EQ(numbers({"report", "reservations", "--to", "2027-03-06"}), (std::vector<int>{3, 1, 2}));
  EXPECT_EQ(numbers({"report", "reservations", "--to", "2027-03-05"}), (std::vector<int>{3, 1}));
  // The due out and the total are worked out, not stored: 03-05 plus 2 nights is 03-07, and 2
  // nights at 90 are 180.
  const json one = json_of({"report", "reservations", "--from", "2027-03-05", "--to", "2027-03-05"});
  EXPECT_EQ(one.at("reservations").at(0), json::parse(R"({"number":1,"room":103,"first_name":"Gus",
      "family_name":"Hill","type":"S","charge_per_day":90.0,"arrival":"2027-03-05","nights":2,
      "due_out":"2027-03-07","city":"Kiel","telephone":"2","stay_total":180.0})"));
  // CSV lines end in CR LF, unlike the text reports, and a whole amount is written without
  // decimals: 50, not 50.0.
  const auto csv = run({"report", "reservations", "--csv", "--to", "2027-02-28"});
  EXPECT_EQ(csv.out,
            "number,room,first_name,family_name,type,charge_per_day,arrival,nights,due_out,city,telephone,"
            "stay_total\r\n"
            "3,104,Ida,Jon,S,50,2027-02-20,1,2027-02-21,Linz,4,50\r\n");
}

// A reservation is due on its arrival date alone and is past from the next day on, for as long as
// it stays in the file. Number 3, for 02-20, is due that day and past on 02-21. Past ones are
// listed by arrival, so the last case gives 3, 1, 2, 4.
TEST_F(CalendarReports, ArrivalsAreThoseDueAndThosePastTheirDay) {
  struct arrivals_case {
    const char* date;
    std::vector<int> due;
    std::vector<int> past;
  };
  const auto numbers = [](const json& rows) {
    std::vector<int> found;
    for (const json& row : rows) found.push_back(row.at("number"));
    return found;
  };
  for (const auto& [date, due, past] : std::vector<arrivals_case>{
           {"2027-02-19", {}, {}},
           {"2027-02-20", {3}, {}},
           {"2027-02-21", {}, {3}},
           {"2027-03-05", {1}, {3}},
           {"2027-03-06", {2}, {3, 1}},
           {"2027-04-01", {}, {3, 1, 2, 4}},
       }) {
    const json doc = json_of({"report", "arrivals", date});
    EXPECT_EQ(numbers(doc.at("due")), due) << date;
    EXPECT_EQ(numbers(doc.at("past")), past) << date;
  }
}

TEST_F(CalendarReports, ARoomWhoseArrivalTheJournalDoesNotKnowIsHeldFromToday) {
  // Room 401 is in the guest file but on no journal line, so nothing tells when it arrived.
  write_file(dir / "information.txt", std::string(guests) + "401 Fay Gil Bern 5 T 70 2\n");
  // No --from is given, so the window starts today, the day such a room is held from.
  const json free = json_of({"report", "availability", "--nights", "1"});
  EXPECT_EQ(free.at("nights").at(0).at("triple_occupied"), 1);
  const json days = json_of({"report", "availability"});
  EXPECT_EQ(days.at("nights").size(), 14U);  // two weeks unless told
}

TEST_F(CalendarReports, ACheckInArrivesOnItsOwnDay) {
  // Reserved from 03-05, checked in a day early: the stay holds 03-04 and 03-05.
  write_file(
      dir / "journal.txt",
      std::string(journal) + "2027-03-04T15:00:00+01:00 bob pts/2 check-in 5 105 Kai Lo Bern 9 S 60 2\n");
  // The guest's record goes into both files, with the same words as the check-in line, as it would
  // stand after a real check-in.
  write_file(dir / "information.txt", std::string(guests) + "105 Kai Lo Bern 9 S 60 2\n");
  // Four nights, to show the free night on either side of the stay: arriving 03-04 for 2 nights
  // makes it due out on 03-06, which is free again.
  const auto marks = marks_of(json_of({"report", "calendar", "--from", "2027-03-03", "--nights", "4"}));
  EXPECT_EQ(marks.at("2027-03-03").at(105), "free");
  EXPECT_EQ(marks.at("2027-03-04").at(105), "occupied");
  EXPECT_EQ(marks.at("2027-03-05").at(105), "occupied");
  EXPECT_EQ(marks.at("2027-03-06").at(105), "free");
  const json sold = json_of({"report", "occupancy", "--from", "2027-03-04", "--to", "2027-03-04"});
  EXPECT_EQ(sold.at("days").at(0).at("room_nights_sold"), 2);  // 201 and 105
  // 201 at 200 and 105 at 60.
  EXPECT_EQ(sold.at("days").at(0).at("room_revenue"), 260.0);
}

TEST_F(CalendarReports, AStayChangedBeforeItsCheckoutHoldsItsNewNights) {
  // 400 lengthened from 5 days to 7 (02-27 to its due out 03-06), and its
  // guest's city put right: the record information.txt holds now finds the
  // stay the journal opened, and keeps its arrival.
  write_file(
      dir / "journal.txt",
      std::string(journal) +
          "2027-03-02T11:00:00+01:00 ann pts/1 change stay 400 Eve Ray Ulm 4 T 90 5 7 longer\n"
          "2027-03-02T11:05:00+01:00 ann pts/1 change guest 400 Eve Ray Ulm 4 T 90 7 Eve Ray Bonn 4 typo\n");
  write_file(dir / "information.txt", "400 Eve Ray Bonn 4 T 90 7\n201 Cy Dee Nice 777 D 200 4\n");
  const auto marks = marks_of(json_of({"report", "calendar", "--from", std::string(from), "--nights", "8"}));
  // Seven nights from 02-27 end with the night of 03-05, so five fall in the window. The stay as
  // first opened would give only three.
  const std::vector<std::string> held{"occupied", "occupied", "occupied", "occupied",
                                      "occupied", "free",     "free",     "free"};
  for (int n = 0; n < nights; ++n) {
    EXPECT_EQ(marks.at(night_of(n)).at(400), held[static_cast<std::size_t>(n)]) << night_of(n);
  }
}

TEST_F(CalendarReports, AChargePastWhatAnAmountKeepsLeavesItsRevenueUnknown) {
  // A hand edit's charge: its night is sold, its revenue not known.
  write_file(
      dir / "journal.txt",
      std::string(journal) + "2027-03-06T09:00:00+01:00 bob pts/2 booking 402 Max Ng Ulm 1 T 1e+300 1\n");
  write_file(dir / "information.txt", std::string(guests) + "402 Max Ng Ulm 1 T 1e+300 1\n");
  // One day on each side of the damaged amount, to show that only 03-06 and the range lose their
  // revenue.
  const json doc = json_of({"report", "occupancy", "--from", "2027-03-05", "--to", "2027-03-07"});
  const json& days = doc.at("days");
  EXPECT_EQ(days.at(0).at("room_revenue"), 200.0);
  EXPECT_EQ(days.at(1).at("room_nights_sold"), 2);
  // 201's 200 for this night is known, but a sum with an unknown part is given as null, not as the
  // part that is known. The averages drawn from it are null too.
  EXPECT_TRUE(days.at(1).at("room_revenue").is_null());
  EXPECT_TRUE(days.at(1).at("adr").is_null());
  EXPECT_TRUE(days.at(1).at("revpar").is_null());
  // Nothing was sold on 03-07, so its revenue is a known 0 and not null.
  EXPECT_EQ(days.at(2).at("room_revenue"), 0.0);
  // The count of nights does not depend on the charge: 1 + 2 + 0. One unknown night is enough to
  // make the range's revenue unknown.
  EXPECT_EQ(doc.at("range").at(0).at("room_nights_sold"), 3);
  EXPECT_TRUE(doc.at("range").at(0).at("room_revenue").is_null());
}

TEST_F(CalendarReports, ADamagedLineIsNamedAndTheOthersAreCounted) {
  // The added fifth line breaks off after the first name.
  write_file(dir / "reservations.txt", std::string(reservations) + "5 105 Kai\n");
  // Uses run, not json_of, which would fail on the status 1 and the message expected here. The
  // message goes to the error stream, so the output still parses as JSON.
  const auto result = run({"report", "availability", "--from", "2027-03-05", "--nights", "1", "--json"});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("hotel: reservations.txt line 5 cannot be read"), std::string::npos)
      << result.err;
  // The one reserved single is 103, read from the lines before the damaged one.
  EXPECT_EQ(json::parse(result.out).at("nights").at(0).at("single_reserved"), 1);
}

// Status 2 marks a command line that cannot be taken, against 1 for damaged data, and nothing may
// reach the output. The occupancy range counts both its dates: 2027 has 365 days, so up to
// 2028-01-02 is 367, one too many, and up to 2028-01-01 is the 366 accepted below.
TEST_F(CalendarReports, BadOptionsAreOneLineAndStatusTwo) {
  struct bad_case {
    std::vector<std::string> words;
    const char* message;
  };
  for (const auto& [words, message] : std::vector<bad_case>{
           {{"report", "availability", "--nights", "0"},
            "hotel: --nights takes a number of nights from 1 to 366, not '0'\n"},
           {{"report", "availability", "--nights", "367"},
            "hotel: --nights takes a number of nights from 1 to 366, not '367'\n"},
           {{"report", "calendar", "--nights", "two"},
            "hotel: --nights takes a number of nights from 1 to 366, not 'two'\n"},
           {{"report", "calendar", "--type", "X"}, "hotel: --type takes a room type: S, D or T, not 'X'\n"},
           {{"report", "calendar", "--type", "SD"}, "hotel: --type takes a room type: S, D or T, not 'SD'\n"},
           {{"report", "calendar", "--from", "2027-02-30"},
            "hotel: --from takes a date YYYY-MM-DD, not '2027-02-30'\n"},
           {{"report", "occupancy", "--from", "2027-03-01"},
            "hotel: report occupancy needs a date YYYY-MM-DD\n"},
           {{"report", "occupancy", "--from", "2027-03-02", "--to", "2027-03-01"},
            "hotel: --from 2027-03-02 is later than --to 2027-03-01\n"},
           {{"report", "occupancy", "--from", "2027-01-01", "--to", "2028-01-02"},
            "hotel: report occupancy covers at most 366 days, not 367\n"},
           {{"report", "reservations", "--from", "2027-03-02", "--to", "2027-03-01"},
            "hotel: --from 2027-03-02 is later than --to 2027-03-01\n"},
           {{"report", "arrivals", "tomorrow"},
            "hotel: report arrivals takes a date YYYY-MM-DD, not 'tomorrow'\n"},
       }) {
    const auto result = run(words);
    EXPECT_EQ(result.status, 2) << words[1];
    EXPECT_EQ(result.out, "");
    // Compared whole, so any further line on the error stream fails the case.
    EXPECT_EQ(result.err, std::string(message) + "Try 'hotel --help'.\n");
  }
  // The bounds themselves are taken.
  for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{
           {"report", "availability", "--nights", "366", "--csv"},
           {"report", "calendar", "--nights", "1", "--type", "t", "--csv"},
           {"report", "occupancy", "--from", "2027-01-01", "--to", "2028-01-01", "--csv"},
       }) {
    const auto result = run(words);
    EXPECT_EQ(result.status, 0) << words[1] << ": " << result.err;
  }
}

}  // namespace
