// The Shipping screen as the clerk meets it: the real program under a
// pseudo-terminal, the branch menu and the income table read back cell by
// cell, shipping.txt checked byte for byte after every charge.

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

constexpr std::string_view choice_prompt = "Enter Your Choice. ";
constexpr std::string_view amount_prompt = "Enter The money to be Charged.";
constexpr std::string_view wrong_key = "Wrong key pressed, try again";
constexpr placed amount_asked{33, 13, amount_prompt};

constexpr placed branch_menu[] = {
    {33, 4, "****************"}, {33, 5, "Shipping"}, {33, 6, " ------------ "},    {33, 7, "Taxi->T"},
    {33, 8, " Shipping->S "},    {33, 9, "Quit->Q"},  {33, 10, "****************"}, {33, 11, choice_prompt},
};

constexpr int table_column = 12;
const std::string top_rule(58, '_');
const std::string rule = "|" + std::string(57, '_') + "|";

const std::string header_row = "|" + right("Branches(Taxi,Shipping)", 30) + "|" +
                               right("Amount Claimed", 15) + "|" + right("Hotel Fee", 10) + "|";
const std::string blank_row =
    "|" + std::string(30, ' ') + "|" + std::string(15, ' ') + "|" + std::string(10, ' ') + "|";

/// A stored charge as the table shows it: the branch in 31 minus its length, the numbers as stored.
struct charge {
  std::string_view branch, amount, fee;
  /// The amount and the fee as the file keeps them, where they need more
  /// digits than the screen shows.
  std::string_view stored_amount = {}, stored_fee = {};

  [[nodiscard]] std::string line() const {
    return "|" + right(branch, 31 - branch.size()) + "|" + right(amount, 15) + "|" + right(fee, 10) + "|";
  }
  [[nodiscard]] std::string stored() const {
    const std::string_view kept_amount = stored_amount.empty() ? amount : stored_amount;
    const std::string_view kept_fee = stored_fee.empty() ? fee : stored_fee;
    return std::string(branch) + " " + std::string(kept_amount) + " " + std::string(kept_fee) + "\n";
  }
};

std::string totals_row(std::string_view label, std::string_view total) {
  return "|" + right(label, 30) + "|" + std::string(15, ' ') + "|" + right(total, 10) + "|";
}

/// The income table's lines from row 2 down, each with its column, the closing prompt last.
std::vector<std::pair<int, std::string>> table_lines(const std::vector<charge>& charges,
                                                     std::string_view taxi, std::string_view ship) {
  std::vector<std::pair<int, std::string>> lines{
      {33, "Taxi and Shipping"}, {table_column, top_rule}, {table_column, header_row}, {table_column, rule}};
  for (const auto& c : charges) {
    lines.emplace_back(table_column, c.line());
    lines.emplace_back(table_column, rule);
  }
  lines.emplace_back(table_column, blank_row);
  lines.emplace_back(table_column, totals_row("Total taxi income", taxi));
  lines.emplace_back(table_column, rule);
  lines.emplace_back(table_column, totals_row("Total ship income", ship));
  lines.emplace_back(table_column, rule);
  lines.emplace_back(1, std::string(key_prompt));
  return lines;
}

std::string placed_line(const std::pair<int, std::string>& line) {
  return std::string(static_cast<std::size_t>(line.first) - 1, ' ') + line.second;
}

class shipping_e2e : public e2e::screen_session {
 protected:
  /// Chooses S on the main menu and waits for the branch menu.
  bool enter() { return choose("s", choice_prompt); }

  /// From the main menu: S, the letter and the amount, up to the income table's key wait.
  bool charge_of(std::string_view letter, std::string_view amount) {
    return visit("s", {{choice_prompt, letter}, {amount_prompt, amount}});
  }

