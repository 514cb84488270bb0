// Proves the terminal harness itself against the system shell, so the
// end-to-end tests of the hotel program can trust what it reports.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "terminal_session.h"

namespace {

using namespace std::chrono_literals;

// Makes options that run a script through `/bin/sh -c`, without starting anything. Only the
// program and its arguments are set, so a test can still change the window size or the environment
// before it builds the session.
e2e::options shell(std::string_view script) {
  e2e::options opts;
  opts.program = "/bin/sh";
  opts.args = {"-c", std::string{script}};
  return opts;
}

// Cursor addresses in the escapes give the row first, so `3;5H` is column 5 of row 3. YEL is
// printed last, and a test that has waited for it can rely on all the earlier text being on the
// screen too. `read x` then holds the screen still until a newline is sent, and the unusual status
// 3 shows that the script ran to its end.
constexpr std::string_view coloured_script =
    R"(printf "\033[2J\033[3;5H\033[31mRED\033[0m\033[5;1Hplain\033[93mYEL"; read x; exit 3)";

// Sets an environment variable in the test process for one scope.
class scoped_env {
 public:
  // The old value is copied before `setenv`, which may invalidate the pointer `getenv` returned.
  scoped_env(const char* name, const char* value) : name_{name} {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value, 1);
  }
  // A variable that was unset is removed again rather than left empty: programs can tell the two
  // apart, as `${NO_COLOR-unset}` does below.
  ~scoped_env() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  // A copy would restore the variable a second time, perhaps after a later change.
  scoped_env(const scoped_env&) = delete;
  scoped_env& operator=(const scoped_env&) = delete;

 private:
  // Only the pointer is kept, so the name must outlive the object; the string literals used here
  // do.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(terminal_session, text_lands_in_the_cells_the_program_addressed) {
  e2e::terminal_session s{shell(coloured_script)};
  s.start();
  ASSERT_TRUE(s.wait_for("YEL"));
  EXPECT_EQ(s.text_at(5, 3, 3), "RED");
  // Cells never written read as spaces. `text_at` keeps them at both ends, while `row_text` below
  // keeps the leading ones and drops the trailing ones.
  EXPECT_EQ(s.text_at(4, 3, 5), " RED ");
  EXPECT_EQ(s.text_at(1, 5, 5), "plain");
  EXPECT_EQ(s.text_at(6, 5, 3), "YEL");
  EXPECT_EQ(s.row_text(5), "plainYEL");
  EXPECT_EQ(s.row_text(3), "    RED");
  EXPECT_EQ(s.row_text(1), "");
}

TEST(terminal_session, colours_are_reported_as_palette_indexes) {
  e2e::terminal_session s{shell(coloured_script)};
  s.start();
  ASSERT_TRUE(s.wait_for("YEL"));
  // Escape codes 30 to 37 select palette entries 0 to 7, and 90 to 97 entries 8 to 15. So 31 is
  // reported as 1, and 93 as 11 on row 5; -1 stands for the default colour.
  for (int column = 5; column <= 7; ++column) EXPECT_EQ(s.colour_at(column, 3), 1) << "column " << column;
  EXPECT_EQ(s.colour_at(8, 3), -1);
  for (int column = 1; column <= 5; ++column) EXPECT_EQ(s.colour_at(column, 5), -1) << "column " << column;
  for (int column = 6; column <= 8; ++column) EXPECT_EQ(s.colour_at(column, 5), 11) << "column " << column;
}

TEST(terminal_session, cursor_is_reported_one_based_after_the_last_text) {
  e2e::terminal_session s{shell(coloured_script)};
  s.start();
  ASSERT_TRUE(s.wait_for("YEL"));
  // The pair is column, then row: the eight characters of plainYEL fill columns 1 to 8, which
  // leaves the cursor at 9.
  EXPECT_EQ(s.cursor(), (std::pair{9, 5}));
}

TEST(terminal_session, typed_line_reaches_the_program_and_its_exit_status_comes_back) {
  e2e::terminal_session s{shell(coloured_script)};
  s.start();
  ASSERT_TRUE(s.wait_for("YEL"));
  EXPECT_TRUE(s.running());
  s.send("\n");
  // The newline completes `read x`, and the script goes on to `exit 3`.
  EXPECT_EQ(s.wait_exit(), std::optional{3});
  EXPECT_FALSE(s.running());
}

TEST(terminal_session, wait_exit_times_out_while_the_program_waits_for_input) {
  e2e::terminal_session s{shell(coloured_script)};
  s.start();
  const auto begin = std::chrono::steady_clock::now();
  EXPECT_EQ(s.wait_exit(200ms), std::nullopt);
  // The bound is a little under the 200 ms asked for, to leave room for rounding in the timers.
  EXPECT_GE(std::chrono::steady_clock::now() - begin, 190ms);
  EXPECT_TRUE(s.running());
  EXPECT_TRUE(s.wait_for("YEL")) << "output taken in while waiting must be on the screen";
}

TEST(terminal_session, wait_for_gives_up_after_its_timeout) {
  e2e::terminal_session s{shell(coloured_script)};
  s.start();
  ASSERT_TRUE(s.wait_for("YEL"));
  const auto begin = std::chrono::steady_clock::now();
  EXPECT_FALSE(s.wait_for("GREEN", 200ms));
  const auto elapsed = std::chrono::steady_clock::now() - begin;
  // Only a lower bound is checked, since a busy machine may take longer to return.
  EXPECT_GE(elapsed, 190ms);
  EXPECT_TRUE(s.running()) << "the program waits on: only the time was up";
}

TEST(terminal_session, wait_for_returns_false_soon_when_the_program_ends_without_the_text) {
  e2e::terminal_session s{shell("printf done; exit 0")};
  s.start();
  // Given up at the end rather than at the time limit, which is far enough
  // off that no busy machine reaches it.
  constexpr auto limit = 60s;
  const auto begin = std::chrono::steady_clock::now();
  EXPECT_FALSE(s.wait_for("never shown", limit));
  EXPECT_LT(std::chrono::steady_clock::now() - begin, limit);
  EXPECT_EQ(s.row_text(1), "done");
}

TEST(terminal_session, wait_for_at_needs_the_text_at_that_exact_cell) {
  e2e::terminal_session s{shell(coloured_script)};
  s.start();
  EXPECT_TRUE(s.wait_for_at(5, 3, "RED"));
  // RED starts at column 5, so column 6 holds "ED". The script is still waiting for input, so a
  // failed match uses up its whole limit, hence the short ones.
  EXPECT_FALSE(s.wait_for_at(6, 3, "RED", 100ms));
  EXPECT_FALSE(s.wait_for_at(5, 4, "RED", 100ms));
  EXPECT_TRUE(s.wait_for_at(1, 5, "plainYEL", 100ms));
}

TEST(terminal_session, wait_until_sees_output_that_arrives_later) {
  e2e::terminal_session s{shell("printf first; read x; printf ' second'; read y")};
  s.start();
  ASSERT_TRUE(s.wait_for("first"));
  // The script is held at `read x`, so the second text cannot have been printed yet. This makes
  // the later match proof of output that came after the typed line.
  EXPECT_FALSE(s.wait_for("second", 100ms));
  s.send("go\n");
  // The typed line is echoed, so the later output starts on row 2.
  EXPECT_TRUE(s.wait_until([&s] { return s.row_text(2) == " second"; }));
  EXPECT_EQ(s.row_text(1), "firstgo");
}

TEST(terminal_session, output_written_just_before_the_end_is_on_the_screen_after_wait_exit) {
  e2e::terminal_session s{
      shell("i=0; while [ $i -lt 40 ]; do printf '\\nline %s' $i; i=$((i+1)); done; exit 5")};
  s.start();
  // Block until the program has ended without reaping it or reading anything,
  // so wait_exit finds all the output still waiting in the terminal.
  siginfo_t info{};
  ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(s.pid()), &info, WEXITED | WNOWAIT), 0);
  // Zero bytes taken in shows that the output is still unread, so the rows checked below can only
  // come from what `wait_exit` collects.
  EXPECT_EQ(s.bytes_received(), 0u);
  ASSERT_EQ(s.wait_exit(), std::optional{5});
  EXPECT_EQ(s.row_text(25), "line 39");
  EXPECT_EQ(s.row_text(1), "line 15");
}

TEST(terminal_session, program_sees_the_configured_window_size) {
  e2e::terminal_session s{shell("stty size")};
  s.start();
  ASSERT_EQ(s.wait_exit(), std::optional{0});
  // `stty size` prints rows before columns.
  EXPECT_EQ(s.row_text(1), "25 80");
}

TEST(terminal_session, program_sees_a_custom_window_size) {
  e2e::options opts = shell("stty size");
  opts.columns = 100;
  opts.rows = 30;
  e2e::terminal_session s{opts};
  s.start();
  ASSERT_EQ(s.wait_exit(), std::optional{0});
  EXPECT_EQ(s.row_text(1), "30 100");
  // Ten cells are asked for from column 95, but only columns 95 to 100 exist, so six blanks come
  // back.
  EXPECT_EQ(s.text_at(95, 30, 10), "      ") << "only cells up to the right edge are returned";
}

TEST(terminal_session, environment_has_a_colour_terminal_and_no_inherited_no_color) {
  // Both variables are set in the test process before the session starts, so a plainly inherited
  // environment would show `dumb|1`.
  scoped_env no_color{"NO_COLOR", "1"};
  scoped_env term{"TERM", "dumb"};
  e2e::terminal_session s{shell(R"(printf '%s|%s' "$TERM" "${NO_COLOR-unset}")")};
  s.start();
  ASSERT_EQ(s.wait_exit(), std::optional{0});
  EXPECT_EQ(s.row_text(1), "xterm-256color|unset");
}

TEST(terminal_session, extra_environment_reaches_the_program) {
  e2e::options opts = shell(R"(printf '%s|%s' "$NO_COLOR" "$HOTEL_E2E_PROBE")");
  // NO_COLOR is kept out only when it is inherited; a test that names it here still gets it
  // through to the program.
  opts.env = {{"NO_COLOR", "1"}, {"HOTEL_E2E_PROBE", "a b"}};
  e2e::terminal_session s{opts};
  s.start();
  ASSERT_EQ(s.wait_exit(), std::optional{0});
  EXPECT_EQ(s.row_text(1), "1|a b");
}

TEST(terminal_session, program_runs_in_the_session_directory_with_seeded_files) {
  e2e::terminal_session s{shell("cat seed.txt; pwd; echo made > made.txt")};
  EXPECT_FALSE(s.file_exists("seed.txt"));
  // The directory exists from construction on, so files can be seeded before the program starts.
  s.write_file("seed.txt", "hello\n");
  EXPECT_TRUE(s.file_exists("seed.txt"));
  s.start();
  ASSERT_EQ(s.wait_exit(), std::optional{0});
  EXPECT_EQ(s.row_text(1), "hello");
  // Both paths are resolved first, because the temporary directory may be reached through a
  // symbolic link and `pwd` may print either form.
  EXPECT_EQ(std::filesystem::weakly_canonical(s.row_text(2)), std::filesystem::weakly_canonical(s.dir()));
  EXPECT_TRUE(s.file_exists("made.txt"));
  EXPECT_EQ(s.read_file("made.txt"), "made\n");
  EXPECT_EQ(s.read_file("missing.txt"), "");
  // `read_file` gives an empty string for a missing file as well as an empty one; only
  // `file_exists` tells them apart.
  EXPECT_FALSE(s.file_exists("missing.txt"));
}

TEST(terminal_session, temporary_directory_is_fresh_and_removed_afterwards) {
  std::filesystem::path first;
  {
    e2e::terminal_session a;
    e2e::terminal_session b;
    first = a.dir();
    EXPECT_NE(a.dir(), b.dir());
    EXPECT_TRUE(std::filesystem::is_directory(a.dir()));
    EXPECT_EQ(a.dir().filename().string().substr(0, 10), "hotel-e2e-");
    EXPECT_TRUE(std::filesystem::is_empty(a.dir()));
    // With a file inside, the directory can be removed only together with its contents.
    a.write_file("rooms.txt", "x");
  }
  EXPECT_FALSE(std::filesystem::exists(first));
}

TEST(terminal_session, destructor_kills_a_running_program) {
  pid_t child = -1;
  std::filesystem::path dir;
  constexpr auto lives = 60s;
  const auto begin = std::chrono::steady_clock::now();
  {
    // `exec` puts sleep in the shell's own process, so the pid taken below is that of the program
    // still running when the scope ends.
    e2e::terminal_session s{shell("printf up; exec sleep 60")};
    s.start();
    ASSERT_TRUE(s.wait_for("up"));
    child = s.pid();
    dir = s.dir();
    ASSERT_GT(child, 0);
  }
  EXPECT_LT(std::chrono::steady_clock::now() - begin, lives) << "the program ended by itself";
  // Signal 0 delivers nothing and only checks that the process exists. A killed child that nobody
  // has waited for would still count as existing, so ESRCH proves that it was reaped as well.
  EXPECT_EQ(::kill(child, 0), -1) << "the program must be gone and reaped";
  EXPECT_EQ(errno, ESRCH);
  EXPECT_FALSE(std::filesystem::exists(dir));
}

TEST(terminal_session, wait_exit_does_not_wait_for_a_background_process_that_outlives_the_program) {
  // The leftover ignores the hangup sent when the shell ends and lives on.
  e2e::terminal_session s{shell("(trap '' HUP; exec sleep 60) & printf 'bye %d' $!; exit 2")};
  s.start();
  EXPECT_EQ(s.wait_exit(), std::optional{2});
  const std::string shown = s.row_text(1);
  ASSERT_TRUE(shown.starts_with("bye ")) << shown;
  const pid_t leftover = std::stoi(shown.substr(4));
  EXPECT_EQ(::kill(leftover, 0), 0) << "the leftover had ended: the wait was for it";
  ::kill(leftover, SIGKILL);
}

TEST(terminal_session, end_by_signal_is_reported_as_128_plus_the_signal) {
  e2e::terminal_session s{shell("kill -TERM $$")};
  s.start();
  // SIGTERM is 15, so the status is 143, the number a shell would report.
  EXPECT_EQ(s.wait_exit(), std::optional{128 + SIGTERM});
}

TEST(terminal_session, a_program_that_cannot_be_executed_ends_with_127) {
  e2e::options opts;
  opts.program = "/nonexistent/hotel";
  e2e::terminal_session s{opts};
  // Starting does not fail here: the error shows up as the exit status and as a message on the
  // program's screen.
  s.start();
  EXPECT_EQ(s.wait_exit(), std::optional{127});
  EXPECT_NE(s.screen_text().find("cannot execute /nonexistent/hotel"), std::string::npos);
}

TEST(terminal_session, close_input_ends_the_programs_input_after_a_full_line) {
  e2e::terminal_session s{shell(R"(printf ready; cat > got.txt; printf '[%s]' "$?"; exit 4)")};
  s.start();
  ASSERT_TRUE(s.wait_for("ready"));
  // The newline matters: on a terminal in line mode, the end-of-input character ends input only at
  // the start of a line, and after a partial line it merely hands over what was typed. The `[0]`
  // below is the status of `cat`, which ended normally.
  s.send("abc\n");
  s.close_input();
  ASSERT_EQ(s.wait_exit(), std::optional{4});
  EXPECT_EQ(s.read_file("got.txt"), "abc\n");
  EXPECT_NE(s.screen_text().find("[0]"), std::string::npos);
}

TEST(terminal_session, tty_mode_follows_what_the_program_sets) {
  e2e::terminal_session s{shell("printf a; read x; stty -icanon -echo; printf b; read y")};
  s.start();
  ASSERT_TRUE(s.wait_for("a"));
  // The script is held at its first `read`, so this is the mode it started with. The letter b is
  // printed only after `stty` has returned, so the second look cannot come too early.
  const termios before = s.tty_mode();
  EXPECT_NE(before.c_lflag & ICANON, 0u);
  EXPECT_NE(before.c_lflag & ECHO, 0u);
  EXPECT_EQ(before.c_cc[VEOF], 4) << "Ctrl-D ends input";
  s.send("\n");
  ASSERT_TRUE(s.wait_for("b"));
  const termios after = s.tty_mode();
  EXPECT_EQ(after.c_lflag & ICANON, 0u);
  EXPECT_EQ(after.c_lflag & ECHO, 0u);
}

TEST(terminal_session, typed_keys_are_echoed_while_echo_is_on) {
  e2e::terminal_session s{shell("printf 'name: '; read x; printf 'got %s' \"$x\"; read y")};
  s.start();
  ASSERT_TRUE(s.wait_for("name:"));
  s.send("Anna\n");
  ASSERT_TRUE(s.wait_for("got Anna"));
  EXPECT_EQ(s.row_text(1), "name: Anna");
  // The echoed newline has moved the cursor to row 2 before the script answers.
  EXPECT_EQ(s.row_text(2), "got Anna");
}

TEST(terminal_session, raw_output_keeps_the_escape_sequences) {
  e2e::terminal_session s{shell(coloured_script)};
  s.start();
  ASSERT_TRUE(s.wait_for("YEL"));
  // Lets the output come to rest before the byte count is compared with the text kept.
  s.settle();
  EXPECT_NE(s.raw_output().find("\033[31mRED\033[0m"), std::string::npos);
  EXPECT_EQ(s.bytes_received(), s.raw_output().size());
  // The colour sequence is five bytes long: escape, bracket, 3, 1 and m.
  EXPECT_EQ(s.raw_output().find("RED"), s.raw_output().find("\033[31m") + 5);
}

TEST(terminal_session, utf8_text_is_read_back_as_utf8) {
  e2e::terminal_session s{shell(R"(printf 'Caf\303\251 \342\202\254 5')")};
  s.start();
  ASSERT_EQ(s.wait_exit(), std::optional{0});
  EXPECT_EQ(s.row_text(1), "Caf\u00e9 \u20ac 5");
  // Columns count cells, not bytes: the accented letter is two bytes in UTF-8 but fills column 4
  // alone.
  EXPECT_EQ(s.text_at(4, 1, 1), "\u00e9");
}

TEST(terminal_session, a_wide_character_takes_two_cells_but_is_read_once) {
  e2e::terminal_session s{shell(R"(printf '\345\256\242X')")};
  s.start();
  ASSERT_EQ(s.wait_exit(), std::optional{0});
  EXPECT_EQ(s.row_text(1), "\u5ba2X");
  // The wide character covers columns 1 and 2 and X is in column 3, so three cells give back two
  // characters and the cursor rests at 4.
  EXPECT_EQ(s.text_at(1, 1, 3), "\u5ba2X");
  EXPECT_EQ(s.text_at(3, 1, 1), "X");
  EXPECT_EQ(s.cursor(), (std::pair{4, 1}));
}

TEST(terminal_session, settle_waits_for_output_that_follows_a_short_pause) {
  e2e::terminal_session s{shell("printf one; sleep 0.05; printf ' two'; read x")};
  s.start();
  ASSERT_TRUE(s.wait_for("one"));
  // The 300 ms given here is well above the script's pause of 50 ms, so the pause is not taken for
  // the end of the output.
  s.settle(300ms);
  EXPECT_EQ(s.row_text(1), "one two");
}

TEST(terminal_session, wait_for_read_waits_past_a_pause_for_the_read_and_what_came_before) {
  e2e::terminal_session s{shell("printf one; sleep 0.3; printf ' two'; read x; printf ' three'; read y")};
  s.start();
  ASSERT_TRUE(s.wait_for("one"));
  // The 0.3 second sleep is a pause without a read. Returning during it would leave " two" off the
  // screen.
  ASSERT_TRUE(s.wait_for_read());
  EXPECT_EQ(s.row_text(1), "one two");
  s.send("\n");
  ASSERT_TRUE(s.wait_for("three"));
  ASSERT_TRUE(s.wait_for_read());
  EXPECT_EQ(s.row_text(2), " three");
}

TEST(terminal_session, wait_for_read_is_false_for_a_program_that_ends_without_reading) {
  e2e::terminal_session s{shell("printf done; sleep 0.2")};
  s.start();
  EXPECT_FALSE(s.wait_for_read(2s));
  EXPECT_EQ(s.row_text(1), "done");
}

TEST(terminal_session, wait_for_read_is_false_while_the_program_only_sleeps) {
  e2e::terminal_session s{shell("sleep 5")};
  s.start();
  // The sleep outlasts the limit, so the program is alive and idle throughout; being blocked is
  // not enough to count as reading.
  EXPECT_FALSE(s.wait_for_read(300ms));
}

TEST(terminal_session, describe_shows_the_screen_and_cursor) {
  e2e::terminal_session s{shell(coloured_script)};
  s.start();
  ASSERT_TRUE(s.wait_for("YEL"));
  const std::string text = s.describe();
  EXPECT_NE(text.find("cursor at column 9, row 5"), std::string::npos) << text;
  // The row number is padded to three places, and the blanks after the text are kept, unlike in
  // `row_text`.
  EXPECT_NE(text.find("  5|plainYEL   "), std::string::npos) << text;
}

TEST(terminal_session, screen_text_joins_all_rows) {
  e2e::terminal_session s{shell(coloured_script)};
  s.start();
  ASSERT_TRUE(s.wait_for("YEL"));
  // Newlines stand between rows with none after the last: 4 up to row 5 and 20 more make 24 for 25
  // rows.
  EXPECT_EQ(s.screen_text(), "\n\n    RED\n\nplainYEL" + std::string(20, '\n'));
}

TEST(terminal_session, misuse_is_reported) {
  e2e::terminal_session s{shell("read x")};
  EXPECT_THROW(s.send("x"), std::logic_error);
  EXPECT_FALSE(s.running());
  EXPECT_EQ(s.pid(), -1);
  // Columns and rows count from 1, so 0 is outside, as are column 81 and row 26 of the default 80
  // by 25 screen. The screen can be asked about before the program starts.
  EXPECT_THROW((void)s.row_text(0), std::out_of_range);
  EXPECT_THROW((void)s.colour_at(81, 1), std::out_of_range);
  EXPECT_THROW((void)s.text_at(1, 26, 1), std::out_of_range);
  s.start();
  EXPECT_THROW(s.start(), std::logic_error);
}

}  // namespace
