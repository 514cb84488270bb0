#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "command_run.h"
#include "scoped_temp_dir.h"
#include "screen_session.h"
#include "terminal_session.h"

namespace {

using e2e::red;
using e2e::terminal_session;
using namespace std::chrono_literals;

constexpr e2e::placed menu_lines[] = {
    {5, 2, "****************************************************************"},
    {28, 3, "Corvalen Hotal."},
    {28, 4, "R-> Reservation."},
    {28, 5, "A-> Accounting."},
    {28, 6, "S-> Shipping."},
    {28, 7, "B-> Bill."},
    {28, 8, "Q-> Quit."},
    {5, 9, "Front office software of the hotel"},
    {5, 11, "****************************************************************"},
    {5, 12, "Enter your choose: "},
};

void expect_menu(const terminal_session& s) {
  for (const auto& [column, row, text] : menu_lines) e2e::expect_text(s, column, row, text, red);
}

bool at_menu(terminal_session& s) { return s.wait_for_at(5, 12, "Enter your choose: "); }

/// Waits until the signal `sig` sent to `pid` is no longer pending: the
/// process has taken it, or the system dropped it. /proc/<pid>/status shows
/// the pending signals of the thread (SigPnd) and of the process (ShdPnd) as
/// hexadecimal masks, bit n - 1 for signal n.
bool signal_taken(pid_t pid, int sig) {
  const std::uint64_t bit = std::uint64_t{1} << static_cast<unsigned>(sig - 1);
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  for (;;) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::uint64_t pending = 0;
    for (std::string line; std::getline(status, line);) {
      if (line.starts_with("SigPnd:") || line.starts_with("ShdPnd:")) {
        pending |= std::stoull(line.substr(line.find(':') + 1), nullptr, 16);
      }
    }
    if ((pending & bit) == 0) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
}

TEST(MainMenu, DrawsItsTextsInRedAtTheirPositions) {
  terminal_session s;
  s.start();
  ASSERT_TRUE(at_menu(s));
  ASSERT_TRUE(s.wait_for_read());
  expect_menu(s);
  EXPECT_EQ(s.cursor(), (std::pair{24, 12}));
  // Nothing else is on the screen.
  EXPECT_EQ(s.row_text(1), "");
  EXPECT_EQ(s.row_text(10), "");
  EXPECT_EQ(s.row_text(13), "");
}

TEST(MainMenu, NoColorTurnsColoursOff) {
  terminal_session s({.env = {{"NO_COLOR", "1"}}});
  s.start();
  ASSERT_TRUE(at_menu(s));
  ASSERT_TRUE(s.wait_for_read());
  EXPECT_EQ(s.text_at(28, 3, 15), "Corvalen Hotal.");
  EXPECT_EQ(s.colour_at(28, 3), -1);
  EXPECT_EQ(s.raw_output().find("\x1b[31m"), std::string::npos);
}

class QuitLetter : public ::testing::TestWithParam<const char*> {};

TEST_P(QuitLetter, EndsAtOnceWithStatusOne) {
  terminal_session s;
  s.start();
  ASSERT_TRUE(at_menu(s));
  s.send(GetParam());
  EXPECT_EQ(s.wait_exit(), 1);
  EXPECT_TRUE((s.tty_mode().c_lflag & ICANON) != 0);
}

INSTANTIATE_TEST_SUITE_P(BothCases, QuitLetter, ::testing::Values("q\n", "Q\n", "   q\n"),
                         [](const auto& test) {
                           // "Blank" for each blank typed before the letter.
                           std::string name;
                           for (const char c : std::string_view(test.param)) {
                             if (c == ' ') name += "Blank";
                             if (c != ' ' && c != '\n') name += c;
                           }
                           return name;
                         });

TEST(MainMenu, UnknownLetterRedrawsTheMenuOnACleanScreen) {
  terminal_session s;
  s.start();
  ASSERT_TRUE(at_menu(s));
  s.send("x\n");
  // The echoed "x" on row 12 and the line break below it vanish with the redraw.
  ASSERT_TRUE(s.wait_until([&] { return s.text_at(24, 12, 1) == " " && s.cursor() == std::pair{24, 12}; }));
  ASSERT_TRUE(s.wait_for_read());
  expect_menu(s);
  EXPECT_EQ(s.row_text(13), "");
}

TEST(MainMenu, ALetterWaitsForEnter) {
  terminal_session s;
  s.start();
  ASSERT_TRUE(at_menu(s));
  s.send("q");
  // The letter waits in the terminal's line until Enter: the program reads
  // whole lines, and is still in its read.
  ASSERT_TRUE(s.wait_for_read());
  EXPECT_NE(s.tty_mode().c_lflag & ICANON, 0U);
  EXPECT_TRUE(s.running());
  s.send("\n");
  EXPECT_EQ(s.wait_exit(), 1);
}

TEST(MainMenu, EndOfInputEndsWithStatusZero) {
  terminal_session s;
  s.start();
  ASSERT_TRUE(at_menu(s));
  s.close_input();
  EXPECT_EQ(s.wait_exit(), 0);
}

TEST(MainMenu, QuitAtTheEndOfInputEndsWithStatusOne) {
  terminal_session s;
  s.start();
  ASSERT_TRUE(at_menu(s));
  s.send("q");
  s.close_input();  // hands over the "q" with no line break after it
  s.close_input();  // the end of input
  EXPECT_EQ(s.wait_exit(), 1);
}

struct piped_case {
  const char* name;
  const char* typed;  ///< the whole input
  int status;
};

class MainMenuOnAPipe : public ::testing::TestWithParam<piped_case> {};

TEST_P(MainMenuOnAPipe, EndsWithTheStatusOfWhatWasTyped) {
  const support::scoped_temp_dir dir("hotel-pipe-");
  const support::run_result run = support::run(dir.path(), {}, {.piped = GetParam().typed});
  EXPECT_EQ(run.status, GetParam().status) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Cases, MainMenuOnAPipe,
                         ::testing::Values(piped_case{"QuitWithItsLineBreak", "q\n", 1},
                                           piped_case{"QuitAtTheVeryEnd", "q", 1},
                                           piped_case{"QuitInUpperCaseAfterBlanks", "  Q", 1},
                                           piped_case{"OtherLetterAtTheVeryEnd", "x", 0},
                                           piped_case{"NothingTyped", "", 0}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(MainMenu, ScriptedInputOnAPipeWorks) {
  // No terminal at all: the clerk's input comes from a pipe.
  const support::scoped_temp_dir dir("hotel-pipe-");
  const support::run_result run = support::run(dir.path(), {}, {.piped = "x\nq\n"});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.out.find(e2e::main_prompt), std::string::npos);
}

TEST(MainMenu, SuspendAndContinueAtThePromptKeepsReading) {
  terminal_session s;
  s.start();
  ASSERT_TRUE(at_menu(s));
  ASSERT_TRUE(s.wait_for_read());
  // Ctrl-Z and fg: the stop itself is dropped for a program without a job
  // control shell, but the interrupted read must go on, not end the input.
  ::kill(s.pid(), SIGTSTP);
  ASSERT_TRUE(signal_taken(s.pid(), SIGTSTP));  // a SIGCONT would cancel it while it is pending
  ::kill(s.pid(), SIGCONT);
  ASSERT_TRUE(signal_taken(s.pid(), SIGCONT));
  ASSERT_TRUE(s.wait_for_read()) << "the read did not go on";
  ASSERT_TRUE(s.running());
  s.send("s\n");
  EXPECT_TRUE(s.wait_for("Enter Your Choice. "));
}

TEST(MainMenu, SigtermAtTheMenuRestoresTheTerminal) {
  terminal_session s;
  s.start();
  ASSERT_TRUE(at_menu(s));
  const termios before = s.tty_mode();
  ::kill(s.pid(), SIGTERM);
  EXPECT_EQ(s.wait_exit(), 128 + SIGTERM);
  const termios after = s.tty_mode();
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
}

/// What the program's open file descriptors point at, sorted.
std::vector<std::string> open_files(pid_t pid) {
  const auto fd_dir = std::filesystem::path("/proc") / std::to_string(pid) / "fd";
  std::vector<std::string> targets;
  for (const auto& fd : std::filesystem::directory_iterator(fd_dir)) {
    std::error_code gone;  // the descriptor the iteration itself uses
    targets.push_back(std::filesystem::read_symlink(fd.path(), gone).string());
  }
  std::sort(targets.begin(), targets.end());
  return targets;
}

TEST(MainMenu, AHundredTripsToAScreenLeaveNothingBehind) {
  terminal_session s;
  s.start();
  ASSERT_TRUE(at_menu(s));
  // The lock file, opened by the first screen's first step, stays open.
  std::vector<std::string> files_after = open_files(s.pid());
  files_after.push_back((s.dir() / "hotel.lock").string());
  std::sort(files_after.begin(), files_after.end());
  for (int trip = 0; trip < 100; ++trip) {
    s.send("r\n");
    ASSERT_TRUE(s.wait_for_at(25, 13, "Enter the Type of Room you want: ")) << "trip " << trip;
    s.send("q\n");
    ASSERT_TRUE(s.wait_until([&] {
      return s.text_at(5, 12, 19) == "Enter your choose: " && s.cursor() == std::pair{24, 12};
    })) << "trip "
        << trip;
  }
  ASSERT_TRUE(s.wait_for_read());
  expect_menu(s);
  EXPECT_EQ(open_files(s.pid()), files_after);
  s.send("q\n");
  EXPECT_EQ(s.wait_exit(), 1);
}

TEST(MainMenu, SigtermDuringAKeyWaitRestoresTheTerminalMode) {
  terminal_session s;
  s.start();
  ASSERT_TRUE(at_menu(s));
  const termios before = s.tty_mode();
  // A wrong branch letter on the Shipping screen ends in a key wait.
  s.send("s\n");
  ASSERT_TRUE(s.wait_for("Enter Your Choice. "));
  s.send("x\n");
  ASSERT_TRUE(s.wait_for("Enter The money to be Charged."));
  s.send("5\n");
  ASSERT_TRUE(s.wait_for("Wrong key pressed,"));
  ASSERT_TRUE(e2e::await_key_mode(s)) << "no raw key wait";
  ::kill(s.pid(), SIGTERM);
  EXPECT_EQ(s.wait_exit(), 128 + SIGTERM);
  const termios after = s.tty_mode();
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_cc[VMIN], before.c_cc[VMIN]);
}

}  // namespace
