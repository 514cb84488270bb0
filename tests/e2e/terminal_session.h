#pragma once

// Runs a program under a pseudo-terminal and keeps an emulated screen of what
// it drew, so end-to-end tests can type keystrokes and read the screen back
// cell by cell, colours included.

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "scoped_temp_dir.h"

#ifndef HOTEL_BINARY
#error "HOTEL_BINARY must be defined as the path of the built hotel program (a string literal)"
#endif

struct VTerm;
struct VTermScreen;

namespace e2e {

using namespace std::chrono_literals;

/// How a session starts its program.
struct options {
  /// Window width in cells, as the program sees it through the terminal size.
  int columns = 80;
  /// Window height in rows.
  int rows = 25;
  /// Extra environment entries; they override inherited ones, TERM included.
  /// NO_COLOR is removed from the inherited environment and only present when given here.
  std::vector<std::pair<std::string, std::string>> env{};
  /// Absolute path of the executable to run.
  std::string program = HOTEL_BINARY;
  /// Arguments after argv[0] (argv[0] is the program path).
  std::vector<std::string> args{};
  /// The working directory, for sessions that share one, as several terminals
  /// on one data folder do; it must exist and is left in place. Empty: a
  /// private temporary directory, made here and removed with its content.
  std::filesystem::path directory{};
  /// What the session is called when a failed test prints its screen, for
  /// tests that run several; empty: the session in its working directory.
  std::string name{};
};

/// Owns a file descriptor and closes it once.
class unique_fd {
 public:
  unique_fd() = default;
  /// Takes ownership of `fd` (-1 for none).
  explicit unique_fd(int fd) noexcept : fd_{fd} {}
  unique_fd(unique_fd&& other) noexcept : fd_{std::exchange(other.fd_, -1)} {}
  unique_fd& operator=(unique_fd&& other) noexcept;
  unique_fd(const unique_fd&) = delete;
  unique_fd& operator=(const unique_fd&) = delete;
  ~unique_fd();

  /// The descriptor, or -1 when none is owned.
  [[nodiscard]] int get() const noexcept { return fd_; }
  /// Closes the descriptor now, if one is owned.
  void reset() noexcept;

 private:
  int fd_ = -1;
};

/// Frees a libvterm instance.
struct vterm_deleter {
  void operator()(VTerm* vt) const noexcept;
};

/// A program running on a pseudo-terminal of a fixed size, in a private
/// temporary working directory, with its output fed into a terminal emulator.
///
/// Coordinates are 1-based (column, row), as on the terminal itself.
/// Reading the screen never waits; only wait_for, wait_for_at, wait_until,
/// settle, wait_for_read, wait_exit and running take in new output from the
/// program.
/// Keystrokes are echoed by the terminal like on a real one while the program
/// leaves echo on.
class terminal_session {
 public:
  /// Creates the temporary directory <temp>/hotel-e2e-XXXXXX (unless a shared
  /// one is given) and the emulated screen; the program is not started, so
  /// data files can be seeded first.
  explicit terminal_session(options opts = {});
  /// When the running test has failed, prints the screen as the program left
  /// it (describe()), so that the checks need not each print it. Then kills
  /// the program's process group if it still runs (SIGKILL), reaps it, closes
  /// the terminal and removes the temporary directory with its content (a
  /// shared directory stays).
  ~terminal_session();

  terminal_session(const terminal_session&) = delete;
  terminal_session& operator=(const terminal_session&) = delete;
  terminal_session(terminal_session&&) = delete;
  terminal_session& operator=(terminal_session&&) = delete;

  /// Starts the program on a new pseudo-terminal of the configured size, in
  /// dir(), with TERM=xterm-256color plus the extra environment. Inherited
  /// COLUMNS and LINES are dropped so the size comes from the terminal.
  /// If the program cannot be executed it exits with status 127 after writing
  /// a message to the terminal. Throws if already started or the terminal
  /// cannot be created.
  void start();

  /// Writes the bytes to the terminal as typed keystrokes, all of them, while
  /// still taking in output so neither side can block the other.
  /// Throws when the terminal no longer accepts input or stays full for 5 s.
  void send(std::string_view bytes);

