// The day close and the period reports over one journal of three days, each
// closed at its end: the closes number without a gap and carry the grand
// total, a correction made after a close belongs to the next one, and the
// takings of each day agree to the cent three ways, as the day report, the
// period report and the close have them. Every row of checkouts adds up to
// its total, its rounding with it.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "command_run.h"
#include "files.h"
#include "scoped_temp_dir.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Each day's lines, their bills as the rules make them; receipts 1 and 3 and
// 6 round by a cent down, up and up, receipt 2 down.
constexpr const char* first_day =
    "2026-12-20T09:00:00+01:00 ann pts/1 booking 101 Ann Lee Rome 555 S 112.37 1\n"
    "2026-12-20T09:10:00+01:00 ann pts/1 checkout 1 1 101 Ann Lee Rome 555 S 112.37 1 112.37 0 16.8555 "
    "5.6185 "
    "134.844\n"
    "2026-12-20T10:00:00+01:00 ann pts/1 booking 102 Bo Kay Oslo 666 D 750.125 1\n"
    "2026-12-20T10:10:00+01:00 ann pts/1 checkout 2 1 102 Bo Kay Oslo 666 D 750.125 1 750.125 75.0125 "
    "112.51875 37.50625 825.1375\n"
    "2026-12-20T11:00:00+01:00 ann pts/1 salon 4 50 2026-12-31\n"
    "2026-12-20T12:00:00+01:00 ann pts/1 charge Taxi 100 10\n"
    "2026-12-20T13:00:00+01:00 ann pts/1 payroll S 8 12.8 51.2 S 8 12.8 51.2\n";

// A void receipt, a credit note for a receipt of the first day (closed by
// then), a salon booking of the first day cancelled.
constexpr const char* second_day =
    "2026-12-21T09:00:00+01:00 bob pts/2 booking 103 Cy Dee Nice 777 T 149.48 1\n"
    "2026-12-21T09:10:00+01:00 bob pts/2 checkout 3 1 103 Cy Dee Nice 777 T 149.48 1 149.48 0 22.422 7.474 "
    "179.376\n"
    "2026-12-21T09:20:00+01:00 bob pts/2 booking 104 Di Eve Nice 778 S 223.7 1\n"
    "2026-12-21T09:30:00+01:00 bob pts/2 checkout 4 1 104 Di Eve Nice 778 S 223.7 1 223.7 0 33.555 11.185 "
    "268.44\n"
    "2026-12-21T09:31:00+01:00 bob pts/2 void 4\n"
    "2026-12-21T10:00:00+01:00 bob pts/2 refund 5 1 1 101 Ann Lee Rome 555 S 112.37 1 -112.37 0 -16.8555 "
    "-5.6185 -134.844 charged_twice\n"
    "2026-12-21T11:00:00+01:00 bob pts/2 charge Shipper 10 11\n"
    "2026-12-21T12:00:00+01:00 bob pts/2 cancel salon 4 50 2026-12-31 moved\n";

constexpr const char* third_day =
    "2026-12-22T09:00:00+01:00 ann pts/1 booking 105 Eva Fox Bonn 888 D 310.29 1\n"
    "2026-12-22T09:10:00+01:00 ann pts/1 checkout 6 1 105 Eva Fox Bonn 888 D 310.29 1 310.29 0 46.5435 "
    "15.5145 "
    "372.348\n"
    "2026-12-22T10:00:00+01:00 ann pts/1 reverse 1 Taxi -100 -10 wrong_taxi\n"
    "2026-12-22T11:00:00+01:00 ann pts/1 salon 3 60 2027-01-02\n";

const std::vector<std::string> days{"2026-12-20", "2026-12-21", "2026-12-22"};

void append(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::app | std::ios::binary);
  out << text;
}

/// An amount of a JSON report in cents.
std::int64_t cents(const json& amount) { return std::llround(amount.get<double>() * 100); }

json report_json(const fs::path& dir, std::vector<std::string> words) {
  words.emplace_back("--json");
  const auto run = support::run_in(dir, words);
  EXPECT_EQ(run.status, 0) << run.err;
  return json::parse(run.out);
}

/// The amount of the row of `source` in a section of source and amount rows.
std::int64_t source_amount(const json& rows, const std::string& source) {
  for (const json& row : rows) {
    if (row.at("source") == source) return cents(row.at("amount"));
  }
  ADD_FAILURE() << "no row " << source;
  return 0;
}

