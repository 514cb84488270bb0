// `hotel group report occupancy` and the server's stays and reservations
// against a real server: houses whose journals the program made (bookings, a
// checkout before the due out, check-ins, changes of stay and guest), each
// house's row equal to its own `report occupancy` over the same nights, to
// the cent and the room night, and the group's row their sums.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "command_run.h"
#include "data/platform/database.h"
#include "files.h"
#include "house.h"
#include "scoped_temp_dir.h"
#include "server.h"

namespace {

using json = nlohmann::json;

/// An amount of a report in cents; nothing for none.
std::optional<std::int64_t> cents(const json& amount) {
  if (amount.is_null()) return std::nullopt;
  return std::llround(amount.get<double>() * 100);
}

/// The day `n` days after `date` (YYYY-MM-DD).
std::string day_after(const std::string& date, int n) {
  const std::chrono::year_month_day ymd{
      std::chrono::year{std::stoi(date.substr(0, 4))},
      std::chrono::month{static_cast<unsigned>(std::stoi(date.substr(5, 2)))},
      std::chrono::day{static_cast<unsigned>(std::stoi(date.substr(8, 2)))}};
  const std::chrono::year_month_day later{std::chrono::sys_days{ymd} + std::chrono::days{n}};
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(later.year()),
                static_cast<unsigned>(later.month()), static_cast<unsigned>(later.day()));
  return text;
}

/// The whole range of a house's own `report occupancy --from FROM --to TO --json`.
json own_range(const std::filesystem::path& folder, const std::string& from, const std::string& to) {
  const auto run = support::run_in(folder, {"report", "occupancy", "--from", from, "--to", to, "--json"});
  EXPECT_EQ(run.status, 0) << run.err;
  return json::parse(run.out).at("range").at(0);
}

/// The group's occupancy report, run in `folder`.
support::run_result group_occupancy(const std::filesystem::path& folder, const std::string& conninfo,
                                    const std::string& from, const std::string& to,
                                    const std::string& form = "--json") {
  std::vector<std::string> words{"group", "report", "occupancy", "--from", from,
                                 "--to",  to,       "--db",      conninfo};
  if (!form.empty()) words.push_back(form);
  return support::run_in(folder, words);
}

/// A house's row as its own report's whole range gives it.
void expect_as_own(const json& row, const json& own) {
  EXPECT_EQ(row.at("rooms"), 400);
  for (const char* key : {"room_nights_available", "room_nights_sold"}) {
    EXPECT_EQ(row.at(key).get<std::int64_t>(), own.at(key).get<std::int64_t>()) << key;
  }
  for (const char* key : {"occupancy_percent", "room_revenue", "adr", "revpar"}) {
    EXPECT_EQ(cents(row.at(key)), cents(own.at(key))) << key;
  }
}

/// `revenue` cents over `by`, rounded to the cent half away from zero; nothing over 0.
std::optional<std::int64_t> share(std::int64_t revenue, std::int64_t by) {
  if (by == 0) return std::nullopt;
  return std::llround(static_cast<double>(revenue) / static_cast<double>(by));
}

/// A house of the group: the visits to its screens, then its commands, each
/// `{D+n}` in a word the day n days after the house's first day.
struct house_books {
  std::string name;
  std::vector<std::string> visits;
  std::vector<std::vector<std::string>> commands;
};

std::vector<std::string> reserve(const std::string& where, const std::string& which,
                                 const std::string& arrive, const std::string& nights,
                                 const std::string& charge) {
  return {"reserve",  where, which,    "--arrive", arrive,    "--nights", nights,     "--first", "Jo",
          "--family", "Kim", "--city", "Oslo",     "--phone", "42",       "--charge", charge};
}

