// Ctrl-Z and fg: under a job-control shell, which writes over the screen
// while the program is stopped, the program draws its screen again once
// continued, cell for cell and colour for colour, with the cursor where it
// was, at a line prompt, at a key wait and in the middle of a table; the
// next answer then lands in the field the screen shows. And however the
// program ends, the shell's prompt comes below the screen.

#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "processes.h"
#include "screen_image.h"
#include "screen_session.h"
#include "terminal_session.h"

namespace {

using e2e::await_key_mode;
using e2e::child_of;
using e2e::key_prompt;
using e2e::main_prompt;
using e2e::options;
using e2e::process_state;
using e2e::terminal_session;
using namespace std::chrono_literals;
using clock_type = std::chrono::steady_clock;

constexpr int columns = 80;
constexpr int rows = 25;
constexpr std::string_view stopped_notice = "[1]+  Stopped";
constexpr std::string_view room_menu = "Enter the Type of Room you want: ";

using e2e::differences;
using e2e::image_of;
using e2e::screen_image;

/// The program as a clerk starts it from a shell, with its files seeded.
class suspended : public ::testing::Test {
 protected:
  void start(const std::vector<std::pair<std::string, std::string>>& files = {}) {
    for (const auto& [name, content] : files) s.write_file(name, content);
    s.start();
    ASSERT_TRUE(s.wait_for(main_prompt));
    copy_ = child_of(s.pid());
    ASSERT_GT(copy_, 0);
  }

  /// Sends `line` once `prompt` shows.
  bool reply(std::string_view prompt, std::string_view line) { return e2e::reply(s, prompt, line); }

  /// Stopped by Ctrl-Z typed (or, with `typed` false, by SIGTSTP sent while
  /// the terminal is not read), the shell's lines over the screen, then
  /// continued as fg continues it.
  void stop_and_continue(bool typed = true) {
    if (typed) {
      const char suspend = static_cast<char>(s.tty_mode().c_cc[VSUSP]);
      s.send(std::string_view(&suspend, 1));
    } else {
      ::kill(copy_, SIGTSTP);
    }
    ASSERT_TRUE(s.wait_until([&] { return process_state(copy_) == 'T'; }, 20s)) << "not stopped";
    ASSERT_TRUE(s.wait_for(stopped_notice)) << "the shell's lines";
    ::kill(copy_, SIGCONT);
  }

  /// Waits until the screen is `want`; the differences otherwise.
  std::string comes_back_as(const screen_image& want, std::chrono::milliseconds timeout = 5s) {
    if (s.wait_until([&] { return image_of(s) == want; }, timeout)) return {};
    return differences(want, image_of(s));
  }

