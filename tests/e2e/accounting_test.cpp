// The Accounting screen as the clerk meets it: the real program under a
// pseudo-terminal, the job menu and the payroll table read back cell by cell,
// accounting.txt checked byte for byte after every entry.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "screen_session.h"
#include "terminal_session.h"

namespace {

using e2e::key_prompt;
using e2e::main_prompt;
using e2e::normal;
using e2e::placed;
using e2e::right;

constexpr std::string_view job_prompt = "Enter the type of jobs. ";
constexpr std::string_view hours_prompt = "Enter the work hours: ";
constexpr placed hours_asked{25, 14, hours_prompt};

constexpr placed job_menu[] = {
    {25, 4, "********************************"},
    {25, 5, "* Accounting *"},
    {25, 6, "* -------------------------- *"},
    {25, 7, "* Secretary->S *"},
    {25, 8, "* Security->C *"},
    {25, 9, "* Quit->Q *"},
    {25, 10, "* Maintenance & Cleaners->M*"},
    {25, 11, "********************************"},
    {25, 12, job_prompt},
};

constexpr int table_column = 15;
const std::string top_rule(51, '_');
const std::string rule = "|" + std::string(50, '_') + "|";
// As the header reads: a bar, 2 blanks, "Employee Type", a bar, "Hours Worked", ...
constexpr std::string_view header_row = "|  Employee Type|Hours Worked| Deduction|  Pay Roll|";

/// A payroll table row: the label and the three figures in their stored text form.
struct payroll_row {
  std::string_view label;
  std::string_view hours, deduction, pay_roll;

  [[nodiscard]] std::string line() const {
    return "|" + right(label, 15) + "|" + right(hours, 12) + "|" + right(deduction, 10) + "|" +
           right(pay_roll, 10) + "|";
  }
};

/// The table lines from row 2 down, each with its column, for these record rows.
std::vector<std::pair<int, std::string>> table_lines(const std::vector<payroll_row>& rows) {
  std::vector<std::pair<int, std::string>> lines{{33, "Employee Accounting"},
                                                 {table_column, top_rule},
                                                 {table_column, std::string(header_row)},
                                                 {table_column, rule}};
  for (const auto& r : rows) {
    lines.emplace_back(table_column, r.line());
    lines.emplace_back(table_column, rule);
  }
  return lines;
}

class accounting_e2e : public e2e::screen_session {
 protected:
  /// Chooses A on the main menu and waits for the job menu.
  bool enter() { return choose("a", job_prompt); }

  /// From the main menu: A, the letter and the hours, up to the payroll table's key wait.
  bool entry(std::string_view letter, std::string_view hours) {
    return visit("a", {{job_prompt, letter}, {hours_prompt, hours}});
  }