// north: 101 and 102 booked for 3 days, 101 lengthened to 5. south: 201
// booked and checked out on its first day, before its due out; 202 booked
// for 4 days and its guest's city put right; reservation 1 checked in on its
// day (203, at a charge whose third decimal rounds up), reservation 2 for
// tomorrow, not taken up. west: a triple room reserved for tomorrow and
// checked in today, early, its room free; 401 booked and cancelled.
const std::vector<house_books> houses{
    {"north",
     {"r\nS\n2\nAnna\nBerg\nOslo\n555\n150.125\n3\n101\n102\nn\nq\n"},
     {{"change", "stay", "101", "--days", "5", "--reason", "stays on"}}},
    {"south",
     {"r\nD\n1\nCarl\nDahl\nRome\n777\n333.333\n2\n201\nn\nq\n", "b\n1\n201\n\nq\n",
      "r\nD\n1\nEva\nFors\nNice\n888\n99.99\n4\n202\nn\nq\n"},
     {reserve("--room", "203", "{D+0}", "3", "80.005"),
      {"check-in", "1"},
      reserve("--room", "204", "{D+1}", "2", "60"),
      {"change", "guest", "202", "--city", "Bonn", "--reason", "typo"}}},
    {"west",
     {"r\nT\n1\nIda\nJon\nLinz\n999\n45\n2\n401\nn\nq\n"},
     {reserve("--type", "T", "{D+1}", "2", "70.5"),
      {"check-in", "1"},
      {"cancel", "room", "401", "--reason", "wrong room"}}},
};

class GroupOccupancy : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const house_books& h : houses) {
      const auto& dir =
          *folders_.emplace_back(std::make_unique<support::scoped_temp_dir>("hotel-occupancy-"));
      db_test::visit_screens(dir.path(), h.visits);
      if (today_.empty()) today_ = support::read_file(dir.path() / "journal.txt").substr(0, 10);
      for (std::vector<std::string> words : h.commands) {
        for (std::string& w : words) {
          if (w.starts_with("{D+")) w = day_after(today_, std::stoi(w.substr(3)));
        }
        ASSERT_NO_FATAL_FAILURE(db_test::command(dir.path(), words));
      }
      const auto run = db_test::export_house(dir.path(), server_.conninfo(), h.name);
      ASSERT_EQ(run.status, 0) << run.err;
    }
  }

  [[nodiscard]] std::string day(int n) const { return day_after(today_, n); }

  json report(const std::string& from, const std::string& to) const {
    const auto run = group_occupancy(folders_.front()->path(), server_.conninfo(), from, to);
    EXPECT_EQ(run.status, 0) << run.err;
    return json::parse(run.out);
  }

  db_test::scratch_database server_;
  std::vector<std::unique_ptr<support::scoped_temp_dir>> folders_;
  std::string today_;
};

