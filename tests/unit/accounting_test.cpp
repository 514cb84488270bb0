// The Accounting screen on string streams: the running totals it stores for
// each job type, the letters it refuses, what it does with hours that are not
// a number, and a file that cannot be rewritten.

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "console/console.h"
#include "screen_fixture.h"

namespace {

constexpr std::string_view hours_prompt = "Enter the work hours: ";
constexpr std::string_view rule = "|__________________________________________________|";

// After the hours: the key of the key wait and the character dropped after it.
constexpr std::string_view key_and_drop = "\n\n";

using AccountingScreen = screen_test;

struct entry_case {
  const char* name;
  const char* stored;  ///< accounting.txt before the visit
  const char* typed;   ///< letter and hours
  const char* after;   ///< accounting.txt after it
};

class AccountingStoresRunningTotals : public screen_test, public ::testing::WithParamInterface<entry_case> {};

TEST_P(AccountingStoresRunningTotals, WithTheChosenJobTypeLast) {
  const auto& c = GetParam();
  write_file("accounting.txt", c.stored);
  type(std::string(c.typed) + std::string(key_and_drop));
  hotel_.accounting();
  EXPECT_EQ(read_file("accounting.txt"), c.after);
  EXPECT_FALSE(exists("rooms.txt"));
  EXPECT_EQ(output().find("Error"), std::string::npos) << output();
}

INSTANTIATE_TEST_SUITE_P(
    Entries, AccountingStoresRunningTotals,
    ::testing::Values(
        entry_case{"FirstSecretaryEntry", "", "S\n10", "S 10 16 64\n"},
        entry_case{"SecurityAfterSecretary", "S 10 16 64\n", "C\n8", "S 10 16 64\nC 8 10.8 43.2\n"},
        entry_case{"SecretaryAgainMovesLast", "S 10 16 64\nC 8 10.8 43.2\n", "S\n5",
                   "C 8 10.8 43.2\nS 15 24 96\n"},
        entry_case{"MiddleRecordMovesLast", "S 1 1.6 6.4\nC 1 1.35 5.4\nM 1 2 8\n", "c\n1",
                   "S 1 1.6 6.4\nM 1 2 8\nC 2 2.7 10.8\n"},
        entry_case{"FractionalSecurityHours", "", "C\n7.5", "C 7.5 10.125 40.5\n"},
        entry_case{"ZeroMaintenanceHoursAddsARecord", "S 10 16 64\n", "M\n0", "S 10 16 64\nM 0 0 0\n"},
        entry_case{"ZeroMaintenanceHoursMoveItsTotals", "M 3 6 24\nS 10 16 64\n", "m\n0",
                   "S 10 16 64\nM 3 6 24\n"},
        entry_case{"NegativeHoursLowerTheTotals", "S 10 16 64\n", "S\n-2", "S 8 12.8 51.2\n"},
        entry_case{"EveryDigitStored", "C 8 10.8 43.2\n", "S\n123.4567",
                   "C 8 10.8 43.2\nS 123.4567 197.53072 790.12288\n"},
        entry_case{"NextEntryAddsToTheStoredDigits", "S 123.457 197.531 790.123\n", "S\n1",
                   "S 124.457 199.131 796.523\n"},
        entry_case{"HoursOnTheLetterLine", "", "s 10", "S 10 16 64\n"},
        entry_case{"ExponentHours", "", "M\n1.5e1", "M 15 30 120\n"},
        // Only a file edited by hand holds a lower-case letter: it is another job type's record.
        entry_case{"StoredLowerCaseLetterIsKeptApart", "s 1 1.6 6.4\n", "S\n10", "s 1 1.6 6.4\nS 10 16 64\n"},
        entry_case{"UnknownLetterKeptInOrder", "X 1 2 3\nC 8 10.8 43.2\n", "C\n8",
                   "X 1 2 3\nC 16 21.6 86.4\n"},
        // Should a hand-edited file hold the letter twice, both fold into the one record.
        entry_case{"TwoRecordsOfTheLetterMerge", "S 1 1.6 6.4\nS 2 3.2 12.8\n", "S\n1", "S 4 6.4 25.6\n"},
        entry_case{"CrLfLinesRewrittenWithLineFeeds", "S 10 16 64\r\nC 8 10.8 43.2\r\n", "M\n1",
                   "S 10 16 64\nC 8 10.8 43.2\nM 1 2 8\n"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(AccountingScreen, QuitAsksNothingAndOnlyCreatesTheFile) {
  type("q\n");
  hotel_.accounting();
  EXPECT_TRUE(exists("accounting.txt"));
  EXPECT_EQ(read_file("accounting.txt"), "");
  EXPECT_EQ(output().find(hours_prompt), std::string::npos);
  EXPECT_EQ(output().find("Please try again"), std::string::npos);
}

TEST_F(AccountingScreen, QuitLeavesStoredTotalsAlone) {
  write_file("accounting.txt", "S 10 16 64\n");
  type("Q\n");
  hotel_.accounting();
  EXPECT_EQ(read_file("accounting.txt"), "S 10 16 64\n");
}

TEST_F(AccountingScreen, WrongLetterAsksForAKeyAndStoresNothing) {
  write_file("accounting.txt", "S 10 16 64\n");
  // The key wait takes the line break after the letter; "10" is left for the main menu.
  type("x\n10\n");
  hotel_.accounting();
  EXPECT_EQ(read_file("accounting.txt"), "S 10 16 64\n");
  EXPECT_EQ(output().find(hours_prompt), std::string::npos);
  EXPECT_TRUE(output().ends_with("Please try again")) << output();
  EXPECT_EQ(in_.get(), '1');
}

TEST_F(AccountingScreen, HoursThatAreNoNumberAreAskedAgain) {
  type("s\nten hours\n10\n\n\n");
  hotel_.accounting();
  EXPECT_EQ(read_file("accounting.txt"), "S 10 16 64\n");
  EXPECT_EQ(occurrences(output(), hours_prompt), 2u) << output();
  // Asked again where it was first asked.
  EXPECT_EQ(occurrences(output(), "\x1b[14;25H" + std::string(hours_prompt)), 2u) << output();
}

TEST_F(AccountingScreen, EndOfInputAtTheHoursStoresNothing) {
  write_file("accounting.txt", "S 10 16 64\n");
  type("s\n");
  EXPECT_THROW(hotel_.accounting(), console::end_of_input);
  EXPECT_EQ(read_file("accounting.txt"), "S 10 16 64\n");
}

TEST_F(AccountingScreen, EndOfInputAfterGarbageStoresNothing) {
  type("c\nlots");
  EXPECT_THROW(hotel_.accounting(), console::end_of_input);
  EXPECT_EQ(read_file("accounting.txt"), "");
}

TEST_F(AccountingScreen, DropsOneCharacterAfterTheKey) {
  // Key wait: the line break after 10; dropped: 'x'; "yz" is left for the main menu.
  type("s\n10\nxyz");
  hotel_.accounting();
  EXPECT_EQ(in_.get(), 'y');
}

TEST_F(AccountingScreen, TableListsStoredRecordsWithTheirLabels) {
  write_file("accounting.txt", "M 2 4 16\nX 1 1 1\nS 10 16 64\n");
  type("c\n8" + std::string(key_and_drop));
  hotel_.accounting();
  const std::string screen = last_screen(output());
  const std::string maintenance = "|    Maintenance|           2|         4|        16|";
  const std::string secretary = "|      Secretary|          10|        16|        64|";
  const std::string security = "|       Security|           8|      10.8|      43.2|";
  const auto m = screen.find(maintenance);
  const auto s = screen.find(secretary);
  const auto c = screen.find(security);
  ASSERT_NE(m, std::string::npos) << screen;
  ASSERT_NE(s, std::string::npos) << screen;
  ASSERT_NE(c, std::string::npos) << screen;
  EXPECT_LT(m, s);
  EXPECT_LT(s, c);
  // The X record is kept in the file but gives no row: three record rows, four rules.
  EXPECT_EQ(occurrences(screen, rule), 4u) << screen;
  EXPECT_EQ(read_file("accounting.txt"), "M 2 4 16\nX 1 1 1\nS 10 16 64\nC 8 10.8 43.2\n");
  EXPECT_TRUE(screen.ends_with(std::string(rule) + std::string(key_prompt))) << screen;
}

TEST_F(AccountingScreen, DamagedLineStopsTheEntryAndIsNamedOnceBelowTheTable) {
  const std::string damaged = "C 8 10.8 43.2\nS ten 16 64\nM 1 2 8\n";
  write_file("accounting.txt", damaged);
  type("s\n10" + std::string(key_and_drop));
  hotel_.accounting();
  // The damaged line may hold the secretaries' totals: nothing is written.
  EXPECT_EQ(read_file("accounting.txt"), damaged);
  const std::string screen = last_screen(output());
  // The table skips the line and shows the others.
  EXPECT_NE(screen.find("|       Security|           8|      10.8|      43.2|"), std::string::npos) << screen;
  EXPECT_NE(screen.find("|    Maintenance|           1|         2|         8|"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("Secretary"), std::string::npos) << screen;
  EXPECT_TRUE(screen.ends_with(std::string(rule) + "\naccounting.txt line 2 cannot be read\n" +
                               std::string(key_prompt)))
      << screen;
  EXPECT_EQ(screen.find("Error writing the file"), std::string::npos) << screen;
}

TEST_F(AccountingScreen, RunningTotalsKeepEveryDigit) {
  write_file("accounting.txt", "S 10000 16000 64000\n");
  type("s\n0.25" + std::string(key_and_drop));
  hotel_.accounting();
  EXPECT_EQ(read_file("accounting.txt"), "S 10000.25 16000.4 64001.6\n");
  // The screen shows six digits, as it always did.
  const std::string screen = last_screen(output());
  EXPECT_NE(screen.find("|      Secretary|     10000.2|   16000.4|   64001.6|"), std::string::npos) << screen;
}

TEST_F(AccountingScreen, FileThatCannotBeReadSaysSoBelowTheTable) {
  // A directory named accounting.txt opens but cannot be read: the update
  // cannot replace it, and the table, without rows, is not the file's.
  std::filesystem::create_directory("accounting.txt");
  type("c\n8" + std::string(key_and_drop));
  hotel_.accounting();
  EXPECT_TRUE(std::filesystem::is_directory("accounting.txt"));
  const std::string screen = last_screen(output());
  EXPECT_TRUE(screen.ends_with(std::string(rule) + "\nError opening the file\nError writing the file\n" +
                               std::string(key_prompt)))
      << screen;
  EXPECT_EQ(occurrences(screen, rule), 1u) << screen;
}

TEST_F(AccountingScreen, RewriteThatFailsSaysSoAndKeepsTheFile) {
  write_file("accounting.txt", "S 10 16 64\n");
  // A directory in the scratch file's place: the new file cannot be written.
  std::filesystem::create_directory("rooms.txt");
  type("c\n8" + std::string(key_and_drop));
  hotel_.accounting();
  EXPECT_EQ(read_file("accounting.txt"), "S 10 16 64\n");
  const std::string screen = last_screen(output());
  EXPECT_EQ(screen.find("Security"), std::string::npos) << screen;
  EXPECT_TRUE(screen.ends_with(std::string(rule) + "\nError writing the file\n" + std::string(key_prompt)))
      << screen;
}

struct huge_hours {
  const char* name;
  const char* typed;  ///< letter and hours, a refused answer followed by another
  std::size_t prompts;
  const char* after;
};

class AccountingHugeHours : public screen_test, public ::testing::WithParamInterface<huge_hours> {};

// Hours whose deduction or pay roll could not be kept to the cent are asked
// again: at 8 an hour, four fifths of it paid, 1.5e12 hours still can, 1.6e12 not.
TEST_P(AccountingHugeHours, AreAskedAgainWhenTheirPayIsNotKeptToTheCent) {
  const auto& c = GetParam();
  type(std::string(c.typed) + std::string(key_and_drop));
  hotel_.accounting();
  EXPECT_EQ(occurrences(output(), hours_prompt), c.prompts) << output();
  EXPECT_EQ(read_file("accounting.txt"), c.after);
  EXPECT_EQ(output().find("inf"), std::string::npos) << output();
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, AccountingHugeHours,
    ::testing::Values(huge_hours{"AtTheTop", "s\n1.5e12", 1, "S 1.5e+12 2.4e+12 9.6e+12\n"},
                      huge_hours{"PastTheTop", "s\n1.6e12\n10", 2, "S 10 16 64\n"},
                      huge_hours{"PastTheBottom", "s\n-1e308\n-2", 2, "S -2 -3.2 -12.8\n"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(AccountingScreen, HoursThatWouldOverflowTheTotalsAreAskedAgain) {
  write_file("accounting.txt", "S 1e+307 1.6e+307 1.7e+308\n");
  // 1e307 hours have a finite pay roll, and the stored one plus it none: the
  // prompt asks again before the totals are reached, and input ends there.
  type("s\n1e307" + std::string(key_and_drop));
  EXPECT_THROW(hotel_.accounting(), console::end_of_input);
  EXPECT_EQ(read_file("accounting.txt"), "S 1e+307 1.6e+307 1.7e+308\n");
  EXPECT_EQ(occurrences(output(), hours_prompt), 2u) << output();
}

TEST_F(AccountingScreen, FileThatCannotBeOpenedIsReportedAndWrittenAnew) {
  // A link to a missing directory: touch cannot create the file and the update cannot open it.
  std::filesystem::create_symlink("missing/accounting.txt", "accounting.txt");
  type("s\n10" + std::string(key_and_drop));
  hotel_.accounting();
  // The line stands below the table, whose clear would wipe it if written before.
  const std::string table = output().substr(output().rfind("Employee Accounting"));
  EXPECT_NE(table.find("\nError opening the file\nPress any key to return main menu."), std::string::npos)
      << output();
  EXPECT_EQ(read_file("accounting.txt"), "S 10 16 64\n");
  EXPECT_EQ(output().find("Error writing the file"), std::string::npos) << output();
}

TEST_F(AccountingScreen, FileThatIsADirectoryIsLeftAlone) {
  std::filesystem::create_directory("accounting.txt");
  type("s\n10" + std::string(key_and_drop));
  hotel_.accounting();
  EXPECT_TRUE(std::filesystem::is_directory("accounting.txt"));
  EXPECT_FALSE(exists("rooms.txt"));
  const std::string screen = last_screen(output());
  EXPECT_NE(screen.find("Error writing the file"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("Secretary"), std::string::npos) << screen;
}

TEST_F(AccountingScreen, EveryVisitStartsItsPassesClean) {
  // The first table pass stops at the broken line; the next visit must still see the file whole.
  write_file("accounting.txt", "S 10 16 64\nC broken\n");
  type("m\n1" + std::string(key_and_drop));
  hotel_.accounting();
  write_file("accounting.txt", "S 10 16 64\nC 8 10.8 43.2\n");
  write_file("shipping.txt", "Taxi 100 10\n");
  type("t\n100\n\n");
  hotel_.shipping();
  type("m\n1" + std::string(key_and_drop));
  hotel_.accounting();
  EXPECT_EQ(read_file("accounting.txt"), "S 10 16 64\nC 8 10.8 43.2\nM 1 2 8\n");
  const std::string screen = last_screen(output());
  EXPECT_NE(screen.find("|       Security|           8|      10.8|      43.2|"), std::string::npos) << screen;
  EXPECT_NE(screen.find("|    Maintenance|           1|         2|         8|"), std::string::npos) << screen;
}

}  // namespace