  /// Expects the income table at its rows and columns, in the normal colour.
  void expect_table(const std::vector<charge>& charges, std::string_view taxi, std::string_view ship) {
    EXPECT_EQ(s().row_text(1), "");
    int row = 2;
    for (const auto& line : table_lines(charges, taxi, ship)) {
      EXPECT_EQ(s().row_text(row), placed_line(line)) << "row " << row;
      const auto& [column, text] = line;
      e2e::expect_colour(s(), column, row, text, normal);
      ++row;
    }
    EXPECT_EQ(s().cursor(), (std::pair{1 + static_cast<int>(key_prompt.size()), row - 1}));
    EXPECT_EQ(s().row_text(row), "");
  }
};

using Shipping = shipping_e2e;

TEST_F(Shipping, BranchMenuTextsAreYellowAtTheirPositions) {
  start();
  ASSERT_TRUE(enter());
  ASSERT_TRUE(s().wait_for_read());
  expect_menu(branch_menu);
  EXPECT_TRUE(s().file_exists("shipping.txt"));
}

TEST_F(Shipping, FirstTaxiChargeStoresItAndDrawsEveryRow) {
  start();
  ASSERT_TRUE(enter());
  s().send("T\n");
  ASSERT_TRUE(expect_asked(amount_asked));
  ASSERT_TRUE(answer_last("100"));
  EXPECT_EQ(s().read_file("shipping.txt"), "Taxi 100 10\n");
  // As the record row reads: a bar, 23 blanks, "Taxi", a bar, 12 blanks, "100", a bar, 8 blanks, "10", a bar.
  EXPECT_EQ(s().text_at(table_column, 6, 56), "|                       Taxi|            100|        10|");
  expect_table({{"Taxi", "100", "10"}}, "10", "0");
  EXPECT_EQ(s().row_text(13), key_prompt);
  ASSERT_TRUE(leave());
}

TEST_F(Shipping, ShipperRowIsNarrowerAndItsFeeIsMoreThanTheAmount) {
  start();
  ASSERT_TRUE(charge_of("S", "100"));
  // 100 x 1.1 is stored as computed; the screen shows six digits.
  EXPECT_EQ(s().read_file("shipping.txt"), "Shipper 100 110\n");
  // A bar, 17 blanks, "Shipper", a bar, 12 blanks, "100", a bar, 7 blanks, "110", a bar.
  EXPECT_EQ(s().row_text(6), std::string(11, ' ') + "|                 Shipper|            100|       110|");
  expect_table({{"Shipper", "100", "110"}}, "0", "110");
}

TEST_F(Shipping, EveryVisitListsTheChargesOfEarlierVisits) {
  start();
  ASSERT_TRUE(charge_of("t", "100"));
  ASSERT_TRUE(leave());
  ASSERT_TRUE(charge_of("T", "100"));
  EXPECT_EQ(s().read_file("shipping.txt"), "Taxi 100 10\nTaxi 100 10\n");
  expect_table({{"Taxi", "100", "10"}, {"Taxi", "100", "10"}}, "20", "0");
}

struct charge_case {
  const char* name;
  std::vector<charge> stored;
  const char* letter;
  const char* amount;
  charge added;  ///< the record the charge appends, as stored
  const char* taxi;
  const char* ship;

  friend void PrintTo(const charge_case& c, std::ostream* out) { *out << c.name; }
};

class ShippingCharge : public shipping_e2e, public ::testing::WithParamInterface<charge_case> {};

TEST_P(ShippingCharge, IsAppendedAndSummedAsStored) {
  const auto& c = GetParam();
  std::string stored;
  for (const auto& s : c.stored) stored += s.stored();
  seeded_.emplace_back("shipping.txt", stored);
  start();
  ASSERT_TRUE(charge_of(c.letter, c.amount));
  EXPECT_EQ(s().read_file("shipping.txt"), stored + c.added.stored());
  std::vector<charge> listed = c.stored;
  listed.push_back(c.added);
  expect_table(listed, c.taxi, c.ship);
}

