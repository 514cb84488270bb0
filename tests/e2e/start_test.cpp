// How the program starts: the command line, and a window too small for the
// screens.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <termios.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <string_view>

#include "command_run.h"
#include "files.h"
#include "scoped_temp_dir.h"
#include "screen_session.h"
#include "terminal_session.h"

namespace {

using e2e::main_prompt;
using e2e::terminal_session;
using namespace std::chrono_literals;

// ---------------------------------------------------------------------------
// A window too small.

struct window_case {
  int columns;
  int rows;
  // True when either side is below its limit: 79x25 fails on columns alone, 80x24 on rows alone,
  // while exactly 80x25 passes.
  bool warned;
};

// GoogleTest finds this by argument-dependent lookup and prints a failing case as, say, 79x25.
void PrintTo(const window_case& c, std::ostream* out) { *out << c.columns << "x" << c.rows; }

// Holds the measured size as well as the limit, so a wait for this text also fails if the program
// reports the wrong columns or rows.
std::string warning_for(int columns, int rows) {
  return "Window is " + std::to_string(columns) + "x" + std::to_string(rows) +
         ", needs 80x25. Press any key.";
}

class WindowAtStart : public ::testing::TestWithParam<window_case> {};

TEST_P(WindowAtStart, BelowEightyByTwentyFiveSaysSoAndWaitsForAKey) {
  const auto [columns, rows, warned] = GetParam();
  terminal_session s({.columns = columns, .rows = rows});
  s.start();
  if (!warned) {
    ASSERT_TRUE(s.await_output(main_prompt));
    // Absence proves something only once the menu has come, so this check has to follow the wait
    // above.
    EXPECT_EQ(s.raw_output().find("needs 80x25"), std::string::npos);
    return;
  }
  ASSERT_TRUE(s.wait_for(warning_for(columns, rows)));
  ASSERT_TRUE(e2e::await_key_mode(s)) << "no key wait";
  // Without this wait the next check could pass merely because the menu had not been written yet.
  ASSERT_TRUE(s.wait_for_read());
  EXPECT_EQ(s.raw_output().find(main_prompt), std::string::npos) << "the menu came without a key";
  s.send("k");
  EXPECT_TRUE(s.await_output(main_prompt));
}

INSTANTIATE_TEST_SUITE_P(Sizes, WindowAtStart,
                         ::testing::Values(window_case{50, 15, true}, window_case{79, 25, true},
                                           window_case{80, 24, true}, window_case{79, 24, true},
                                           window_case{80, 25, false}, window_case{81, 26, false},
                                           window_case{132, 50, false}),
                         [](const auto& test) {
                           // GoogleTest takes only letters, digits and underscores in these names,
                           // and they must be unique, so each size may be listed once.
                           return std::to_string(test.param.columns) + "x" + std::to_string(test.param.rows);
                         });

TEST(WindowAtStart, AnArrowAtTheWaitIsOneKey) {
  terminal_session s({.columns = 50, .rows = 15});
  s.start();
  ASSERT_TRUE(s.wait_for(warning_for(50, 15)));
  ASSERT_TRUE(e2e::await_key_mode(s)) << "no key wait";
  // An arrow is three bytes: ESC, [ and A. If the wait took only the first, [A would stay in the
  // input and the menu would read [Aq instead of q.
  s.send("\x1b[A");
  ASSERT_TRUE(s.await_output(main_prompt));
  s.send("q\n");
  EXPECT_EQ(s.wait_exit(), 1) << "the arrow's letters reached the menu";
}

// Only the input is a pipe; the output still goes to the small terminal. A shell pipeline ends
// with the status of its last command, so the 1 expected here is the program's own, the same as
// for q typed at the menu.
TEST(WindowAtStart, InputThatIsNoTerminalIsNotWarned) {
  // The window is small, but the answers come from a pipe.
  terminal_session s({.columns = 50,
                      .rows = 15,
                      .program = "/bin/sh",
                      .args = {"-c", std::string("printf 'q\\n' | '") + HOTEL_BINARY + "'"}});
  s.start();
  EXPECT_EQ(s.wait_exit(), 1);
  EXPECT_EQ(s.raw_output().find("needs 80x25"), std::string::npos);
  EXPECT_NE(s.raw_output().find(main_prompt), std::string::npos);
}

// ---------------------------------------------------------------------------
// The command line.

/// A run of the program with one word, and whether it left files behind.
struct run_result : support::run_result {
  bool left_files = false;
};

/// Runs the program with `arg` in a folder of its own, its input empty.
run_result run_with(const std::string& arg) {
  // Lives until the function returns, so the look for leftover files has to come before that.
  const support::scoped_temp_dir folder("hotel-args-");
  // Aggregate initialisation: the braces fill the base with the finished run, and left_files keeps
  // its default until the next line.
  run_result run{support::run(folder.path(), {arg})};
  run.left_files = !std::filesystem::is_empty(folder.path());
  return run;
}

TEST(CommandLine, HelpPrintsTheUsageAndEnds) {
  const run_result run = run_with("--help");
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.out.starts_with("Usage: hotel [--help | --version]\n       hotel COMMAND [OPTIONS]\n"))
      << run.out;
  for (const std::string_view part : {"small hotel", "current folder", "NO_COLOR", "man hotel"}) {
    EXPECT_NE(run.out.find(part), std::string::npos) << part << " missing from\n" << run.out;
  }
  EXPECT_EQ(run.err, "");
  EXPECT_FALSE(run.left_files);
}

TEST(CommandLine, VersionPrintsTheProjectVersion) {
  const run_result run = run_with("--version");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, std::string("hotel ") + HOTEL_VERSION + "\n");
  // The comparison above would accept any version string the build defines; this one demands three
  // dotted numbers and nothing after them, so 1.2 or 1.2.3-rc1 would fail.
  EXPECT_TRUE(std::regex_match(run.out, std::regex("hotel [0-9]+\\.[0-9]+\\.[0-9]+\n"))) << run.out;
  EXPECT_EQ(run.err, "");
  EXPECT_FALSE(run.left_files);
}

TEST(CommandLine, AnUnknownOptionSaysSoInOneLineAndWhereToReadMore) {
  const run_result run = run_with("--colour");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "hotel: unknown option '--colour'\nTry 'hotel --help'.\n");
  EXPECT_FALSE(run.left_files);
}

TEST(CommandLine, OptionsLeaveTheTerminalAlone) {
  terminal_session s({.args = {"--version"}});
  s.start();
  EXPECT_EQ(s.wait_exit(), 0);
  // The terminal turns the newline into \r\n on output. The whole output is compared, so a single
  // escape sequence for colour or cursor would fail the test.
  EXPECT_EQ(s.raw_output(), std::string("hotel ") + HOTEL_VERSION + "\r\n") << "no screen is drawn";
}

}  // namespace
