// What the screen tests share: a fixture that runs the program under the
// terminal harness from the main menu (whose session prints its screen when
// a test has failed), the cell-by-cell checks of texts and their colours, and the texts
// and colours every screen shows.

#pragma once

#include <gtest/gtest.h>
#include <termios.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "terminal_session.h"

namespace e2e {

inline constexpr std::string_view main_prompt = "Enter your choose: ";
inline constexpr std::string_view key_prompt = "Press any key to return main menu.";
/// Before a key wait that keeps lines the clerk must read on the screen.
inline constexpr std::string_view continue_prompt = "Press any key to continue.";

/// The six customer prompts of a booking, each with the answer the tests type
/// ("101 Anna Berg Oslo 555 S 150 3" is the record of room 101 booked so).
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 6> customer_answers{{
    {"First Name : ", "Anna"},
    {"Family Name : ", "Berg"},
    {"City : ", "Oslo"},
    {"Tel : ", "555"},
    {"Charge :", "150"},
    {"Days : ", "3"},
}};

/// Colours as the emulator reports them.
inline constexpr int yellow = 11;  // SGR 93, the console's colour 14
inline constexpr int red = 1;      // SGR 31, the console's colour 4
inline constexpr int normal = -1;  // the terminal's own colour

/// A fixed text of a screen at its column and row.
struct placed {
  int column;
  int row;
  std::string_view text;
};

/// `text` right-aligned in `width` columns, whole when it is wider.
inline std::string right(std::string_view text, std::size_t width) {
  return std::string(width > text.size() ? width - text.size() : 0, ' ') + std::string(text);
}

/// Expects every non-blank cell of `text`, placed at (column, row), in `colour`.
inline void expect_colour(const terminal_session& s, int column, int row, std::string_view text, int colour) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ' ') continue;
    const int cell = column + static_cast<int>(i);
    EXPECT_EQ(s.colour_at(cell, row), colour) << "cell " << cell << "," << row;
  }
}

/// Expects `text` at (column, row) with every non-blank cell in `colour`.
inline void expect_text(const terminal_session& s, int column, int row, std::string_view text, int colour) {
  EXPECT_EQ(s.text_at(column, row, text.size()), text) << "at " << column << "," << row;
  expect_colour(s, column, row, text, colour);
}

/// Takes in output until the program has put the terminal in its key wait's
/// mode, without line editing; false on timeout.
inline bool await_key_mode(terminal_session& s) {
  return s.wait_until([&s] { return (s.tty_mode().c_lflag & ICANON) == 0; });
}

/// Presses `key` at a key wait once the program has begun it, the terminal
/// without line editing: pressed before, while the terminal still edits the
/// line, the key would be echoed and wait for an Enter. A key wait that never
/// comes fails the test, and the key is pressed all the same.
inline bool press_key(terminal_session& s, std::string_view key = "k") {
  const bool waiting = await_key_mode(s);
  EXPECT_TRUE(waiting) << "no key wait for the key " << key;
  s.send(key);
  return waiting;
}

/// Waits until `prompt` comes out after everything awaited before, then
/// types `line` and Enter.
inline bool reply(terminal_session& s, std::string_view prompt, std::string_view line) {
  if (!s.await_output(prompt)) return false;
  s.send(std::string(line) + "\n");
  return true;
}

/// A test that runs the program from the main menu. When the test has
/// failed, the session prints the screen as the program left it as the
/// fixture ends, so the checks need not each print it.
class screen_session : public ::testing::Test {
 protected:
  /// Starts the program in a window of `columns` x `rows` on the files seeded
  /// so far and waits for the main menu, past the notice of a small window. A session that s() already made,
  /// to put files in its directory, has the default window.
  void start(int columns = 80, int rows = 25) {
    if (session_) {
      ASSERT_EQ((std::pair{columns, rows}), (std::pair{80, 25})) << "the session was made before start";
    } else {
      session_.emplace(options{.columns = columns, .rows = rows});
    }
    for (const auto& [name, content] : seeded_) s().write_file(name, content);
    s().start();
    if (columns < 80 || rows < 25) {
      // A window too small for the screens is told first, and a key goes on.
      ASSERT_TRUE(await("needs 80x25. Press any key."));
      ASSERT_TRUE(await_key_mode(s()));
      s().send("k");
    }
    ASSERT_TRUE(await(main_prompt));
  }