INSTANTIATE_TEST_SUITE_P(Cases, ShippingCharge,
                         ::testing::Values(
                             // The fee, not the amount, goes into the total.
                             charge_case{"ShipperAddsItsFee",
                                         {{"Shipper", "20", "22"}},
                                         "s",
                                         "100",
                                         {"Shipper", "100", "110", "", "110"},
                                         "0",
                                         "132"},
                             charge_case{"NegativeAmountLowersItsBranch",
                                         {{"Taxi", "100", "10"}},
                                         "T",
                                         "-30",
                                         {"Taxi", "-30", "-3"},
                                         "7",
                                         "0"},
                             charge_case{"EveryDigitStoredSixShown",
                                         {{"Taxi", "100", "10"}},
                                         "T",
                                         "123.4567",
                                         {"Taxi", "123.457", "12.3457", "123.4567", "12.34567"},
                                         "22.3457",
                                         "0"},
                             charge_case{"BothBranchesTotalledApart",
                                         {{"Taxi", "37", "3.7"}, {"Shipper", "1", "1.1"}},
                                         "S",
                                         "2",
                                         {"Shipper", "2", "2.2"},
                                         "3.7",
                                         "3.3"}),
                         [](const auto& test) { return std::string(test.param.name); });

struct unstored_case {
  const char* name;
  const char* letter;
  std::string_view message;  ///< shown before the key wait; "" for none and no key wait

  friend void PrintTo(const unstored_case& c, std::ostream* out) { *out << c.name; }
};

class ShippingStoresNothing : public shipping_e2e, public ::testing::WithParamInterface<unstored_case> {};

TEST_P(ShippingStoresNothing, AfterAskingTheAmount) {
  const auto& c = GetParam();
  seeded_.emplace_back("shipping.txt", "Taxi 100 10\n");
  start();
  ASSERT_TRUE(enter());
  s().send(std::string(c.letter) + "\n");
  ASSERT_TRUE(await(amount_prompt));
  s().send("100\n");
  if (!c.message.empty()) {
    ASSERT_TRUE(await(c.message));
    ASSERT_TRUE(s().wait_for_read());
    // At the cursor, where the Enter after the amount left it.
    EXPECT_EQ(s().row_text(14), c.message);
    EXPECT_EQ(s().colour_at(1, 14), normal);
    e2e::press_key(s());
  }
  ASSERT_TRUE(await(main_prompt));
  EXPECT_EQ(s().raw_output().find(key_prompt), std::string::npos);
  EXPECT_EQ(s().read_file("shipping.txt"), "Taxi 100 10\n");
}

