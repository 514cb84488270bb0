// `hotel group report day` against a real server: three houses whose
// journals the program made, each house's row equal to its own `report day`
// to the cent, and the group's row their sum; a house's no-shows' fees, one
// of them void, as its own reports count them.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "command_run.h"
#include "files.h"
#include "house.h"
#include "scoped_temp_dir.h"
#include "server.h"

namespace {

using json = nlohmann::json;

std::int64_t cents(const json& amount) { return std::llround(amount.get<double>() * 100); }

/// A house's day: the visits to its screens, then its corrections.
struct house_day {
  std::string name;
  std::vector<std::string> visits;
  std::vector<std::vector<std::string>> corrections;
};

const std::vector<house_day> houses{
    {"north",
     {"r\nS\n2\nAnna\nBerg\nOslo\n555\n150.125\n3\n101\n102\nn\nq\n", "b\n2\n101\n102\n\nq\n",
      "r\nC\n4\n50\n24/12\n\nq\n", "s\nT\n100\n\nq\n"},
     {}},
    {"south",
     {"r\nD\n1\nCarl\nDahl\nRome\n777\n333.333\n2\n201\nn\nq\n", "b\n1\n201\n\nq\n",
      "r\nT\n1\nEva\nFors\nNice\n888\n99.99\n7\n401\nn\nq\n", "b\n1\n401\n\nq\n", "s\nS\n12.5\n\nq\n",
      "s\nT\n40\n\nq\n"},
     {{"refund", "1", "--reason", "billed twice"}, {"reverse", "charge", "2", "--reason", "not ours"}}},
    {"west",
     {"r\nC\n3.5\n70.7\n31/12\n\nq\n", "r\nC\n2\n45\n30/12\n\nq\n", "a\nS\n10\n\n\nq\n"},
     {{"cancel", "salon", "30/12", "--reason", "moved"}, {"close"}}},
};

/// The takings of a house's own `report day DATE --json`, by their source.
std::map<std::string, std::int64_t> own_takings(const std::filesystem::path& folder,
                                                const std::string& date) {
  const auto run = support::run_in(folder, {"report", "day", date, "--json"});
  EXPECT_EQ(run.status, 0) << run.err;
  const json report = json::parse(run.out);
  std::map<std::string, std::int64_t> takings;
  for (const json& row : report.at("takings")) {
    takings[row.at("source").get<std::string>()] = cents(row.at("amount"));
  }
  takings["checkouts"] = report.at("checkout_sums").at(0).at("checkouts").get<std::int64_t>();
  return takings;
}

/// The takings by source of a house's own `report period --from FROM --to TO --json`.
std::map<std::string, std::int64_t> own_period(const std::filesystem::path& folder, const std::string& from,
                                               const std::string& to) {
  const auto run = support::run_in(folder, {"report", "period", "--from", from, "--to", to, "--json"});
  EXPECT_EQ(run.status, 0) << run.err;
  const json report = json::parse(run.out);
  std::map<std::string, std::int64_t> takings;
  for (const json& row : report.at("sources")) {
    takings[row.at("source").get<std::string>()] = cents(row.at("amount"));
  }
  return takings;
}

class GroupReport : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const house_day& h : houses) {
      const auto& dir = *folders_.emplace_back(std::make_unique<support::scoped_temp_dir>("hotel-group-"));
      db_test::visit_screens(dir.path(), h.visits);
      for (const auto& words : h.corrections) ASSERT_NO_FATAL_FAILURE(db_test::command(dir.path(), words));
      const auto run = db_test::export_house(dir.path(), server_.conninfo(), h.name);
      ASSERT_EQ(run.status, 0) << run.err;
    }
    date_ = support::read_file(folders_.front()->path() / "journal.txt").substr(0, 10);
  }

  support::run_result group_day(const std::string& form = "") const {
    std::vector<std::string> words{"group", "report", "day", date_, "--db", server_.conninfo()};
    if (!form.empty()) words.push_back(form);
    return support::run_in(folders_.front()->path(), words);
  }

  db_test::scratch_database server_;
  std::vector<std::unique_ptr<support::scoped_temp_dir>> folders_;
  std::string date_;
};