TEST_F(GroupOccupancy, EachHouseAsItsOwnReportAndTheGroupTheirSums) {
  struct range {
    int from;
    int to;
  };
  for (const auto& [from, to] : std::vector<range>{
           {0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {-1, -1}, {-1, 6}, {0, 4}, {3, 4}}) {
    SCOPED_TRACE(day(from) + " to " + day(to));
    const json doc = report(day(from), day(to));
    ASSERT_EQ(doc.at("houses").size(), houses.size());
    std::int64_t available = 0;
    std::int64_t sold = 0;
    std::int64_t revenue = 0;
    for (std::size_t i = 0; i < houses.size(); ++i) {
      SCOPED_TRACE(houses[i].name);
      const json& row = doc.at("houses").at(i);
      EXPECT_EQ(row.at("house"), houses[i].name);
      expect_as_own(row, own_range(folders_[i]->path(), day(from), day(to)));
      available += row.at("room_nights_available").get<std::int64_t>();
      sold += row.at("room_nights_sold").get<std::int64_t>();
      revenue += cents(row.at("room_revenue")).value_or(0);
    }
    const json& group = doc.at("group").at(0);
    EXPECT_EQ(group.at("houses"), 3);
    EXPECT_EQ(group.at("rooms"), 1200);
    EXPECT_EQ(group.at("room_nights_available").get<std::int64_t>(), available);
    EXPECT_EQ(group.at("room_nights_sold").get<std::int64_t>(), sold);
    EXPECT_EQ(cents(group.at("room_revenue")), revenue);
    EXPECT_EQ(cents(group.at("occupancy_percent")), share(sold * 10000, available));
    EXPECT_EQ(cents(group.at("adr")), share(revenue, sold));
    EXPECT_EQ(cents(group.at("revpar")), share(revenue, available));
  }
}

// The nights of each stay, counted from the range's first night to its last
// and no further: north's 102 holds today to today + 2, its 101 on to
// today + 4; south's 201, out on its first day, none; west's early check-in
// two from today, its cancelled booking none.
TEST_F(GroupOccupancy, TheRangesBoundsCountTheirOwnNightsAlone) {
  struct night_case {
    int from;
    int to;
    std::vector<std::int64_t> sold;  // north, south, west
    std::int64_t revenue_cents;      // the group's
  };
  const std::int64_t north_both = std::int64_t{2} * 15013;
  const std::int64_t south_both = 9999 + 8001;
  for (const auto& [from, to, sold, revenue] : std::vector<night_case>{
           {-1, -1, {0, 0, 0}, 0},
           {0, 0, {2, 2, 1}, north_both + south_both + 7050},
           {1, 1, {2, 2, 1}, north_both + south_both + 7050},
           {2, 2, {2, 2, 0}, north_both + south_both},
           {3, 3, {1, 1, 0}, 15013 + 9999},
           {2, 3, {3, 3, 0}, north_both + south_both + 15013 + 9999},
           {4, 4, {1, 0, 0}, 15013},
           {5, 5, {0, 0, 0}, 0},
       }) {
    SCOPED_TRACE(day(from) + " to " + day(to));
    const json doc = report(day(from), day(to));
    ASSERT_EQ(doc.at("houses").size(), 3U);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(doc.at("houses").at(i).at("room_nights_sold").get<std::int64_t>(), sold[i]) << houses[i].name;
    }
    EXPECT_EQ(cents(doc.at("group").at(0).at("room_revenue")), revenue);
  }
}

TEST_F(GroupOccupancy, StaysAndReservationsViewsFollowTheirLines) {
  data::os::database db = server_.connect();
  const auto stay = [&db](const std::string& house, const std::string& room) {
    return db_test::value(db,
                          "select concat_ws(' ', kind, reservation, city, days, arrival, due_out, ended_by, "
                          "receipt, nights) from hotel.stays where house = $1 and room = $2::integer",
                          {house, room});
  };
  const std::string d = day(0);
  EXPECT_EQ(stay("north", "101"), "booking Oslo 5 " + d + " " + day(5) + " 5");
  EXPECT_EQ(stay("north", "102"), "booking Oslo 3 " + d + " " + day(3) + " 3");
  EXPECT_EQ(stay("south", "201"), "booking Rome 2 " + d + " " + day(2) + " checkout 1 0");
  EXPECT_EQ(stay("south", "202"), "booking Bonn 4 " + d + " " + day(4) + " 4");
  EXPECT_EQ(stay("south", "203"), "check-in 1 Oslo 3 " + d + " " + day(3) + " 3");
  EXPECT_EQ(stay("west", "400"), "check-in 1 Oslo 2 " + d + " " + day(2) + " 2");
  EXPECT_EQ(stay("west", "401"), "booking Linz 2 " + d + " " + day(2) + " cancel_room 0");
  // The booking's figure while its days stand as booked, none once changed.
  EXPECT_EQ(db_test::value(db, "select coalesce(stay::text, 'none') from hotel.stays where room = 102"),
            "450.38");
  EXPECT_EQ(db_test::value(db, "select coalesce(stay::text, 'none') from hotel.stays where room = 101"),
            "none");

  EXPECT_EQ(
      db_test::value(db,
                     "select string_agg(concat_ws(' ', house, reservation, room, arrival, nights, due_out, "
                     "coalesce(ended_by, 'stands')), ', ' order by house, reservation) "
                     "from hotel.reservations"),
      "south 1 203 " + d + " 3 " + day(3) + " check-in, south 2 204 " + day(1) + " 2 " + day(3) +
          " stands, west 1 400 " + day(1) + " 2 " + day(3) + " check-in");
}

