// At the desk, as the clerk sees it: an answer that cannot be right is asked
// again after one line saying why, where the screen shows its notes, and the
// line goes when the answer is asked again or the screen goes on; the Bill
// says the amount to collect to the cent, as the receipt has it, and once
// paid the main menu names the receipt taken.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "command_run.h"
#include "screen_session.h"
#include "terminal_session.h"

namespace {

using e2e::key_prompt;
using e2e::main_prompt;

constexpr std::string_view count_prompt = "How many rooms you want to pay ? ";
constexpr std::string_view room_prompt = "Please input the room number: ";
constexpr std::string_view another = "Another Reservation? (Y/N)";
constexpr std::string_view not_a_number = "That is not a number.";
constexpr std::string_view not_whole = "A whole number is asked for, with no point or exponent.";
constexpr std::string_view too_large = "That number is too large to be stored.";

class desk : public e2e::screen_session {
 protected:
  support::run_result command(const std::vector<std::string>& args) const {
    return support::run_in(s().dir(), args);
  }

  /// Types `line` at the prompt now asked and waits until it is asked again.
  bool refused(std::string_view prompt, std::string_view line) {
    s().send(std::string(line) + "\n");
    return await(prompt) && s().wait_for_read();
  }

  /// The row of the last line on the screen that starts with `text`.
  [[nodiscard]] int last_row_of(std::string_view text) const { return row_starting(text); }
};

// The Bill's prompts stand at their places: each reason goes over the row
// below the count prompt, a shorter one blanking what a longer one left, and
// the first room-number prompt takes the row over.
TEST_F(desk, BillCountSaysWhyOnTheRowBelowAndEachReasonReplacesTheLast) {
  seeded_.emplace_back("information.txt", "101 Anna Berg Oslo 555 S 150 3\n");
  start();
  s().send("b\n");
  ASSERT_TRUE(await(count_prompt));
  ASSERT_TRUE(refused(count_prompt, "abc"));
  EXPECT_EQ(s().row_text(16), "    " + std::string(not_a_number));
  expect_text(s(), 5, 15, count_prompt, e2e::yellow);
  EXPECT_EQ(s().cursor(), (std::pair{5 + static_cast<int>(count_prompt.size()), 15}));
  ASSERT_TRUE(refused(count_prompt, "2.5"));
  EXPECT_EQ(s().row_text(16), "    " + std::string(not_whole));
  ASSERT_TRUE(refused(count_prompt, "99999999999"));
  EXPECT_EQ(s().row_text(16), "    " + std::string(too_large));
  s().send("1\n");
  ASSERT_TRUE(await(room_prompt));
  ASSERT_TRUE(s().wait_for_read());
  EXPECT_EQ(s().row_text(16), "    " + std::string(room_prompt.substr(0, room_prompt.size() - 1)));
  s().send("101\n");
  ASSERT_TRUE(await(key_prompt));
}

// A line prompt's reason stands on its own line between the refused answer
// and the prompt asked again.
TEST_F(desk, ReservationSaysWhyForEachAnswerItCannotTake) {
  start();
  ASSERT_TRUE(choose("r", "Enter the Type of Room you want: "));
  s().send("s\n");
  ASSERT_TRUE(reply("you need?", "0"));
  ASSERT_TRUE(await("A booking is for at least 1 room."));
  ASSERT_TRUE(reply("you need?", "1"));
  for (const auto& [prompt, answer] :
       {std::pair{"First Name : ", "Anna"}, std::pair{"Family Name : ", "Berg"}, std::pair{"City : ", "Oslo"},
        std::pair{"Tel : ", "555"}}) {
    ASSERT_TRUE(reply(prompt, answer));
  }
  ASSERT_TRUE(await("Charge :"));
  ASSERT_TRUE(refused("Charge :", "1e308"));
  const int charge_row = last_row_of("Charge :1e308");
  ASSERT_NE(charge_row, 0);
  EXPECT_EQ(s().row_text(charge_row + 1), "An amount must be below 10000000000000 to be kept to the cent.");
  EXPECT_EQ(s().row_text(charge_row + 2), "Charge :");
  s().send("150\n");
  ASSERT_TRUE(await("Days : "));
  ASSERT_TRUE(refused("Days : ", "abc"));
  ASSERT_TRUE(refused("Days : ", "2.5"));
  const int days_row = last_row_of("Days : abc");
  ASSERT_NE(days_row, 0);
  EXPECT_EQ(s().row_text(days_row + 1), not_a_number);
  EXPECT_EQ(s().row_text(days_row + 2), "Days : 2.5");
  EXPECT_EQ(s().row_text(days_row + 3), not_whole);
  EXPECT_EQ(s().row_text(days_row + 4), "Days :");
  s().send("3\n");
  ASSERT_TRUE(reply("Room NO.: ", "101"));
  ASSERT_TRUE(await(another));
  EXPECT_EQ(s().read_file("information.txt"), "101 Anna Berg Oslo 555 S 150 3\n");
}

TEST_F(desk, SalonEveningThatHasPassedIsAskedAgain) {
  start();
  ASSERT_TRUE(choose("r", "Enter the Type of Room you want: "));
  s().send("c\n");
  ASSERT_TRUE(reply("Duration: ", "3"));
  ASSERT_TRUE(reply("Price(per hour): ", "100"));
  ASSERT_TRUE(await("Date(DD/MM): "));
  ASSERT_TRUE(refused("Date(DD/MM): ", "24/12/2020"));
  const int row = last_row_of("Date(DD/MM): 24/12/2020");
  ASSERT_NE(row, 0);
  EXPECT_EQ(s().row_text(row + 1), "This evening has passed.");
  s().send("24/12/2098\n");
  ASSERT_TRUE(await(e2e::continue_prompt));
  EXPECT_EQ(s().read_file("party.txt"), "3 100 24/12/2098\n");
}

// 699.93 takes the second tier: the total shows as 769.923, and the receipt
// says 769.92, which is what the clerk is told to collect.
TEST_F(desk, BillSaysTheAmountToCollectAndTheMainMenuTheReceiptTaken) {
  seeded_.emplace_back("information.txt", "101 Anna Berg Oslo 555 S 699.93 1\n");
  start();
  s().send("b\n");
  ASSERT_TRUE(reply(count_prompt, "1"));
  ASSERT_TRUE(reply(room_prompt, "101"));
  ASSERT_TRUE(await(key_prompt));
  ASSERT_TRUE(s().wait_for_read());
  const int row = last_row_of("Total : ");
  ASSERT_NE(row, 0);
  EXPECT_EQ(s().row_text(row), "Total : 769.923");
  EXPECT_EQ(s().row_text(row + 1), std::string(22, '-'));
  EXPECT_EQ(s().row_text(row + 2), "To collect : 769.92");
  EXPECT_EQ(s().row_text(row + 3), key_prompt);
  s().send("k");
  ASSERT_TRUE(await(main_prompt));
  ASSERT_TRUE(s().wait_for_read());
  EXPECT_EQ(s().row_text(25), "Receipt 1 paid: total 769.92. Print it with: hotel receipt 1");
  EXPECT_EQ(s().cursor(), (std::pair{5 + static_cast<int>(main_prompt.size()), 12}));
  EXPECT_FALSE(s().file_exists("information.txt"));
  const auto receipt = command({"receipt", "1"});
  ASSERT_EQ(receipt.status, 0) << receipt.err;
  EXPECT_NE(receipt.out.find("\nTotal : 769.92\n"), std::string::npos) << receipt.out;
  // Once: the next main menu has no notice.
  ASSERT_TRUE(choose("a", "Enter the type of jobs. "));
  s().send("q\n");
  ASSERT_TRUE(await(main_prompt));
  ASSERT_TRUE(s().wait_for_read());
  EXPECT_EQ(s().row_text(25), "");
}

TEST_F(desk, BillThatPaysNothingTakesNoReceiptAndNamesNone) {
  start();
  s().send("b\n");
  ASSERT_TRUE(reply(count_prompt, "1"));
  ASSERT_TRUE(reply(room_prompt, "101"));
  ASSERT_TRUE(await(key_prompt));
  ASSERT_TRUE(s().wait_for_read());
  EXPECT_NE(last_row_of("To collect : 0.00"), 0);
  s().send("k");
  ASSERT_TRUE(await(main_prompt));
  ASSERT_TRUE(s().wait_for_read());
  EXPECT_EQ(s().row_text(25), "");
}

}  // namespace