/// True when the row's sub total - discount + tax + service tax + rounding is its total, to the cent.
bool adds_up(const json& row) {
  return cents(row.at("sub_total")) - cents(row.at("discount")) + cents(row.at("tax")) +
             cents(row.at("service_tax")) + cents(row.at("rounding")) ==
         cents(row.at("total"));
}

int close_in(const fs::path& dir) { return support::run_in(dir, {"close"}).status; }

/// A folder of the three days, each closed at its end, and then closed once more with nothing since.
class ClosedDays : public ::testing::Test {
 protected:
  void SetUp() override {
    journal_ = dir_.path() / "journal.txt";
    for (const char* day : {first_day, second_day, third_day}) {
      append(journal_, day);
      ASSERT_EQ(close_in(dir_.path()), 0);
      if (first_close_.empty()) first_close_ = support::run_in(dir_.path(), {"report", "close", "1"}).out;
    }
    const auto empty = support::run_in(dir_.path(), {"close", "--reason", "closed twice"});
    ASSERT_EQ(empty.status, 0) << empty.err;
    empty_close_ = empty.out;
  }

  support::scoped_temp_dir dir_{"hotel-close-"};
  fs::path journal_;
  std::string first_close_;  ///< close 1's report, printed when it was made
  std::string empty_close_;  ///< what the last close said
};

TEST_F(ClosedDays, ClosesNumberWithoutAGapAndCarryTheGrandTotal) {
  const json closes = report_json(dir_.path(), {"report", "closes"}).at("closes");
  ASSERT_EQ(closes.size(), 4U);
  std::int64_t carried = 0;
  for (std::size_t at = 0; at < closes.size(); ++at) {
    const json& c = closes[at];
    EXPECT_EQ(c.at("close"), at + 1);
    carried += cents(c.at("takings"));
    EXPECT_EQ(cents(c.at("grand_total")), carried) << "close " << at + 1;
  }
  EXPECT_EQ(carried, 157687);  // 1179.98 - 154.46 + 551.35
  // Each close covers the lines after the one before it: 7 lines, then the
  // `chain` line that a change after lines added by hand writes before its
  // own, and close 1's own; 8 lines, a `chain` line and close 2; 4 lines.
  EXPECT_EQ(closes[0].at("first_line"), 1);
  EXPECT_EQ(closes[0].at("last_line"), 7);
  EXPECT_EQ(closes[1].at("first_line"), 10);
  EXPECT_EQ(closes[1].at("last_line"), 17);
  EXPECT_EQ(closes[2].at("first_line"), 20);
  EXPECT_EQ(closes[2].at("last_line"), 23);
  // Each holds the chain's hash at its period's end.
  for (const json& c : closes) EXPECT_EQ(c.at("chain").get<std::string>().size(), 64U) << c;
  EXPECT_EQ(closes[1].at("first_receipt"), 3);
  EXPECT_EQ(closes[1].at("last_receipt"), 5);
  // The last covers nothing, says so, and carries the grand total unchanged.
  EXPECT_TRUE(closes[3].at("empty").get<bool>());
  EXPECT_TRUE(closes[3].at("first_line").is_null());
  EXPECT_EQ(closes[3].at("reason"), "closed twice");
  EXPECT_EQ(empty_close_,
            "Close 4: nothing since close 3; grand total 1576.87. Print it with: hotel report close 4\n");
}

TEST_F(ClosedDays, ACorrectionAfterACloseBelongsToTheNextOne) {
  // The credit note for receipt 1 came after close 1: close 1 reads as it did, close 2 has it.
  EXPECT_EQ(support::run_in(dir_.path(), {"report", "close", "1"}).out, first_close_);
  const json second = report_json(dir_.path(), {"report", "close", "2"});
  EXPECT_EQ(source_amount(second.at("takings"), "refunds"), -13484);
  EXPECT_EQ(source_amount(second.at("takings"), "carried from earlier closes"), 117998);
  const std::set<std::pair<std::string, int>> counts = [&] {
    std::set<std::pair<std::string, int>> found;
    for (const json& k : second.at("changes")) found.emplace(k.at("kind"), k.at("count"));
    return found;
  }();
  const std::set<std::pair<std::string, int>> expected{{"booking", 2}, {"checkout", 2}, {"void", 1},
                                                       {"refund", 1},  {"charge", 1},   {"cancel_salon", 1}};
  EXPECT_EQ(counts, expected);
  // The rooms' bills of the period, the void receipt left out and the credit note in, add up.
  const json& bills = second.at("bills").at(0);
  EXPECT_TRUE(adds_up(bills)) << bills;
  EXPECT_EQ(cents(bills.at("total")), source_amount(second.at("takings"), "rooms") - 13484);
}

