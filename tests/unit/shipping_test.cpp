// The Shipping screen on string streams: the charge record it appends for
// each branch, the totals it sums from the stored fees, the letters that
// store nothing, amounts that are not a number, and a file that cannot be
// written.

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "screen_fixture.h"

namespace {

/// `text` right-aligned in `width` columns, as the table's fields are.
std::string right(std::string_view text, std::size_t width) {
  return std::string(width > text.size() ? width - text.size() : 0, ' ') + std::string(text);
}

std::string taxi_total_row(std::string_view total) {
  return "|" + right("Total taxi income", 30) + "|" + std::string(15, ' ') + "|" + right(total, 10) + "|";
}

std::string ship_total_row(std::string_view total) {
  return "|" + right("Total ship income", 30) + "|" + std::string(15, ' ') + "|" + right(total, 10) + "|";
}

constexpr std::string_view amount_prompt = "Enter The money to be Charged.";
constexpr std::string_view rule = "|_________________________________________________________|";

using ShippingScreen = screen_test;

struct charge_case {
  const char* name;
  const char* stored;  ///< shipping.txt before the visit
  const char* typed;   ///< letter and amount; the key wait takes the line break after it
  const char* after;   ///< shipping.txt after it
  const char* taxi;    ///< the taxi total shown
  const char* ship;    ///< the ship total shown
};

class ShippingAppendsTheCharge : public screen_test, public ::testing::WithParamInterface<charge_case> {};

TEST_P(ShippingAppendsTheCharge, AndTotalsTheStoredFees) {
  const auto& c = GetParam();
  write_file("shipping.txt", c.stored);
  type(std::string(c.typed) + "\n");
  hotel_.shipping();
  EXPECT_EQ(read_file("shipping.txt"), c.after);
  const std::string screen = last_screen(output());
  EXPECT_NE(screen.find(taxi_total_row(c.taxi)), std::string::npos) << screen;
  EXPECT_NE(screen.find(ship_total_row(c.ship)), std::string::npos) << screen;
  EXPECT_EQ(output().find("Error"), std::string::npos) << output();
}

INSTANTIATE_TEST_SUITE_P(
    Charges, ShippingAppendsTheCharge,
    ::testing::Values(
        charge_case{"FirstTaxiCharge", "", "T\n100", "Taxi 100 10\n", "10", "0"},
        charge_case{"ShipperFeeIsMoreThanTheAmount", "", "S\n100", "Shipper 100 110\n", "0", "110"},
        charge_case{"SecondTaxiCharge", "Taxi 100 10\n", "t\n100", "Taxi 100 10\nTaxi 100 10\n", "20", "0"},
        charge_case{"NegativeAmountLowersItsBranch", "Shipper 100 110\n", "s\n-50",
                    "Shipper 100 110\nShipper -50 -55\n", "0", "55"},
        charge_case{"EveryDigitStored", "", "T\n123.4567", "Taxi 123.4567 12.34567\n", "12.3457", "0"},
        charge_case{"ZeroAmount", "", "S\n0", "Shipper 0 0\n", "0", "0"},
        charge_case{"AmountOnTheLetterLine", "", "t 37", "Taxi 37 3.7\n", "3.7", "0"},
        // The table sums what is stored; it never works a fee out again.
        charge_case{"StoredFeesAreSummedAsStored", "Taxi 100 99\nShipper 1 2\n", "T\n100",
                    "Taxi 100 99\nShipper 1 2\nTaxi 100 10\n", "109", "2"},
        // Only a file edited by hand holds another word: listed, added to neither branch.
        charge_case{"OtherWordsAddToNeitherTotal", "taxi 5 5\nBus 1 1\n", "T\n100",
                    "taxi 5 5\nBus 1 1\nTaxi 100 10\n", "10", "0"},
        charge_case{"LastLineWithoutLineBreak", "Shipper 10 11", "S\n10", "Shipper 10 11\nShipper 10 11\n",
                    "0", "22"}),
    [](const auto& test) { return std::string(test.param.name); });

struct unstored_case {
  const char* name;
  const char* typed;
  const char* message;  ///< what the screen says before it returns; "" for nothing
};

class ShippingStoresNothing : public screen_test, public ::testing::WithParamInterface<unstored_case> {};

TEST_P(ShippingStoresNothing, ForQuitOrAWrongLetterAfterAskingTheAmount) {
  const auto& c = GetParam();
  write_file("shipping.txt", "Taxi 100 10\n");
  type(c.typed);
  hotel_.shipping();
  EXPECT_EQ(read_file("shipping.txt"), "Taxi 100 10\n");
  EXPECT_EQ(occurrences(output(), amount_prompt), 1u) << output();
  EXPECT_TRUE(output().ends_with(std::string(amount_prompt) + c.message)) << output();
}

INSTANTIATE_TEST_SUITE_P(
    Letters, ShippingStoresNothing,
    ::testing::Values(unstored_case{"UpperQuit", "Q\n100\n", ""}, unstored_case{"LowerQuit", "q\n100\n", ""},
                      unstored_case{"WrongLetter", "x\n100\n", "Wrong key pressed, try again"},
                      unstored_case{"DigitAsLetter", "1 100\n", "Wrong key pressed, try again"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(ShippingScreen, QuitOnTheFirstVisitCreatesTheFileEmpty) {
  type("q\n5\n");
  hotel_.shipping();
  EXPECT_TRUE(exists("shipping.txt"));
  EXPECT_EQ(read_file("shipping.txt"), "");
}

TEST_F(ShippingScreen, AmountThatIsNoNumberIsAskedAgain) {
  type("t\na hundred\n100\n\n");
  hotel_.shipping();
  EXPECT_EQ(read_file("shipping.txt"), "Taxi 100 10\n");
  // Asked again where it was first asked.
  EXPECT_EQ(occurrences(output(), "\x1b[13;33H" + std::string(amount_prompt)), 2u) << output();
}

TEST_F(ShippingScreen, EndOfInputAtTheAmountStoresNothing) {
  type("t\n");
  EXPECT_THROW(hotel_.shipping(), console::end_of_input);
  EXPECT_EQ(read_file("shipping.txt"), "");
}

TEST_F(ShippingScreen, EndOfInputAtTheKeyWaitKeepsTheCharge) {
  type("s\n100");
  EXPECT_THROW(hotel_.shipping(), console::end_of_input);
  EXPECT_EQ(read_file("shipping.txt"), "Shipper 100 110\n");
}

TEST_F(ShippingScreen, TableListsEveryStoredChargeInFileOrder) {
  write_file("shipping.txt", "Shipper 100 110\nTaxi 37 3.7\n");
  type("T\n100\n");
  hotel_.shipping();
  const std::string screen = last_screen(output());
  const std::string shipper =
      "|" + std::string(17, ' ') + "Shipper|" + right("100", 15) + "|" + right("110", 10) + "|";
  const std::string taxi37 =
      "|" + std::string(23, ' ') + "Taxi|" + right("37", 15) + "|" + right("3.7", 10) + "|";
  const std::string taxi100 =
      "|" + std::string(23, ' ') + "Taxi|" + right("100", 15) + "|" + right("10", 10) + "|";
  const auto first = screen.find(shipper);
  const auto second = screen.find(taxi37);
  const auto third = screen.find(taxi100);
  ASSERT_NE(first, std::string::npos) << screen;
  ASSERT_NE(second, std::string::npos) << screen;
  ASSERT_NE(third, std::string::npos) << screen;
  EXPECT_LT(first, second);
  EXPECT_LT(second, third);
  // A rule under the header, under each of the three records and under each totals row.
  EXPECT_EQ(occurrences(screen, rule), 6u) << screen;
  EXPECT_TRUE(screen.ends_with(std::string(rule) + "\n" + std::string(key_prompt))) << screen;
}

TEST_F(ShippingScreen, LongBranchWordGetsNoBlanks) {
  write_file("shipping.txt", "Helicopterservice 1 1\n");
  type("q\n0\n");
  hotel_.shipping();
  type("t\n0\n");
  hotel_.shipping();
  EXPECT_NE(last_screen(output()).find("|Helicopterservice|"), std::string::npos) << output();
}

TEST_F(ShippingScreen, DamagedLineIsSkippedAndNamedBelowTheTable) {
  write_file("shipping.txt", "Taxi 100 10\nTaxi lots 10\n");
  type("S\n100\n");
  hotel_.shipping();
  // The append decides nothing on the file's lines, so the charge is stored;
  // the table skips the damaged line, lists the charge after it and names the line.
  EXPECT_EQ(read_file("shipping.txt"), "Taxi 100 10\nTaxi lots 10\nShipper 100 110\n");
  const std::string screen = last_screen(output());
  EXPECT_NE(screen.find("Shipper|"), std::string::npos) << screen;
  EXPECT_NE(screen.find(taxi_total_row("10")), std::string::npos) << screen;
  EXPECT_NE(screen.find(ship_total_row("110")), std::string::npos) << screen;
  EXPECT_TRUE(screen.ends_with("\nshipping.txt line 2 cannot be read\n" + std::string(key_prompt))) << screen;
}

struct unusable_file {
  const char* name;
  std::function<void()> make;  ///< puts something unusable in shipping.txt's place
};

class ShippingWithUnusableFile : public screen_test, public ::testing::WithParamInterface<unusable_file> {};

// Nothing can be appended, nor read: below the table, whose zeros are not the
// file's, the clerk is told both.
TEST_P(ShippingWithUnusableFile, SaysSoBelowTheTable) {
  GetParam().make();
  type("t\n100\n");
  hotel_.shipping();
  const std::string screen = last_screen(output());
  EXPECT_TRUE(screen.ends_with(std::string(rule) + "\nError opening the file\nError writing the file\n" +
                               std::string(key_prompt)))
      << screen;
  EXPECT_NE(screen.find(taxi_total_row("0")), std::string::npos) << screen;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ShippingWithUnusableFile,
    ::testing::Values(
        // Opens, as a directory does, but cannot be read.
        unusable_file{"Directory", [] { std::filesystem::create_directory("shipping.txt"); }},
        // Cannot be opened at all, root or not.
        unusable_file{"LinkToItself",
                      [] { std::filesystem::create_symlink("shipping.txt", "shipping.txt"); }}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(ShippingScreen, StoredBranchShowsControlCharactersAsQuestionMarks) {
  const std::string stored = "\x1b]2;Owned\x07 5 5\n";
  write_file("shipping.txt", stored);
  type("t\n100\n");
  hotel_.shipping();
  const std::string screen = last_screen(output());
  // Ten characters shown: a field of 31 - 10, so 11 blanks before them, as for any word of ten letters.
  EXPECT_NE(
      screen.find("|" + std::string(11, ' ') + "?]2;Owned?|" + right("5", 15) + "|" + right("5", 10) + "|"),
      std::string::npos)
      << screen;
  EXPECT_EQ(screen.find("\x1b]"), std::string::npos) << screen;
  EXPECT_EQ(screen.find('\x07'), std::string::npos) << screen;
  EXPECT_EQ(read_file("shipping.txt"), stored + "Taxi 100 10\n");
}

struct huge_amount {
  const char* name;
  const char* typed;  ///< letter and amount, a refused answer followed by another
  std::size_t prompts;
  const char* after;
};

class ShippingHugeAmount : public screen_test, public ::testing::WithParamInterface<huge_amount> {};

// An amount, or its fee, whose cents could not be kept is asked again: a
// Shipper fee is 1.1 times the amount, so 9e12 still has one and 9.1e12 not.
TEST_P(ShippingHugeAmount, IsAskedAgainWhenItOrItsFeeIsNotKeptToTheCent) {
  const auto& c = GetParam();
  type(std::string(c.typed) + "\n");
  hotel_.shipping();
  EXPECT_EQ(occurrences(output(), amount_prompt), c.prompts) << output();
  EXPECT_EQ(read_file("shipping.txt"), c.after);
  EXPECT_EQ(output().find("Error"), std::string::npos) << output();
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, ShippingHugeAmount,
    ::testing::Values(huge_amount{"ShipperAtTheTop", "s\n9e12", 1, "Shipper 9e+12 9.9e+12\n"},
                      huge_amount{"ShipperPastTheTop", "s\n9.1e12\n100", 2, "Shipper 100 110\n"},
                      huge_amount{"ShipperPastTheBottom", "s\n-1.7e308\n-50", 2, "Shipper -50 -55\n"},
                      huge_amount{"TaxiAtTheAmountLimit", "t\n1e13\n100", 2, "Taxi 100 10\n"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