TEST_F(GroupOccupancy, TextFitsEightyColumnsAndCsvHasARowPerHouse) {
  const auto text = group_occupancy(folders_.front()->path(), server_.conninfo(), day(0), day(6), "");
  ASSERT_EQ(text.status, 0) << text.err;
  std::istringstream lines(text.out);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80U) << line;
  EXPECT_TRUE(text.out.starts_with("Occupancy of the group's houses from " + day(0) + " to " + day(6) + "\n"))
      << text.out;

  const auto csv = group_occupancy(folders_.front()->path(), server_.conninfo(), day(5), day(5), "--csv");
  ASSERT_EQ(csv.status, 0) << csv.err;
  EXPECT_EQ(
      csv.out,
      "house,rooms,room_nights_available,room_nights_sold,occupancy_percent,room_revenue,adr,revpar\r\n"
      "north,400,400,0,0,0,,0\r\n"
      "south,400,400,0,0,0,,0\r\n"
      "west,400,400,0,0,0,,0\r\n"
      "\r\n"
      "houses,rooms,room_nights_available,room_nights_sold,occupancy_percent,room_revenue,adr,revpar\r\n"
      "3,1200,1200,0,0,0,,0\r\n");
}

// Over days of their own: a stay checked out a night before its due out, one
// in and out on one day, a checkout voided, a booking cancelled, a record
// stored before the journal began, a stay lengthened and its guest's words
// put right, each day as the house's own report counts it.
TEST(GroupOccupancyDays, EachDayAsTheHousesOwnReport) {
  const db_test::scratch_database server;
  const support::scoped_temp_dir dir{"hotel-occupancy-"};
  support::write_file(
      dir.path() / "journal.txt",
      "2027-02-27T08:00:00+01:00 ann pts/1 opening information.txt 400 Eve Ray Ulm 4 T 90 5\n"
      "2027-03-01T09:00:00+01:00 ann pts/1 booking 101 Ann Lee Rome 555 S 100 3\n"
      "2027-03-02T10:00:00+01:00 ann pts/1 checkout 1 1 101 Ann Lee Rome 555 S 100 3 300 0 45 15 360\n"
      "2027-03-02T11:00:00+01:00 ann pts/1 change stay 400 Eve Ray Ulm 4 T 90 5 7 longer\n"
      "2027-03-02T11:05:00+01:00 ann pts/1 change guest 400 Eve Ray Ulm 4 T 90 7 Eve Ray Bonn 4 typo\n"
      "2027-03-02T12:00:00+01:00 ann pts/1 booking 102 Bo Kay Oslo 666 S 80 2\n"
      "2027-03-02T18:00:00+01:00 ann pts/1 checkout 2 1 102 Bo Kay Oslo 666 S 80 2 160 0 24 8 192\n"
      "2027-03-03T09:00:00+01:00 bob pts/2 booking 201 Cy Dee Nice 777 D 200.005 4\n"
      "2027-03-03T10:00:00+01:00 bob pts/2 checkout 3 1 201 Cy Dee Nice 777 D 200.005 4 800 80 120 40 880\n"
      "2027-03-03T10:00:01+01:00 bob pts/2 void 3\n"
      "2027-03-04T09:00:00+01:00 bob pts/2 booking 202 Di Eve Bonn 1 D 150 2\n"
      "2027-03-04T09:30:00+01:00 bob pts/2 cancel room 202 Di Eve Bonn 1 D 150 2 wrong_room\n"
      "2027-03-05T09:00:00+01:00 bob pts/2 reserve 1 103 Gus Hill Kiel 2 S 90 2027-03-07 2\n");
  support::write_file(dir.path() / "information.txt",
                      "400 Eve Ray Bonn 4 T 90 7\n201 Cy Dee Nice 777 D 200.005 4\n");
  support::write_file(dir.path() / "reservations.txt", "1 103 Gus Hill Kiel 2 S 90 2027-03-07 2\n");
  ASSERT_EQ(db_test::export_house(dir.path(), server.conninfo(), "north").status, 0);

  std::int64_t sold = 0;
  for (int n = 0; n < 9; ++n) {
    const std::string date = day_after("2027-02-28", n);
    SCOPED_TRACE(date);
    const auto run = group_occupancy(dir.path(), server.conninfo(), date, date);
    ASSERT_EQ(run.status, 0) << run.err;
    const json row = json::parse(run.out).at("houses").at(0);
    expect_as_own(row, own_range(dir.path(), date, date));
    sold += row.at("room_nights_sold").get<std::int64_t>();
  }
  // 400 from 02-27 for 7 days (6 of them from 02-28 on), 101 one before its
  // checkout, 201 four, its checkout voided; none of 102, 202 or the reservation.
  EXPECT_EQ(sold, 6 + 1 + 4);
  const auto whole = group_occupancy(dir.path(), server.conninfo(), "2027-02-28", "2027-03-08");
  ASSERT_EQ(whole.status, 0) << whole.err;
  expect_as_own(json::parse(whole.out).at("houses").at(0), own_range(dir.path(), "2027-02-28", "2027-03-08"));
}