TEST_F(ClosedDays, EachDaysTakingsAgreeInTheDayReportThePeriodReportAndItsClose) {
  const json period =
      report_json(dir_.path(), {"report", "period", "--from", days.front(), "--to", days.back()});
  const json& by_day = period.at("days");
  ASSERT_EQ(by_day.size(), days.size() + 1);  // a row a day, and their total
  std::int64_t sum = 0;
  for (std::size_t at = 0; at < days.size(); ++at) {
    const json day = report_json(dir_.path(), {"report", "day", days[at]});
    const std::int64_t taken = source_amount(day.at("takings"), "total");
    EXPECT_EQ(by_day[at].at("date"), days[at]);
    EXPECT_EQ(cents(by_day[at].at("total")), taken) << days[at];
    const json close = report_json(dir_.path(), {"report", "close", std::to_string(at + 1)});
    EXPECT_EQ(source_amount(close.at("takings"), "period total"), taken) << days[at];
    EXPECT_EQ(source_amount(close.at("takings"), "rooms"), source_amount(day.at("takings"), "rooms"));
    EXPECT_EQ(source_amount(close.at("takings"), "salon"), source_amount(day.at("takings"), "salon"));
    // The day's checkout sums add up with their rounding, and the period's day of checkouts is the same.
    const json& checkouts = day.at("checkout_sums").at(0);
    EXPECT_TRUE(adds_up(checkouts)) << checkouts;
    sum += taken;
  }
  EXPECT_EQ(by_day.back().at("date"), "total");
  EXPECT_EQ(cents(by_day.back().at("total")), sum);
  EXPECT_EQ(source_amount(period.at("sources"), "total"), sum);
  for (const char* section : {"checkouts", "refunds"}) {
    for (const json& row : period.at(section)) EXPECT_TRUE(adds_up(row)) << section << ' ' << row;
  }
  // The rounding is not left out: the first day's two receipts each round a cent down.
  EXPECT_EQ(cents(period.at("checkouts").at(0).at("rounding")), -2);
  EXPECT_EQ(
      cents(report_json(dir_.path(), {"report", "day", days[0]}).at("checkout_sums").at(0).at("rounding")),
      -2);
}

TEST_F(ClosedDays, APeriodTakesItsFirstAndLastDayAndNoOther) {
  const json period = report_json(dir_.path(), {"report", "period", "--from", days[1], "--to", days[1]});
  ASSERT_EQ(period.at("days").size(), 2U);
  EXPECT_EQ(period.at("days")[0].at("date"), days[1]);
  EXPECT_EQ(cents(period.at("days")[0].at("total")), -15446);
  // Payroll and income take the journal's entries of their dates beside the running totals.
  const auto entries = [&](const std::string& report, const std::string& from, const std::string& to) {
    return report_json(dir_.path(), {"report", report, "--from", from, "--to", to});
  };
  EXPECT_EQ(entries("payroll", days[0], days[0]).at("period_payroll").size(), 1U);
  EXPECT_TRUE(entries("payroll", days[1], days[2]).at("period_payroll").empty());
  const json income = entries("income", days[1], days[2]);
  ASSERT_EQ(income.at("period_charges").size(), 2U);  // the shipper's charge, and the taxi's reversal
  EXPECT_EQ(income.at("period_charges")[0].at("branch"), "Shipper");
  EXPECT_EQ(cents(income.at("period_charges")[1].at("fee")), -1000);
}