  /// Takes in output until `text` appears on one row of the screen; false on
  /// timeout or when the program is gone without showing it.
  bool wait_for(std::string_view text, std::chrono::milliseconds timeout = 5s);
  /// Like wait_for, but `text` must start exactly at cell (column, row).
  bool wait_for_at(int column, int row, std::string_view text, std::chrono::milliseconds timeout = 5s);
  /// Takes in output until `predicate` holds; false on timeout or when the
  /// program is gone and all its output was read without it holding.
  bool wait_until(const std::function<bool()>& predicate, std::chrono::milliseconds timeout = 5s);
  /// Takes in output until `text` comes out after everything an earlier
  /// await_output found, so that a prompt shown again is told from the one
  /// already on the screen; false on timeout.
  bool await_output(std::string_view text, std::chrono::milliseconds timeout = 5s);
  /// Takes in output until none arrived for `quiet`, or the program closed the
  /// terminal, or `limit` passed.
  void settle(std::chrono::milliseconds quiet = 100ms, std::chrono::milliseconds limit = 5s);
  /// Takes in output until the program waits for input, blocked in a read of
  /// its standard input, and everything it wrote before is on the screen;
  /// false on timeout or when the program is gone. Call it once output that
  /// follows the last keys sent has been awaited: before that the program may
  /// still sleep in the read those keys are about to end.
  bool wait_for_read(std::chrono::milliseconds timeout = 5s);
  /// Like wait_for_read, for `reader`, a process the program started (as a
  /// shell starts the program it runs); false also when the program is gone.
  bool wait_for_read_by(pid_t reader, std::chrono::milliseconds timeout = 5s);

  /// Row `row` as text, trailing blanks removed.
  [[nodiscard]] std::string row_text(int row) const;
  /// `length` cells from (column, row) to the right, blanks kept; a cell
  /// covered by the left half of a wide character adds nothing.
  /// Cells past the right edge are not included.
  [[nodiscard]] std::string text_at(int column, int row, std::size_t length) const;
  /// All rows, trailing blanks removed, joined with '\n'.
  [[nodiscard]] std::string screen_text() const;
  /// Foreground colour of the cell: palette index (SGR 31 gives 1, SGR 93
  /// gives 11, 38;5;n gives n), -1 for the default foreground, -2 for a
  /// direct RGB colour.
  [[nodiscard]] int colour_at(int column, int row) const;
  /// Cursor position as 1-based (column, row).
  [[nodiscard]] std::pair<int, int> cursor() const;
  /// Screen, cursor and program state, for failure messages.
  [[nodiscard]] std::string describe() const;

  /// Waits for the program to end and returns its exit status, 128 + signal
  /// number when a signal killed it, or nullopt on timeout. Output keeps being
  /// taken in meanwhile, and what the program wrote before ending is on the
  /// screen when this returns.
  std::optional<int> wait_exit(std::chrono::milliseconds timeout = 5s);
  /// True while the program has been started and has not ended.
  bool running();
  /// Process id of the program (kept after it ended), -1 before start().
  [[nodiscard]] pid_t pid() const noexcept { return pid_; }

  /// Makes the program's next read return end of input by sending the
  /// terminal's end-of-file character (VEOF, Ctrl-D unless changed).
  /// This works while the terminal is in canonical (line) mode and the
  /// current input line is empty, e.g. right after "\n"; with a partly typed
  /// line it only hands that line over, and in raw mode the program gets a
  /// plain 0x04 byte instead.
  void close_input();
  /// Gives the window a new size, as a user dragging its corner does: the
  /// emulated screen takes it first (keeping what fits, as a terminal does),
  /// then the terminal, which signals the program (SIGWINCH).
  void resize(int columns, int rows);
  /// Current terminal mode as set by the program (tcgetattr on the terminal).
  [[nodiscard]] termios tty_mode() const;

  /// The program's working directory.
  [[nodiscard]] const std::filesystem::path& dir() const noexcept { return dir_; }
  /// Whole content of the file `name` in dir(), "" if it is missing.
  [[nodiscard]] std::string read_file(std::string_view name) const;
  /// True if `name` exists in dir().
  [[nodiscard]] bool file_exists(std::string_view name) const;
  /// Creates or replaces the file `name` in dir() with `content`, byte for byte.
  void write_file(std::string_view name, std::string_view content) const;

  /// Number of raw output bytes taken in so far.
  [[nodiscard]] std::size_t bytes_received() const noexcept { return raw_.size(); }
  /// Everything the program wrote so far, escape sequences included.
  [[nodiscard]] const std::string& raw_output() const noexcept { return raw_; }

 private:
  void require_started(std::string_view what) const;
  void check_cell(int column, int row) const;
  [[nodiscard]] std::string cells_text(int column, int row, int count) const;
  std::size_t drain_available();
  std::size_t pump(std::chrono::milliseconds timeout);
  void finish_output();
  bool reap(bool block);
  void kill_child() noexcept;
  void print_screen_of_failed_test() const noexcept;

  options opts_;
  std::optional<support::scoped_temp_dir> own_dir_;  ///< unless a shared directory is given
  std::filesystem::path dir_;
  std::unique_ptr<VTerm, vterm_deleter> vt_;
  VTermScreen* screen_ = nullptr;  // owned by vt_
  unique_fd master_;
  pid_t pid_ = -1;
  bool reaped_ = false;
  int exit_status_ = -1;
  bool eof_ = false;
  std::string raw_;
  std::size_t awaited_ = 0;  // end of what await_output found last in raw_
};

}  // namespace e2e