TEST_F(GroupReport, EachHouseAsItsOwnDayReportAndTheGroupTheirSum) {
  const auto run = group_day("--json");
  ASSERT_EQ(run.status, 0) << run.err;
  const json report = json::parse(run.out);
  ASSERT_EQ(report.at("houses").size(), houses.size()) << run.out;
  std::map<std::string, std::int64_t> sum;
  for (std::size_t i = 0; i < houses.size(); ++i) {
    const json& row = report.at("houses").at(i);
    SCOPED_TRACE(houses[i].name);
    EXPECT_EQ(row.at("house"), houses[i].name);
    std::map<std::string, std::int64_t> own = own_takings(folders_[i]->path(), date_);
    EXPECT_EQ(row.at("checkouts").get<std::int64_t>(), own["checkouts"]);
    EXPECT_EQ(cents(row.at("rooms")), own["rooms"]);
    EXPECT_EQ(cents(row.at("refunds")), own["refunds"]);
    EXPECT_EQ(cents(row.at("salon")), own["salon"]);
    EXPECT_EQ(cents(row.at("no_shows")), own["no-show fees"]);
    EXPECT_EQ(cents(row.at("fees")), own["Taxi"] + own["Shipper"]);
    EXPECT_EQ(cents(row.at("takings")), own["total"]);
    for (const char* key : {"rooms", "refunds", "salon", "no_shows", "fees", "takings"}) {
      sum[key] += cents(row.at(key));
    }
    sum["checkouts"] += row.at("checkouts").get<std::int64_t>();
  }
  // Every figure of the day shows in some house: three bills, a credit note,
  // the salon and the branches.
  EXPECT_EQ(sum["checkouts"], 3);
  EXPECT_NE(sum["refunds"], 0);
  EXPECT_NE(sum["fees"], 0);
  EXPECT_NE(sum["salon"], 0);
  const json& group = report.at("group").at(0);
  EXPECT_EQ(group.at("checkouts").get<std::int64_t>(), sum["checkouts"]);
  for (const char* key : {"rooms", "refunds", "salon", "no_shows", "fees", "takings"}) {
    EXPECT_EQ(cents(group.at(key)), sum[key]) << key;
  }
}