  terminal_session s{options{.program = JOB_CONTROL_SHELL, .args = {HOTEL_BINARY}}};
  pid_t copy_ = -1;
};

TEST_F(suspended, AtALinePromptTheScreenComesBackWithoutTheHalfTypedAnswerAndTheNextAnswerLandsInItsField) {
  ASSERT_NO_FATAL_FAILURE(start());
  s.send("r\n");
  ASSERT_TRUE(reply(room_menu, "s"));
  ASSERT_TRUE(reply("How many single bed you need?", "1"));
  ASSERT_TRUE(reply("First Name : ", "Anna"));
  ASSERT_TRUE(s.await_output("Family Name : "));
  ASSERT_TRUE(s.wait_for_read_by(copy_));
  const screen_image before = image_of(s);
  ASSERT_NE(s.screen_text().find("First Name : Anna"), std::string::npos) << "the echoed answer";
  s.send("Be");  // dropped by the terminal at the stop: not on the screen after it
  ASSERT_TRUE(s.wait_for("Family Name : Be"));

  ASSERT_NO_FATAL_FAILURE(stop_and_continue());
  EXPECT_EQ(comes_back_as(before), "");
  EXPECT_EQ(s.screen_text().find(stopped_notice), std::string::npos);

  s.send("Berg\n");
  const auto [column, row] = before.cursor;
  EXPECT_TRUE(s.wait_for_at(column, row, "Berg")) << "the answer in the field the screen shows";
  ASSERT_TRUE(reply("City : ", "Oslo"));
  ASSERT_TRUE(reply("Tel : ", "555"));
  ASSERT_TRUE(reply("Charge :", "100"));
  ASSERT_TRUE(reply("Days : ", "2"));
  ASSERT_TRUE(reply("Room NO.: ", "150"));
  ASSERT_TRUE(reply("Another Reservation? (Y/N)", "n"));
  ASSERT_TRUE(s.await_output(main_prompt));
  EXPECT_EQ(s.read_file("information.txt"), "150 Anna Berg Oslo 555 S 100 2\n");
  s.send("q\n");
  EXPECT_EQ(s.wait_exit(), 1);
}

TEST_F(suspended, AtAKeyWaitTheScreenComesBackAndTheKeyWaitGoesOn) {
  ASSERT_NO_FATAL_FAILURE(start({{"information.txt", "101 Anna Berg Oslo 555 S 150 3\n"}}));
  s.send("b\n");
  ASSERT_TRUE(reply("How many rooms you want to pay ? ", "1"));
  ASSERT_TRUE(reply("Please input the room number: ", "101"));
  ASSERT_TRUE(s.await_output(key_prompt));
  ASSERT_TRUE(await_key_mode(s));
  ASSERT_TRUE(s.wait_for_read_by(copy_));
  const screen_image before = image_of(s);

  ASSERT_NO_FATAL_FAILURE(stop_and_continue());
  EXPECT_EQ(comes_back_as(before), "");
  ASSERT_TRUE(await_key_mode(s)) << "the key wait has its mode again";
  EXPECT_EQ(s.read_file("information.txt"), "101 Anna Berg Oslo 555 S 150 3\n") << "nothing paid yet";

  s.send("k");
  ASSERT_TRUE(s.await_output(main_prompt));
  EXPECT_EQ(s.read_file("information.txt"), "");
  s.close_input();
  EXPECT_EQ(s.wait_exit(), 0);
}

TEST_F(suspended, InTheMiddleOfATableTheWholeTableComesBackAsItEnds) {
  std::string charges;
  for (int i = 0; i < 3000; ++i) charges += "Taxi " + std::to_string(100 + i) + " 10\n";
  const auto walk_to_the_table = [](terminal_session& on) {
    on.send("s\n");
    return e2e::reply(on, "Enter Your Choice. ", "t") &&
           e2e::reply(on, "Enter The money to be Charged.", "10");
  };

  // The screen as the table ends, drawn without a stop.
  terminal_session reference;
  reference.write_file("shipping.txt", charges);
  reference.start();
  ASSERT_TRUE(reference.wait_for(main_prompt));
  ASSERT_TRUE(walk_to_the_table(reference));
  ASSERT_TRUE(reference.await_output(key_prompt.substr(0, 13), 30s));
  ASSERT_TRUE(await_key_mode(reference));
  ASSERT_TRUE(reference.wait_for_read());
  const screen_image drawn = image_of(reference);

  ASSERT_NO_FATAL_FAILURE(start({{"shipping.txt", charges}}));
  ASSERT_TRUE(walk_to_the_table(s));
  // Not read meanwhile, the terminal holds up the table's writes.
  ASSERT_TRUE(e2e::await_blocked_write(copy_));
  ASSERT_NO_FATAL_FAILURE(stop_and_continue(false));
  EXPECT_EQ(comes_back_as(drawn, 30s), "");
  s.send("k");
  EXPECT_TRUE(s.await_output(main_prompt));
}

/// A prompt whose first answer was refused: the screen as the terminal shows
/// it after the refusal, with the next answer half typed, comes back as it
/// stood, without the refused answer the prompt's redraw wiped.
struct refused_case {
  std::string_view name;
  std::string_view key;  ///< from the main menu to the prompt
  std::vector<std::pair<std::string_view, std::string_view>> replies;
  std::string_view prompt;
};

class RefusedAnswer : public suspended, public ::testing::WithParamInterface<refused_case> {};

TEST_P(RefusedAnswer, ComesNotBackAfterAStop) {
  const refused_case& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(start());
  s.send(c.key);
  for (const auto& [prompt, line] : c.replies) ASSERT_TRUE(reply(prompt, line));
  ASSERT_TRUE(reply(c.prompt, "abc"));
  ASSERT_TRUE(s.wait_for_read_by(copy_));
  ASSERT_EQ(s.screen_text().find("abc"), std::string::npos) << "the refused answer wiped";
  s.send("Kar");
  ASSERT_TRUE(s.wait_for("Kar"));
  const screen_image before = image_of(s);

  ASSERT_NO_FATAL_FAILURE(stop_and_continue());
  // The terminal drops the half-typed "Kar" at the stop: the screen is the
  // one before with that field empty again.
  screen_image want = before;
  const auto [column, row] = before.cursor;
  auto& text = want.texts[static_cast<std::size_t>(row - 1)];
  text.replace(static_cast<std::size_t>(column - 4), 3, "   ");
  // A blank cell's colour, as the cell after the field has it.
  const auto cell = [](int at_column, int at_row) {
    return static_cast<std::size_t>((at_row - 1) * columns + at_column - 1);
  };
  for (int at = column - 3; at < column; ++at) {
    want.colours[cell(at, row)] = before.colours[cell(column, row)];
  }
  want.cursor = {column - 3, row};
  EXPECT_EQ(comes_back_as(want), "");
  EXPECT_EQ(s.screen_text().find("abc"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Prompts, RefusedAnswer,
                         ::testing::Values(refused_case{"ShippingAmount",
                                                        "s\n",
                                                        {{"Enter Your Choice. ", "t"}},
                                                        "Enter The money to be Charged."},
                                           refused_case{"AccountingHours",
                                                        "a\n",
                                                        {{"Enter the type of jobs. ", "m"}},
                                                        "Enter the work hours: "}),
                         [](const auto& test) { return std::string(test.param.name); });

// ---------------------------------------------------------------------------
// Leaving.

enum class way_out { quit, end_of_input, interrupt, terminate, hang_up };

/// Where the program is left: the cursor on the lowest row drawn, or above it.
enum class place { menu, table, bill_note };

struct leaving_case {
  std::string_view name;
  way_out way;
  place at;
  int status;
};

class Leaving : public ::testing::TestWithParam<leaving_case> {};

/// The lowest row with anything on it.
int lowest_drawn_row(const terminal_session& s) {
  for (int row = rows; row >= 1; --row) {
    if (!s.row_text(row).empty()) return row;
  }
  return 0;
}

TEST_P(Leaving, PutsTheCursorAtTheStartOfTheRowBelowTheScreen) {
  const leaving_case& c = GetParam();
  terminal_session s;
  s.write_file("shipping.txt", "Taxi 100 10\nShipper 50 5\n");
  s.write_file("information.txt", "101 Anna Berg Oslo 555 S 150 3\n102 Bob Lee Rome 777 S 100 2\n");
  s.start();
  ASSERT_TRUE(s.wait_for(main_prompt));
  if (c.at == place::table) {
    s.send("s\n");
    ASSERT_TRUE(e2e::reply(s, "Enter Your Choice. ", "t"));
    ASSERT_TRUE(e2e::reply(s, "Enter The money to be Charged.", "10"));
    ASSERT_TRUE(s.await_output(key_prompt));
    ASSERT_TRUE(await_key_mode(s));
  } else if (c.at == place::bill_note) {
    // A room typed twice: a note on the row below the prompt, which is asked again.
    s.send("b\n");
    ASSERT_TRUE(e2e::reply(s, "How many rooms you want to pay ? ", "2"));
    ASSERT_TRUE(e2e::reply(s, "Please input the room number: ", "101"));
    ASSERT_TRUE(e2e::reply(s, "Please input the room number: ", "101"));
    ASSERT_TRUE(s.wait_until([&] { return !s.row_text(18).empty() && s.cursor().second == 17; }));
  }
  ASSERT_TRUE(s.wait_for_read());
  const int lowest = lowest_drawn_row(s);
  ASSERT_GE(lowest, 12);
  if (c.at == place::bill_note) {
    ASSERT_GT(lowest, s.cursor().second) << "the note below the cursor";
  }
  switch (c.way) {
    case way_out::quit:
      s.send("q\n");
      break;
    case way_out::end_of_input:
      s.close_input();
      break;
    case way_out::interrupt: {
      const char interrupt = static_cast<char>(s.tty_mode().c_cc[VINTR]);
      s.send(std::string_view(&interrupt, 1));
      break;
    }
    case way_out::terminate:
      ::kill(s.pid(), SIGTERM);
      break;
    case way_out::hang_up:
      ::kill(s.pid(), SIGHUP);
      break;
  }
  EXPECT_EQ(s.wait_exit(), c.status);
  EXPECT_EQ(s.cursor(), (std::pair{1, lowest + 1}));
  EXPECT_EQ(s.row_text(lowest + 1), "");
}

INSTANTIATE_TEST_SUITE_P(
    Ways, Leaving,
    ::testing::Values(leaving_case{"QuitAtTheMenu", way_out::quit, place::menu, 1},
                      leaving_case{"EndOfInputAtTheMenu", way_out::end_of_input, place::menu, 0},
                      leaving_case{"CtrlCAtTheMenu", way_out::interrupt, place::menu, 128 + SIGINT},
                      leaving_case{"CtrlCAtATable", way_out::interrupt, place::table, 128 + SIGINT},
                      leaving_case{"SigtermAtATable", way_out::terminate, place::table, 128 + SIGTERM},
                      leaving_case{"SighupAtATable", way_out::hang_up, place::table, 128 + SIGHUP},
                      leaving_case{"EndOfInputAboveANote", way_out::end_of_input, place::bill_note, 0},
                      leaving_case{"CtrlCAboveANote", way_out::interrupt, place::bill_note, 128 + SIGINT},
                      leaving_case{"SigtermAboveANote", way_out::terminate, place::bill_note, 128 + SIGTERM}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