  /// Expects the payroll table of these record rows at its rows and columns,
  /// in the normal colour, with the closing prompt from column 67 of the last rule's row.
  void expect_table(const std::vector<payroll_row>& rows) {
    const auto lines = table_lines(rows);
    EXPECT_EQ(s().row_text(1), "");
    int row = 2;
    for (const auto& [column, text] : lines) {
      // row_text drops the blank that ends the prompt's first row.
      const std::string tail =
          row == static_cast<int>(lines.size()) + 1 ? std::string(key_prompt.substr(0, 13)) : "";
      EXPECT_EQ(s().row_text(row), std::string(static_cast<std::size_t>(column) - 1, ' ') + text + tail)
          << "row " << row;
      e2e::expect_colour(s(), column, row, text, normal);
      ++row;
    }
    // The prompt runs on from column 67 past the window's edge onto the next row.
    const int last = row - 1;
    EXPECT_EQ(s().text_at(67, last, 14), key_prompt.substr(0, 14));
    EXPECT_EQ(s().row_text(last + 1), key_prompt.substr(14));
    EXPECT_EQ(s().colour_at(67, last), normal);
    EXPECT_EQ(s().row_text(last + 2), "");
  }
};

using Accounting = accounting_e2e;

TEST_F(Accounting, JobMenuTextsAreYellowAtTheirPositions) {
  start();
  ASSERT_TRUE(enter());
  ASSERT_TRUE(s().wait_for_read());
  expect_menu(job_menu);
  EXPECT_TRUE(s().file_exists("accounting.txt"));
}

TEST_F(Accounting, FirstSecretaryEntryStoresItAndDrawsItsTable) {
  start();
  ASSERT_TRUE(enter());
  s().send("S\n");
  ASSERT_TRUE(expect_asked(hours_asked));
  ASSERT_TRUE(answer_last("10"));
  EXPECT_EQ(s().read_file("accounting.txt"), "S 10 16 64\n");
  // As the record row reads: a bar, 6 blanks, "Secretary", a bar, 10 blanks, "10", ...
  EXPECT_EQ(s().text_at(table_column, 6, 52), "|      Secretary|          10|        16|        64|");
  EXPECT_EQ(s().text_at(table_column, 4, 52), header_row);
  expect_table({{"Secretary", "10", "16", "64"}});
  EXPECT_EQ(s().cursor(), (std::pair{21, 8}));
  ASSERT_TRUE(leave());
  // The line break after the hours was dropped: the main menu waits for its letter.
  ASSERT_TRUE(s().wait_for_read());
  EXPECT_EQ(s().cursor(), (std::pair{5 + static_cast<int>(main_prompt.size()), 12}));
}

TEST_F(Accounting, EachEntryMovesItsJobTypeLast) {
  start();
  ASSERT_TRUE(entry("S", "10"));
  ASSERT_TRUE(leave());
  ASSERT_TRUE(entry("C", "8"));
  EXPECT_EQ(s().read_file("accounting.txt"), "S 10 16 64\nC 8 10.8 43.2\n");
  expect_table({{"Secretary", "10", "16", "64"}, {"Security", "8", "10.8", "43.2"}});
  ASSERT_TRUE(leave());
  ASSERT_TRUE(entry("S", "5"));
  EXPECT_EQ(s().read_file("accounting.txt"), "C 8 10.8 43.2\nS 15 24 96\n");
  expect_table({{"Security", "8", "10.8", "43.2"}, {"Secretary", "15", "24", "96"}});
}

struct entry_case {
  const char* name;
  const char* stored;
  const char* letter;
  const char* hours;
  const char* after;
  std::vector<payroll_row> rows;

