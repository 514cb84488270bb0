// Answers typed at a line prompt, as the terminal echoed them, come back
// after Ctrl-Z and fg as the terminal showed them: the program draws its
// copy of the screen again, and that copy keeps each typed blank as a blank
// and each tab as the terminal moves it, up to the last column.

#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>

#include <chrono>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "processes.h"
#include "screen_session.h"
#include "terminal_session.h"

namespace {

using namespace std::chrono_literals;

constexpr int rows = 25;

/// The rows' texts and the cursor: what a stop and fg must give back.
struct screen_text {
  std::vector<std::string> rows_text;
  std::pair<int, int> cursor;

  friend bool operator==(const screen_text&, const screen_text&) = default;
};

screen_text text_of(const e2e::terminal_session& s) {
  screen_text image;
  for (int row = 1; row <= rows; ++row) image.rows_text.push_back(s.row_text(row));
  image.cursor = s.cursor();
  return image;
}

std::string shown(const screen_text& image) {
  std::string text;
  for (const auto& row : image.rows_text) text += '[' + row + "]\n";
  return text + "cursor " + std::to_string(image.cursor.first) + ',' + std::to_string(image.cursor.second);
}

struct typed_case {
  const char* name;
  std::string line;  ///< typed at First Name, Enter after it
};

class TypedAnswers : public ::testing::TestWithParam<typed_case> {};

TEST_P(TypedAnswers, ComeBackAsEchoedAfterAStop) {
  e2e::terminal_session s{e2e::options{.program = JOB_CONTROL_SHELL, .args = {HOTEL_BINARY}}};
  s.start();
  ASSERT_TRUE(s.wait_for(e2e::main_prompt));
  const pid_t program = e2e::child_of(s.pid());
  ASSERT_GT(program, 0);
  s.send("r\n");
  ASSERT_TRUE(e2e::reply(s, "Enter the Type of Room you want: ", "s"));
  ASSERT_TRUE(e2e::reply(s, "How many single bed you need?", "1"));
  ASSERT_TRUE(e2e::reply(s, "First Name : ", GetParam().line));
  // The words after the first answer the prompts that follow, up to Charge.
  ASSERT_TRUE(s.await_output("Charge :"));
  ASSERT_TRUE(s.wait_for_read_by(program));
  const screen_text before = text_of(s);

  const char suspend = static_cast<char>(s.tty_mode().c_cc[VSUSP]);
  s.send(std::string_view(&suspend, 1));
  ASSERT_TRUE(s.wait_until([&] { return e2e::process_state(program) == 'T'; }, 20s)) << "not stopped";
  ASSERT_TRUE(s.wait_for("[1]+  Stopped"));
  ::kill(program, SIGCONT);
  EXPECT_TRUE(s.wait_until([&] { return text_of(s) == before; })) << "want\n"
                                                                  << shown(before) << "\ngot\n"
                                                                  << shown(text_of(s));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, TypedAnswers,
    ::testing::Values(typed_case{"WordsBetweenBlanks", "Anna Berg Oslo 555"},
                      // 13 columns of prompt and 62 letters: the tab stops at the last column.
                      typed_case{"TabToTheLastColumn", std::string(62, 'a') + "\tB Oslo 555"},
                      typed_case{"TabWithinTheRow", "Anna\tBerg Oslo 555"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
