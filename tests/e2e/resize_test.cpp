// A window resized while a screen waits: the terminal keeps only what fits
// the smaller window, and the program draws its screen again, cell for cell
// and colour for colour, with the cursor where it was, at a line prompt and
// at a key wait alike.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "screen_image.h"
#include "screen_session.h"

namespace {

using e2e::await_key_mode;
using e2e::key_prompt;

constexpr int columns = 80;
constexpr int rows = 25;

using e2e::differences;
using e2e::image_of;
using e2e::screen_image;

class resized : public e2e::screen_session {
 protected:
  /// Shrinks the window to 40 x 10, which drops what lay outside it, then
  /// gives it its size again, and returns how the screen then differs from
  /// `want`: empty once the program has drawn it again.
  std::string shrunk_and_restored(const screen_image& want) {
    s().resize(40, 10);
    s().resize(columns, rows);
    if (s().wait_until([&] { return image_of(s()) == want; })) return {};
    return differences(want, image_of(s()));
  }
};

TEST_F(resized, AtALinePromptTheScreenIsDrawnAgainAndTheAnswerIsRead) {
  start();
  ASSERT_TRUE(s().wait_for_read());
  const screen_image before = image_of(s());
  EXPECT_EQ(shrunk_and_restored(before), "");
  // The read went on: the answer typed now is the menu's.
  ASSERT_TRUE(choose("B", "How many rooms you want to pay ? "));
}

TEST_F(resized, AnAnswerTypedInPartIsGoneWithItsEcho) {
  start();
  ASSERT_TRUE(s().wait_for_read());
  const screen_image before = image_of(s());
  s().send("B");
  ASSERT_TRUE(s().wait_for_at(24, 12, "B"));
  EXPECT_EQ(shrunk_and_restored(before), "");
  // What is read is what the screen shows: A alone, not "BA".
  ASSERT_TRUE(choose("A", "Enter the type of jobs. "));
}

TEST_F(resized, AtAKeyWaitTheBillIsDrawnAgainAndTheKeyStillPays) {
  seeded_.emplace_back("information.txt", "101 Anna Berg Oslo 555 S 150 3\n");
  start();
  ASSERT_TRUE(
      visit("B", {{"How many rooms you want to pay ? ", "1"}, {"Please input the room number: ", "101"}}));
  ASSERT_TRUE(await_key_mode(s()));
  const screen_image before = image_of(s());
  EXPECT_EQ(shrunk_and_restored(before), "");
  EXPECT_EQ(s().text_at(1, before.cursor.second, key_prompt.size()), key_prompt);
  ASSERT_TRUE(leave());
  EXPECT_FALSE(s().file_exists("information.txt"));
}

}  // namespace
