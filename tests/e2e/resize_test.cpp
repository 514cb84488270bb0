// A window resized while a screen waits: the terminal keeps only what fits
// the smaller window, and the program draws its screen again, cell for cell
// and colour for colour, with the cursor where it was, at a line prompt and
// at a key wait alike.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "screen_session.h"

namespace {

using e2e::await_key_mode;
using e2e::key_prompt;
using e2e::terminal_session;

constexpr int columns = 80;
constexpr int rows = 25;

/// Every cell of the 80 x 25 window with its colour, and the cursor.
struct screen_image {
  std::vector<std::string> texts;  // per row, blanks kept
  std::vector<int> colours;        // per cell, row by row
  std::pair<int, int> cursor;

  friend bool operator==(const screen_image&, const screen_image&) = default;
};

screen_image image_of(const terminal_session& s) {
  screen_image image;
  for (int row = 1; row <= rows; ++row) {
    image.texts.push_back(s.text_at(1, row, columns));
    for (int column = 1; column <= columns; ++column) image.colours.push_back(s.colour_at(column, row));
  }
  image.cursor = s.cursor();
  return image;
}

/// The rows that differ and the cursor, for a failure message.
std::string differences(const screen_image& want, const screen_image& got) {
  std::ostringstream text;
  for (std::size_t row = 0; row < want.texts.size(); ++row) {
    if (want.texts[row] != got.texts[row]) {
      text << "row " << row + 1 << ": want [" << want.texts[row] << "]\n        got  [" << got.texts[row]
           << "]\n";
    }
  }
  if (want.colours != got.colours) text << "the colours differ\n";
  if (want.cursor != got.cursor) {
    text << "cursor: want " << want.cursor.first << "," << want.cursor.second << " got " << got.cursor.first
         << "," << got.cursor.second << '\n';
  }
  return text.str();
}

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