// Over a period from long before the houses' day to it: each house as its
// own period report gives its takings by source, and the group their sum.
TEST_F(GroupReport, PeriodEachHouseAsItsOwnPeriodReport) {
  const std::string from = "2000-01-01";
  const auto run = support::run_in(
      folders_.front()->path(),
      {"group", "report", "period", "--from", from, "--to", date_, "--db", server_.conninfo(), "--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  const json report = json::parse(run.out);
  ASSERT_EQ(report.at("houses").size(), houses.size()) << run.out;
  std::int64_t sum = 0;
  for (std::size_t i = 0; i < houses.size(); ++i) {
    const json& row = report.at("houses").at(i);
    SCOPED_TRACE(houses[i].name);
    std::map<std::string, std::int64_t> own = own_period(folders_[i]->path(), from, date_);
    EXPECT_EQ(cents(row.at("rooms")), own["rooms"]);
    EXPECT_EQ(cents(row.at("refunds")), own["refunds"]);
    EXPECT_EQ(cents(row.at("salon")), own["salon"]);
    EXPECT_EQ(cents(row.at("no_shows")), own["no-shows"]);
    EXPECT_EQ(cents(row.at("fees")), own["Taxi"] + own["Shipper"]);
    EXPECT_EQ(cents(row.at("takings")), own["total"]);
    sum += cents(row.at("takings"));
  }
  EXPECT_EQ(cents(report.at("group").at(0).at("takings")), sum);
  // The period before the houses' day holds nothing.
  const auto before =
      support::run_in(folders_.front()->path(), {"group", "report", "period", "--from", from, "--to",
                                                 "2000-12-31", "--db", server_.conninfo(), "--csv"});
  ASSERT_EQ(before.status, 0) << before.err;
  EXPECT_NE(before.out.find("\r\n0,0,0,0,0,0,0\r\n"), std::string::npos) << before.out;
}

// A house's day close goes to the server as any line, and its view holds the
// period's total as the close took it.
TEST_F(GroupReport, CloseShowsInTheClosesView) {
  data::os::database db = server_.connect();
  const std::map<std::string, std::int64_t> own = own_takings(folders_[2]->path(), date_);
  EXPECT_EQ(db_test::value(db,
                           "select count(*) || ' ' || (period_total * 100)::bigint from hotel.closes "
                           "where house = 'west' group by period_total"),
            "1 " + std::to_string(own.at("total")));
}

TEST_F(GroupReport, TextFitsEightyColumnsAndCsvHasARowPerHouse) {
  const auto text = group_day();
  ASSERT_EQ(text.status, 0) << text.err;
  std::istringstream lines(text.out);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80U) << line;
  EXPECT_NE(text.out.find("Takings of the group's houses on " + date_), std::string::npos) << text.out;

  const auto csv = group_day("--csv");
  ASSERT_EQ(csv.status, 0) << csv.err;
  EXPECT_TRUE(csv.out.starts_with("house,checkouts,rooms,refunds,salon,no_shows,fees,takings\r\nnorth,"))
      << csv.out;
  EXPECT_NE(csv.out.find("\r\nsouth,"), std::string::npos) << csv.out;
  EXPECT_NE(csv.out.find("\r\nwest,"), std::string::npos) << csv.out;
}

TEST_F(GroupReport, DayWithoutAnyLineGivesEachHouseZeros) {
  std::vector<std::string> words{"group", "report", "day", "1999-01-01", "--db", server_.conninfo(), "--csv"};
  const auto run = support::run_in(folders_.front()->path(), words);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("north,0,0,0,0,0,0,0\r\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("checkouts,rooms,refunds,salon,no_shows,fees,takings\r\n0,0,0,0,0,0,0\r\n"),
            std::string::npos)
      << run.out;
}

// A void receipt takes nothing, on the server as in the house's own day.
TEST(GroupReportVoid, ReceiptTakesNothing) {
  const db_test::scratch_database server;
  const support::scoped_temp_dir dir{"hotel-group-"};
  const std::string at = "2027-01-04T10:00:00+01:00 ann pts/1 ";
  support::write_file(dir.path() / "journal.txt",
                      at + "checkout 1 1 101 Anna Berg Oslo 555 S 150 3 450 0 67.5 22.5 540\n" + at +
                          "checkout 2 1 102 Anna Berg Oslo 555 S 100 1 100 0 15 5 120\n" + at + "void 2\n");
  ASSERT_EQ(db_test::export_house(dir.path(), server.conninfo(), "north").status, 0);
  const auto run = support::run_in(
      dir.path(), {"group", "report", "day", "2027-01-04", "--db", server.conninfo(), "--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  const json row = json::parse(run.out).at("houses").at(0);
  std::map<std::string, std::int64_t> own = own_takings(dir.path(), "2027-01-04");
  EXPECT_EQ(own["rooms"], 54000);
  EXPECT_EQ(cents(row.at("rooms")), own["rooms"]);
  EXPECT_EQ(row.at("checkouts").get<std::int64_t>(), 1);
}

/// The local day `offset` days from today, YYYY-MM-DD, as the program counts today.
std::string day_from_today(int offset) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  local.tm_mday += offset;
  local.tm_hour = 12;  // clear of a change of the clocks
  local.tm_isdst = -1;
  std::mktime(&local);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

// A house's no-shows: yesterday a fee of 30.125 whose receipt a void names,
// which takes nothing (written by hand, as the day has passed); today the
// program's own no-show of a reservation due yesterday, its fee 25, beside a
// reservation the program made for today. On the server the house's days and
// period equal its own reports to the cent, and the group's row, with a house
// that took no fee, is the sum of the houses'.
TEST(GroupReportNoShows, FeesAsTheHouseOwnReportsAndAVoidedOneNone) {
  const db_test::scratch_database server;
  const support::scoped_temp_dir east{"hotel-group-"};
  const support::scoped_temp_dir north{"hotel-group-"};
  const std::string yesterday = day_from_today(-1);
  const std::string today = day_from_today(0);
  const std::string at = day_from_today(-3) + "T09:00:00+00:00 ann pts/1 ";
  const std::string then = yesterday + "T18:00:00+00:00 ann pts/1 ";
  const std::string kept = "1 101 Anna Berg Oslo 555 S 150 " + yesterday + " 2";
  support::write_file(east.path() / "journal.txt",
                      at + "reserve " + kept + "\n" + at + "reserve 2 102 Bo Kay Rome 666 S 120 " +
                          yesterday + " 1\n" + then + "no-show-fee 1 2 30.125 gone\n" + then + "void 1\n");
  support::write_file(east.path() / "reservations.txt", kept + "\n");
  ASSERT_NO_FATAL_FAILURE(db_test::command(
      east.path(), {"reserve", "--room", "103", "--arrive", today, "--nights", "1", "--first", "Cy",
                    "--family", "Dee", "--city", "Nice", "--phone", "777", "--charge", "100"}));
  ASSERT_NO_FATAL_FAILURE(db_test::command(east.path(), {"no-show", "1", "--reason", "x", "--fee", "25"}));
  db_test::visit_screens(north.path(), houses.front().visits);
  ASSERT_EQ(db_test::export_house(east.path(), server.conninfo(), "east").status, 0);
  ASSERT_EQ(db_test::export_house(north.path(), server.conninfo(), "north").status, 0);
  // The fees go with the program's own figure of each, to the cent.
  data::os::database db = server.connect();
  EXPECT_EQ(db_test::value(db,
                           "select string_agg((amounts->>'fee')::numeric(15, 2)::text, ' ' order by line) "
                           "from hotel.journal_lines where kind = 'no-show-fee'"),
            "30.13 25.00");

  const auto group = [&](std::vector<std::string> words) {
    words.insert(words.begin(), {"group", "report"});
    words.insert(words.end(), {"--db", server.conninfo(), "--json"});
    const auto run = support::run_in(east.path(), words);
    EXPECT_EQ(run.status, 0) << run.err;
    return json::parse(run.out);
  };
  // The fee of each day as the house's own day report takes it: none voided.
  const std::map<std::string, std::int64_t> fee_on{{yesterday, 0}, {today, 2500}};
  for (const auto& [date, fee] : fee_on) {
    SCOPED_TRACE(date);
    const json report = group({"day", date});
    ASSERT_EQ(report.at("houses").size(), 2U);
    const json& row = report.at("houses").at(0);
    ASSERT_EQ(row.at("house"), "east");
    std::map<std::string, std::int64_t> own = own_takings(east.path(), date);
    EXPECT_EQ(own["no-show fees"], fee);
    EXPECT_EQ(cents(row.at("no_shows")), own["no-show fees"]);
    EXPECT_EQ(cents(row.at("takings")), own["total"]);
    const json& other = report.at("houses").at(1);
    for (const char* key : {"no_shows", "takings"}) {
      EXPECT_EQ(cents(report.at("group").at(0).at(key)), cents(row.at(key)) + cents(other.at(key))) << key;
    }
  }
  const std::string from = day_from_today(-3);
  const json period = group({"period", "--from", from, "--to", today});
  const std::map<std::string, std::int64_t> own = own_period(east.path(), from, today);
  EXPECT_EQ(own.at("no-shows"), 2500);
  const json& row = period.at("houses").at(0);
  EXPECT_EQ(cents(row.at("no_shows")), own.at("no-shows"));
  EXPECT_EQ(cents(row.at("takings")), own.at("total"));
  const std::map<std::string, std::int64_t> north_own = own_period(north.path(), from, today);
  EXPECT_EQ(cents(period.at("houses").at(1).at("takings")), north_own.at("total"));
  EXPECT_EQ(cents(period.at("group").at(0).at("no_shows")), 2500);
  EXPECT_EQ(cents(period.at("group").at(0).at("takings")), own.at("total") + north_own.at("total"));
}

// A server of the schema before the no-shows counted: the takings' functions
// of then, and a no-show's line sent without its amounts. The export makes
// the functions anew, and the fee counts from the line's fields, rounded as
// the house's own day report rounds it.
TEST(GroupReportSchema, OlderServerGainsTheNoShowsByTheExport) {
  const db_test::scratch_database server;
  const support::scoped_temp_dir dir{"hotel-group-"};
  const std::string at = "2027-01-04T10:00:00+01:00 ann pts/1 ";
  support::write_file(
      dir.path() / "journal.txt",
      at + "reserve 1 101 Anna Berg Oslo 555 S 150 2027-01-03 1\n" + at + "no-show-fee 1 1 25.125 gone\n");
  ASSERT_EQ(db_test::export_house(dir.path(), server.conninfo(), "north").status, 0);
  {
    data::os::database db = server.connect();
    const std::string old_columns =
        "returns table (house text, checkouts bigint, rooms numeric(15, 2), refunds numeric(15, 2), salon "
        "numeric(15, 2), fees numeric(15, 2), takings numeric(15, 2)) language sql stable as $$ select "
        "''::text, 0::bigint, 0::numeric(15, 2), 0::numeric(15, 2), 0::numeric(15, 2), 0::numeric(15, 2), "
        "0::numeric(15, 2) $$";
    for (const std::string& sql : {
             std::string("drop function hotel.group_day_total(date)"),
             std::string("drop function hotel.group_day(date)"),
             std::string("drop function hotel.group_period_total(date, date)"),
             std::string("drop function hotel.group_period(date, date)"),
             std::string("drop view hotel.no_show_fees"),
             "create function hotel.group_period(from_day date, to_day date) " + old_columns,
             "create function hotel.group_day(on_day date) " + old_columns,
             std::string("update hotel.journal_lines set amounts = '{}' where kind = 'no-show-fee'"),
             std::string("delete from hotel.schema_version"),
             std::string("insert into hotel.schema_version (version) values (1), (2)"),
         }) {
      (void)db_test::query(db, sql);
    }
  }
  const auto up = db_test::export_house(dir.path(), server.conninfo(), "north");
  ASSERT_EQ(up.status, 0) << up.err;
  data::os::database db = server.connect();
  EXPECT_EQ(
      db_test::value(db, "select string_agg(version::text, ' ' order by version) from hotel.schema_version"),
      "1 2 3");
  const auto run = support::run_in(
      dir.path(), {"group", "report", "day", "2027-01-04", "--db", server.conninfo(), "--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  const json row = json::parse(run.out).at("houses").at(0);
  std::map<std::string, std::int64_t> own = own_takings(dir.path(), "2027-01-04");
  EXPECT_EQ(own["no-show fees"], 2513);
  EXPECT_EQ(cents(row.at("no_shows")), own["no-show fees"]);
  EXPECT_EQ(cents(row.at("takings")), own["total"]);
}

TEST(GroupReportRefuses, PeriodWhoseStartIsAfterItsEnd) {
  const support::scoped_temp_dir dir{"hotel-group-"};
  const auto run = support::run_in(dir.path(), {"group", "report", "period", "--from", "2027-01-02", "--to",
                                                "2027-01-01", "--db", "host=/nowhere"});
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(run.err.starts_with("hotel: --from 2027-01-02 is later than --to 2027-01-01\n")) << run.err;
}

TEST(GroupReportRefuses, ServerThatHoldsNoBooksYet) {
  const db_test::scratch_database server;
  const support::scoped_temp_dir dir{"hotel-group-"};
  const auto run = support::run_in(dir.path(), {"group", "report", "day", "--db", server.conninfo()});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "hotel: the server holds no house's books yet: hotel export sends them\n");
}

}  // namespace