// A server an older program made: its views of then, no reservations and no
// occupancy. A group report refuses it, naming the way up; the export brings
// it up to date, the lines held left as they were.
TEST(GroupOccupancySchema, OlderServerIsBroughtUpToDateByTheExport) {
  const db_test::scratch_database server;
  const support::scoped_temp_dir dir{"hotel-occupancy-"};
  db_test::visit_screens(dir.path(), {"r\nS\n1\nAnna\nBerg\nOslo\n555\n100\n3\n101\nn\nq\n"});
  ASSERT_EQ(db_test::export_house(dir.path(), server.conninfo(), "north").status, 0);
  const std::string today = support::read_file(dir.path() / "journal.txt").substr(0, 10);
  {
    data::os::database db = server.connect();
    for (const char* sql : {
             "drop function hotel.group_occupancy_total(date, date)",
             "drop function hotel.group_occupancy(date, date)",
             "drop view hotel.reservations",
             "drop view hotel.stays",
             "drop view hotel.room_lines",
             "drop function hotel.day_or_null(text)",
             "create view hotel.stays as select house, line, time, day, \"user\", "
             "(fields->0->>0)::integer as room, fields->0->>1 as first_name, fields->0->>2 as family_name, "
             "fields->0->>3 as city, fields->0->>4 as telephone, fields->0->>5 as room_type, "
             "(fields->0->>6)::numeric as charge_per_day, (fields->0->>7)::integer as days, "
             "(amounts->>'stay')::numeric(15, 2) as stay from hotel.journal_lines where kind = 'booking'",
             "delete from hotel.schema_version",
             "insert into hotel.schema_version (version) values (1)",
         }) {
      (void)db_test::query(db, sql);
    }
  }
  const auto refused = group_occupancy(dir.path(), server.conninfo(), today, today);
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(
      refused.err,
      "hotel: the server's schema hotel is older than this program's: hotel export brings it up to date\n");

  const auto up = db_test::export_house(dir.path(), server.conninfo(), "north");
  ASSERT_EQ(up.status, 0) << up.err;
  EXPECT_EQ(up.out, db_test::sent_line(0, "north", db_test::journal_lines(dir.path())));
  data::os::database db = server.connect();
  EXPECT_EQ(
      db_test::value(db, "select string_agg(version::text, ' ' order by version) from hotel.schema_version"),
      "1 3");
  const auto run = group_occupancy(dir.path(), server.conninfo(), today, today);
  ASSERT_EQ(run.status, 0) << run.err;
  expect_as_own(json::parse(run.out).at("houses").at(0), own_range(dir.path(), today, today));
  EXPECT_EQ(json::parse(run.out).at("houses").at(0).at("room_nights_sold"), 1);
}

TEST(GroupOccupancyRefuses, RangeWhoseStartIsAfterItsEnd) {
  const support::scoped_temp_dir dir{"hotel-occupancy-"};
  const auto run = group_occupancy(dir.path(), "host=/nowhere", "2027-01-02", "2027-01-01", "");
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(run.err.starts_with("hotel: --from 2027-01-02 is later than --to 2027-01-01\n")) << run.err;
}

}  // namespace