  friend void PrintTo(const entry_case& c, std::ostream* out) { *out << c.name; }
};

class AccountingEntry : public accounting_e2e, public ::testing::WithParamInterface<entry_case> {};

TEST_P(AccountingEntry, StoresTheTotalsAndShowsThemAsStored) {
  const auto& c = GetParam();
  seeded_.emplace_back("accounting.txt", c.stored);
  start();
  ASSERT_TRUE(entry(c.letter, c.hours));
  EXPECT_EQ(s().read_file("accounting.txt"), c.after);
  expect_table(c.rows);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AccountingEntry,
    ::testing::Values(entry_case{"FractionalSecurityHours",
                                 "",
                                 "c",
                                 "7.5",
                                 "C 7.5 10.125 40.5\n",
                                 {{"Security", "7.5", "10.125", "40.5"}}},
                      entry_case{"ZeroMaintenanceHoursMoveItsRecordLast",
                                 "M 3 6 24\nS 10 16 64\n",
                                 "M",
                                 "0",
                                 "S 10 16 64\nM 3 6 24\n",
                                 {{"Secretary", "10", "16", "64"}, {"Maintenance", "3", "6", "24"}}},
                      entry_case{"ZeroMaintenanceHoursAddARecord",
                                 "S 10 16 64\n",
                                 "m",
                                 "0",
                                 "S 10 16 64\nM 0 0 0\n",
                                 {{"Secretary", "10", "16", "64"}, {"Maintenance", "0", "0", "0"}}},
                      entry_case{"NegativeHoursLowerTheTotals",
                                 "S 10 16 64\n",
                                 "S",
                                 "-2",
                                 "S 8 12.8 51.2\n",
                                 {{"Secretary", "8", "12.8", "51.2"}}},
                      entry_case{"EveryDigitStoredSixShown",
                                 "",
                                 "S",
                                 "123.4567",
                                 "S 123.4567 197.53072 790.12288\n",
                                 {{"Secretary", "123.457", "197.531", "790.123"}}},
                      entry_case{"NextEntryAddsToTheStoredDigits",
                                 "S 123.457 197.531 790.123\n",
                                 "S",
                                 "1",
                                 "S 124.457 199.131 796.523\n",
                                 {{"Secretary", "124.457", "199.131", "796.523"}}},
                      // Money to the cent where six digits would drop it; hours keep six digits.
                      entry_case{"PayRollOfAMillionShowsItsCents",
                                 "",
                                 "M",
                                 "154321.3",
                                 "M 154321.3 308642.6 1234570.4\n",
                                 {{"Maintenance", "154321", "308642.6", "1234570.4"}}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(Accounting, WideRowPushesOnlyItsOwnClosingBar) {
  // 11 characters in its 10-column field: the row's closing bar moves one column right.
  seeded_.emplace_back("accounting.txt", "M 1543210 2469136 12345678.91\nS 10 16 64\n");
  start();
  ASSERT_TRUE(entry("S", "0"));
  EXPECT_EQ(s().text_at(66, 6, 2), "1|");
  EXPECT_EQ(s().text_at(66, 8, 2), "| ");
}

TEST_F(Accounting, QuitReturnsAtOnceAndStoresNothing) {
  seeded_.emplace_back("accounting.txt", "S 10 16 64\n");
  start();
  ASSERT_TRUE(enter());
  s().send("q\n");
  ASSERT_TRUE(await(main_prompt));
  EXPECT_EQ(s().raw_output().find(hours_prompt), std::string::npos);
  EXPECT_EQ(s().read_file("accounting.txt"), "S 10 16 64\n");
}

TEST_F(Accounting, QuitOnTheFirstVisitLeavesAnEmptyFile) {
  start();
  ASSERT_TRUE(enter());
  s().send("Q\n");
  ASSERT_TRUE(await(main_prompt));
  EXPECT_TRUE(s().file_exists("accounting.txt"));
  EXPECT_EQ(s().read_file("accounting.txt"), "");
}

TEST_F(Accounting, WrongLetterSaysSoAndWaitsForAKey) {
  seeded_.emplace_back("accounting.txt", "S 10 16 64\n");
  start();
  ASSERT_TRUE(enter());
  s().send("x\n");
  ASSERT_TRUE(await("Please try again"));
  ASSERT_TRUE(s().wait_for_read());
  // At the cursor, where the Enter after the letter left it.
  EXPECT_EQ(s().row_text(13), "Please try again");
  EXPECT_EQ(s().colour_at(1, 13), normal);
  EXPECT_EQ(s().raw_output().find(hours_prompt), std::string::npos);
  EXPECT_TRUE(s().running());
  ASSERT_TRUE(leave());
  EXPECT_EQ(s().read_file("accounting.txt"), "S 10 16 64\n");
}

TEST_F(Accounting, HoursThatAreNoNumberAreAskedAgainInPlace) {
  start();
  ASSERT_TRUE(enter());
  s().send("c\n");
  ASSERT_TRUE(await(hours_prompt));
  s().send("eight hours\n");
  // Alone on its row: the refused answer is gone, so the next one is not read against its rest.
  ASSERT_TRUE(expect_asked(hours_asked));
  ASSERT_TRUE(answer_last("8"));
  EXPECT_EQ(s().read_file("accounting.txt"), "C 8 10.8 43.2\n");
  expect_table({{"Security", "8", "10.8", "43.2"}});
}

TEST_F(Accounting, VisitsAroundAShippingVisitSeeAllRecords) {
  seeded_.emplace_back("accounting.txt", "S 10 16 64\nC 8 10.8 43.2\n");
  seeded_.emplace_back("shipping.txt", "Taxi 100 10\nShipper 100 110\n");
  start();
  ASSERT_TRUE(entry("M", "1"));
  expect_table(
      {{"Secretary", "10", "16", "64"}, {"Security", "8", "10.8", "43.2"}, {"Maintenance", "1", "2", "8"}});
  ASSERT_TRUE(leave());
  ASSERT_TRUE(visit("s", {{"Enter Your Choice. ", "t"}, {"Enter The money to be Charged.", "100"}}));
  // The shipping table's rows at column 12: the two stored charges, then the new one.
  const std::string shipping_row =
      std::string(11, ' ') + "|" + right("Taxi", 27) + "|" + right("100", 15) + "|";
  EXPECT_EQ(s().row_text(6), shipping_row + right("10", 10) + "|");
  EXPECT_EQ(s().row_text(8), std::string(11, ' ') + "|" + right("Shipper", 24) + "|" + right("100", 15) +
                                 "|" + right("110", 10) + "|");
  EXPECT_EQ(s().row_text(10), shipping_row + right("10", 10) + "|");
  ASSERT_TRUE(leave());
  ASSERT_TRUE(entry("s", "5"));
  EXPECT_EQ(s().read_file("accounting.txt"), "C 8 10.8 43.2\nM 1 2 8\nS 15 24 96\n");
  expect_table(
      {{"Security", "8", "10.8", "43.2"}, {"Maintenance", "1", "2", "8"}, {"Secretary", "15", "24", "96"}});
}

class AccountingSmallWindow : public accounting_e2e, public ::testing::WithParamInterface<int> {};

TEST_P(AccountingSmallWindow, ScrollsALongTableWhole) {
  const int height = GetParam();
  seeded_.emplace_back("accounting.txt", "S 10 16 64\nC 8 10.8 43.2\n");
  start(80, height);
  ASSERT_TRUE(entry("M", "1"));
  EXPECT_EQ(s().read_file("accounting.txt"), "S 10 16 64\nC 8 10.8 43.2\nM 1 2 8\n");
  // The rows the table takes in a window tall enough: row 1 blank, the lines from row 2 to 11,
  // the prompt from column 67 of row 11 running on to row 12.
  std::vector<std::string> full{""};
  for (const auto& [column, text] : table_lines({{"Secretary", "10", "16", "64"},
                                                 {"Security", "8", "10.8", "43.2"},
                                                 {"Maintenance", "1", "2", "8"}})) {
    full.push_back(std::string(static_cast<std::size_t>(column) - 1, ' ') + text);
  }
  full.back() += key_prompt.substr(0, 13);  // row_text drops the blank that ends the row
  full.emplace_back(key_prompt.substr(14));
  // Past the last row the window scrolls as a terminal does: the top rows go, and every
  // later line stands whole, one per row, at its column, in its order.
  const int scrolled = std::max(0, static_cast<int>(full.size()) - height);
  for (int row = 1; row <= height; ++row) {
    const auto at = static_cast<std::size_t>(row - 1) + static_cast<std::size_t>(scrolled);
    EXPECT_EQ(s().row_text(row), at < full.size() ? full[at] : "") << "row " << row;
  }
  ASSERT_TRUE(leave());
}

// 8 rows put a record row and its rules past the last row; 12 is just tall enough.
INSTANTIATE_TEST_SUITE_P(Heights, AccountingSmallWindow, ::testing::Values(6, 8, 10, 11, 12),
                         [](const auto& test) { return "Rows" + std::to_string(test.param); });

TEST_F(Accounting, RewriteThatFailsSaysSoBelowTheTable) {
  seeded_.emplace_back("accounting.txt", "S 10 16 64\n");
  start();
  // A directory in the scratch file's place: the new accounting.txt cannot be written.
  std::filesystem::create_directory(s().dir() / "rooms.txt");
  ASSERT_TRUE(entry("C", "8"));
  EXPECT_EQ(s().read_file("accounting.txt"), "S 10 16 64\n");
  EXPECT_EQ(s().row_text(6), std::string(14, ' ') + "|      Secretary|          10|        16|        64|");
  EXPECT_EQ(s().row_text(8), "Error writing the file");
  EXPECT_EQ(s().row_text(9), key_prompt);
  ASSERT_TRUE(leave());
}

TEST_F(Accounting, EntryThatCannotOpenTheFileSaysSoBelowTheTable) {
  start();
  // A link to a missing folder: the entry's pass cannot open accounting.txt,
  // and its rewrite then puts a new file in the link's place.
  std::filesystem::remove(s().dir() / "accounting.txt");
  std::filesystem::create_symlink("missing/accounting.txt", s().dir() / "accounting.txt");
  ASSERT_TRUE(entry("s", "10"));
  EXPECT_EQ(s().read_file("accounting.txt"), "S 10 16 64\n");
  EXPECT_EQ(s().row_text(6), std::string(14, ' ') + "|      Secretary|          10|        16|        64|");
  EXPECT_EQ(s().row_text(8), "Error opening the file");
  EXPECT_EQ(s().row_text(9), key_prompt);
  ASSERT_TRUE(leave());
}

}  // namespace