  /// The session; made in the default window when start has not made it yet.
  terminal_session& s() {
    if (!session_) session_.emplace();
    return *session_;
  }
  [[nodiscard]] const terminal_session& s() const { return session_.value(); }

  /// Waits until `text` comes out after everything awaited before, so that a
  /// prompt shown again is told from the one already on the screen.
  bool await(std::string_view text) { return s().await_output(text); }

  /// Waits for `prompt`, then types `line` and Enter.
  bool reply(std::string_view prompt, std::string_view line) { return e2e::reply(s(), prompt, line); }

  /// Answers the six customer prompts of a booking with customer_answers.
  bool give_customer() {
    for (const auto& [prompt, answer] : customer_answers) {
      if (!reply(prompt, answer)) return false;
    }
    return true;
  }

  /// The lowest row of the screen that starts with `text`, 0 when none does.
  [[nodiscard]] int row_starting(std::string_view text) const {
    for (int row = 25; row >= 1; --row) {
      if (s().row_text(row).starts_with(text)) return row;
    }
    return 0;
  }

  /// Chooses `key` on the main menu and waits for the screen's first `prompt`.
  bool choose(std::string_view key, std::string_view prompt) {
    s().send(std::string(key) + "\n");
    return await(prompt);
  }

  /// From the main menu: `key`, then each answer after its prompt, up to the
  /// key wait that ends the screen, drawn whole.
  bool visit(std::string_view key,
             std::initializer_list<std::pair<std::string_view, std::string_view>> answers) {
    s().send(std::string(key) + "\n");
    for (const auto& [prompt, answer] : answers) {
      if (!reply(prompt, answer)) return false;
    }
    return await(key_prompt) && s().wait_for_read();
  }

  /// At a screen's menu, drawn whole: each text of `menu` in yellow at its
  /// place, the prompt last with the cursor after it, and rows 1, 3 and the
  /// row below the prompt blank.
  void expect_menu(std::span<const placed> menu) {
    for (const auto& [column, row, text] : menu) expect_text(s(), column, row, text, yellow);
    const placed& prompt = menu.back();
    EXPECT_EQ(s().row_text(1), "");
    EXPECT_EQ(s().row_text(3), "");
    EXPECT_EQ(s().row_text(prompt.row + 1), "");
    EXPECT_EQ(s().cursor(), (std::pair{prompt.column + static_cast<int>(prompt.text.size()), prompt.row}));
  }

  /// Waits until `prompt` is asked and read, and expects it alone on its
  /// row, in yellow at its place, with the cursor after it.
  bool expect_asked(const placed& prompt) {
    if (!await(prompt.text) || !s().wait_for_read()) return false;
    expect_text(s(), prompt.column, prompt.row, prompt.text, yellow);
    EXPECT_EQ(s().cursor(), (std::pair{prompt.column + static_cast<int>(prompt.text.size()), prompt.row}));
    std::string alone =
        std::string(static_cast<std::size_t>(prompt.column) - 1, ' ') + std::string(prompt.text);
    alone.erase(alone.find_last_not_of(' ') + 1);  // row_text drops the blanks that end a row
    EXPECT_EQ(s().row_text(prompt.row), alone);
    return true;
  }

  /// Types `line` and Enter, and waits for the key wait that ends the screen, drawn whole.
  bool answer_last(std::string_view line) {
    s().send(std::string(line) + "\n");
    return await(key_prompt) && s().wait_for_read();
  }

  /// Presses a key at the key wait and waits for the main menu.
  bool leave() {
    press_key(s());
    return await(main_prompt);
  }

  /// Files written into the program's directory before it starts: name, content.
  std::vector<std::pair<std::string, std::string>> seeded_;
  std::optional<terminal_session> session_;
};

}  // namespace e2e
