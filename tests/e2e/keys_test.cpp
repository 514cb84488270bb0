// Keys that are no answers: an arrow or a function key at a line prompt sends
// an escape sequence, which the prompt must not read as letters or digits;
// at a key wait the sequence is one key press.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "screen_session.h"
#include "terminal_session.h"

namespace {

using e2e::key_prompt;
using e2e::main_prompt;
using namespace std::chrono_literals;

constexpr std::string_view job_prompt = "Enter the type of jobs. ";
constexpr std::string_view room_count_prompt = "How many rooms you want to pay ? ";
constexpr std::string_view branch_prompt = "Enter Your Choice. ";
constexpr std::string_view amount_prompt = "Enter The money to be Charged.";

std::size_t occurrences(std::string_view text, std::string_view part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string_view::npos; at = text.find(part, at + part.size())) {
    ++count;
  }
  return count;
}

struct key {
  const char* name;
  std::string_view bytes;  // as an xterm sends them
};

void PrintTo(const key& k, std::ostream* out) { *out << k.name; }

constexpr key keys[] = {{"Up", "\x1b[A"}, {"Down", "\x1b[B"}, {"F1", "\x1bOP"}};

class KeyThatIsNoAnswer : public e2e::screen_session, public ::testing::WithParamInterface<key> {};

// Up would open Accounting ("A" after a dropped "["), Down the Bill, and F1
// would draw the menu twice more.
TEST_P(KeyThatIsNoAnswer, AtTheMainMenuDoesNothing) {
  start();
  s().send(std::string(GetParam().bytes) + "\n");
  // The same prompt still waits, and takes a real answer; whatever the key
  // did would have come out before the answer's screen.
  s().send("s\n");
  ASSERT_TRUE(await(branch_prompt));
  EXPECT_EQ(occurrences(s().raw_output(), main_prompt), 1u) << "the menu was drawn again";
  EXPECT_EQ(s().raw_output().find(job_prompt), std::string::npos);
  EXPECT_EQ(s().raw_output().find(room_count_prompt), std::string::npos);
}

TEST_P(KeyThatIsNoAnswer, AtANumberPromptDoesNothing) {
  start();
  ASSERT_TRUE(choose("s", branch_prompt));
  s().send("t\n");
  ASSERT_TRUE(await(amount_prompt));
  s().send(std::string(GetParam().bytes) + "\n");
  // An amount asked again would have come out before the charge's table.
  s().send("37\n");
  ASSERT_TRUE(await(key_prompt));
  EXPECT_EQ(occurrences(s().raw_output(), amount_prompt), 1u) << "the amount was asked again\n";
  EXPECT_EQ(s().read_file("shipping.txt"), "Taxi 37 3.7\n");
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyThatIsNoAnswer, ::testing::ValuesIn(keys),
                         [](const auto& test) { return std::string(test.param.name); });

// At a key wait the whole sequence is the one key: nothing of it is left for
// the menu that follows, where Up's "A" would open Accounting, Down's "B" the
// Bill, and F1's "O" and "P" would draw the menu twice more.
TEST_P(KeyThatIsNoAnswer, AtAKeyWaitIsOneKeyAndLeavesNothingForTheMenu) {
  start();
  ASSERT_TRUE(visit("s", {{branch_prompt, "t"}, {amount_prompt, "37"}}));
  ASSERT_TRUE(e2e::press_key(s(), GetParam().bytes));
  ASSERT_TRUE(await(main_prompt));
  ASSERT_TRUE(s().wait_for_read());
  s().send("s\n");
  ASSERT_TRUE(await(branch_prompt));
  EXPECT_EQ(occurrences(s().raw_output(), main_prompt), 2u) << "the menu was drawn again";
  EXPECT_EQ(s().raw_output().find(job_prompt), std::string::npos);
  EXPECT_EQ(s().raw_output().find(room_count_prompt), std::string::npos);
}

// Answers typed ahead on one line are read one prompt after the other, with
// the keys among them left out.
TEST_F(KeyThatIsNoAnswer, TypeAheadAroundKeysStaysAsTyped) {
  start();
  s().send("s\x1b[A t\x1bOP 37\x1b[B\n");
  ASSERT_TRUE(await(key_prompt));
  EXPECT_EQ(s().read_file("shipping.txt"), "Taxi 37 3.7\n");
  EXPECT_EQ(occurrences(s().raw_output(), amount_prompt), 1u);
}

}  // namespace