TEST(Close, AFirstCloseOfAnEmptyFolderSaysSo) {
  const support::scoped_temp_dir dir{"hotel-close-empty-"};
  const auto run = support::run_in(dir.path(), {"close"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(
      run.out,
      "Close 1: nothing since the journal began; grand total 0.00. Print it with: hotel report close 1\n");
  const auto report = support::run_in(dir.path(), {"report", "close", "1"});
  EXPECT_NE(report.out.find("Nothing since the last close."), std::string::npos) << report.out;
}

TEST(Close, ALineOfThePeriodThatDoesNotReadIsMendedFirst) {
  const support::scoped_temp_dir dir{"hotel-close-damaged-"};
  const fs::path journal = dir.path() / "journal.txt";
  constexpr const char* damaged = "2026-12-20T14:00:00+01:00 ann pts/1 checkout 7 1 101 Ann\n";
  append(journal, std::string(first_day) + damaged);
  const std::string before = support::read_file(journal);
  const auto refused = support::run_in(dir.path(), {"close"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err,
            "hotel: 1 line of journal.txt since the last close does not read; mend it first (hotel check "
            "names it); nothing was changed\n");
  EXPECT_EQ(support::read_file(journal), before);
  // A line of a closed period that is damaged later does not stand in the
  // way of the next close.
  support::write_file(journal, first_day);
  ASSERT_EQ(close_in(dir.path()), 0);
  support::write_file(journal, damaged + support::read_file(journal));
  append(journal, second_day);
  const auto closed = support::run_in(dir.path(), {"close"});
  EXPECT_EQ(closed.status, 0) << closed.err;
  EXPECT_TRUE(closed.out.starts_with("Close 2: journal lines 11 to 18, receipts 3 to 5,")) << closed.out;
}

TEST(Close, ALineWithoutAHeadIsMendedFirstWhereverItIs) {
  const support::scoped_temp_dir dir{"hotel-close-headless-"};
  const fs::path journal = dir.path() / "journal.txt";
  support::write_file(journal, std::string("2026-12-20T08:00:00+01:00 ann\n") + first_day);
  const auto refused = support::run_in(dir.path(), {"close"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err,
            "hotel: 1 line of journal.txt does not read; mend it first (hotel check names it); nothing was "
            "changed\n");
  support::write_file(journal, first_day);
  EXPECT_EQ(close_in(dir.path()), 0);
}

TEST(Close, TheCheckNamesACloseMissingOrGivenTwice) {
  const support::scoped_temp_dir dir{"hotel-close-series-"};
  const fs::path journal = dir.path() / "journal.txt";
  for (int i = 0; i < 3; ++i) ASSERT_EQ(close_in(dir.path()), 0);
  const std::string closed = support::read_file(journal);
  const auto line_of = [&closed](const std::string& number) {
    const std::size_t at = closed.find(" close " + number + ' ');
    const std::size_t start = closed.rfind('\n', at) + 1;
    return closed.substr(start, closed.find('\n', at) + 1 - start);
  };
  std::string removed = closed;
  removed.erase(removed.find(line_of("2")), line_of("2").size());
  support::write_file(journal, removed);
  EXPECT_NE(support::run_in(dir.path(), {"check"}).out.find(": close 3 follows close 1: close 2 is missing"),
            std::string::npos);
  support::write_file(journal, closed + line_of("3"));
  EXPECT_NE(
      support::run_in(dir.path(), {"check"}).out.find(": close 3 is given again (the closes had reached 3)"),
      std::string::npos);
}

TEST(Close, AReasonOfBlanksIsABadCommandLine) {
  const support::scoped_temp_dir dir{"hotel-close-reason-"};
  const auto run = support::run_in(dir.path(), {"close", "--reason", "  "});
  EXPECT_EQ(run.status, 2);
  EXPECT_FALSE(fs::exists(dir.path() / "journal.txt"));
}

TEST(Close, TerminalsClosingAtOnceNeverGiveANumberTwice) {
  const support::scoped_temp_dir dir{"hotel-close-race-"};
  append(dir.path() / "journal.txt", first_day);
  constexpr int copies = 6;
  const std::string script =
      "for i in 1 2 3 4 5 6; do " + support::shell_word(HOTEL_BINARY) + " close >/dev/null & done; wait";
  ASSERT_EQ(support::run_in(dir.path(), {"-c", script}, "sh").status, 0);
  const json closes = report_json(dir.path(), {"report", "closes"}).at("closes");
  ASSERT_EQ(closes.size(), static_cast<std::size_t>(copies));
  int with_lines = 0;
  for (std::size_t at = 0; at < closes.size(); ++at) {
    EXPECT_EQ(closes[at].at("close"), at + 1);
    EXPECT_EQ(cents(closes[at].at("grand_total")), 117998);
    if (!closes[at].at("empty").get<bool>()) ++with_lines;
  }
  // One took the day's lines; each after it found nothing since.
  EXPECT_EQ(with_lines, 1);
}

}  // namespace