INSTANTIATE_TEST_SUITE_P(Letters, ShippingStoresNothing,
                         ::testing::Values(unstored_case{"Quit", "q", ""},
                                           unstored_case{"UpperQuit", "Q", ""},
                                           unstored_case{"WrongLetter", "x", wrong_key}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(Shipping, QuitOnTheFirstVisitLeavesAnEmptyFile) {
  start();
  ASSERT_TRUE(enter());
  s().send("q\n");
  ASSERT_TRUE(await(amount_prompt));
  s().send("5\n");
  ASSERT_TRUE(await(main_prompt));
  EXPECT_TRUE(s().file_exists("shipping.txt"));
  EXPECT_EQ(s().read_file("shipping.txt"), "");
}

TEST_F(Shipping, AmountThatIsNoNumberIsAskedAgainInPlace) {
  start();
  ASSERT_TRUE(enter());
  s().send("t\n");
  ASSERT_TRUE(await(amount_prompt));
  s().send("much\n");
  // Alone on its row: the refused answer is gone, so the next one is not read against its rest.
  ASSERT_TRUE(expect_asked(amount_asked));
  ASSERT_TRUE(answer_last("37"));
  EXPECT_EQ(s().read_file("shipping.txt"), "Taxi 37 3.7\n");
  expect_table({{"Taxi", "37", "3.7"}}, "3.7", "0");
}

TEST_F(Shipping, VisitAfterAccountingListsAllRecords) {
  seeded_.emplace_back("shipping.txt", "Shipper 100 110\nTaxi 100 10\n");
  seeded_.emplace_back("accounting.txt", "S 10 16 64\nC 8 10.8 43.2\nM 1 2 8\n");
  start();
  ASSERT_TRUE(visit("a", {{"Enter the type of jobs. ", "c"}, {"Enter the work hours: ", "8"}}));
  ASSERT_TRUE(leave());
  ASSERT_TRUE(charge_of("t", "50"));
  EXPECT_EQ(s().read_file("shipping.txt"), "Shipper 100 110\nTaxi 100 10\nTaxi 50 5\n");
  expect_table({{"Shipper", "100", "110"}, {"Taxi", "100", "10"}, {"Taxi", "50", "5"}}, "15", "110");
}

class ShippingSmallWindow : public shipping_e2e, public ::testing::WithParamInterface<int> {};

TEST_P(ShippingSmallWindow, ScrollsALongTableWhole) {
  const int height = GetParam();
  const std::vector<charge> stored{
      {"Taxi", "1", "0.1"}, {"Shipper", "2", "2.2"}, {"Taxi", "3", "0.3"}, {"Shipper", "4", "4.4"}};
  std::string content;
  for (const auto& c : stored) content += c.stored();
  seeded_.emplace_back("shipping.txt", content);
  start(80, height);
  ASSERT_TRUE(charge_of("T", "5"));
  EXPECT_EQ(s().read_file("shipping.txt"), content + "Taxi 5 0.5\n");
  std::vector<charge> listed = stored;
  listed.push_back({"Taxi", "5", "0.5"});
  // The rows the table takes in a window tall enough: row 1 blank, the lines from row 2 to 20,
  // the prompt on row 21.
  std::vector<std::string> full{""};
  for (const auto& line : table_lines(listed, "0.9", "6.6")) full.push_back(placed_line(line));
  ASSERT_EQ(full.size(), 21u);
  // Past the last row the window scrolls as a terminal does: the top rows go, and every
  // later line stands whole, one per row, at its column, in its order.
  const int scrolled = std::max(0, static_cast<int>(full.size()) - height);
  for (int row = 1; row <= height; ++row) {
    const auto at = static_cast<std::size_t>(row - 1) + static_cast<std::size_t>(scrolled);
    EXPECT_EQ(s().row_text(row), at < full.size() ? full[at] : "") << "row " << row;
  }
  EXPECT_EQ(s().cursor(), (std::pair{1 + static_cast<int>(key_prompt.size()), std::min(height, 21)}));
  ASSERT_TRUE(leave());
}

INSTANTIATE_TEST_SUITE_P(Heights, ShippingSmallWindow, ::testing::Values(8, 15, 20, 21),
                         [](const auto& test) { return "Rows" + std::to_string(test.param); });

TEST_F(Shipping, ChargeThatCannotBeWrittenSaysSoBelowTheTable) {
  start();
  // A directory in the file's place: the charge cannot be appended, nor
  // anything read, and the table of zeros says that it is not the file's.
  std::filesystem::remove(s().dir() / "shipping.txt");
  std::filesystem::create_directory(s().dir() / "shipping.txt");
  ASSERT_TRUE(charge_of("T", "100"));
  const auto lines = table_lines({}, "0", "0");
  for (int row = 2; row <= 10; ++row) {
    EXPECT_EQ(s().row_text(row), placed_line(lines[static_cast<std::size_t>(row - 2)]));
  }
  EXPECT_EQ(s().row_text(11), "Error opening the file");
  EXPECT_EQ(s().row_text(12), "Error writing the file");
  EXPECT_EQ(s().row_text(13), key_prompt);
  ASSERT_TRUE(leave());
}

}  // namespace
