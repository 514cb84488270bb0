#include "terminal_session.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "files.h"

extern char** environ;

namespace e2e {

namespace {

using clock_type = std::chrono::steady_clock;

// Short slices keep the waits responsive to the program ending even when the
// terminal stays open (a leftover background process can hold it).
constexpr auto poll_slice = 25ms;
// After the program ended its last output can still be on its way through the
// terminal; this bounds how long we keep reading it.
constexpr auto final_output_limit = 1s;
constexpr auto send_stall_limit = 5s;
// A program writing without pause must not keep one drain going forever.
constexpr std::size_t drain_chunk_limit = std::size_t{64} * 1024;

// Once the program sleeps in a read, what it wrote before can still be on
// its way through the terminal's buffers to this side for a moment.
constexpr auto delivery_time = 10ms;
// How often wait_for_read looks whether the program reads.
constexpr auto read_poll = 1ms;

// True while `pid` sleeps in a read of descriptor 0, or in the wait without
// a time limit that the program makes for its keyboard before it reads (a
// poll of the keyboard and the pipe that wakes it on a continue):
// /proc/<pid>/syscall holds the number of the call it sleeps in and its
// arguments in hex, or "running" while it runs.
bool reads_its_input(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  std::string first;
  std::string second;
  std::string third;
  if (!(file >> number >> first >> second >> third)) return false;
  if (number == SYS_read) return first == "0x0";
  const bool few_descriptors = second == "0x1" || second == "0x2";
  // The time limit is an int: -1 shows as 0xffffffff.
  if (number == SYS_poll) return few_descriptors && third == "0xffffffff";
  if (number == SYS_ppoll) return few_descriptors && third == "0x0";
  return false;
}

[[noreturn]] void throw_errno(std::string_view what) {
  throw std::system_error(errno, std::generic_category(), std::string{what});
}

std::chrono::milliseconds until(clock_type::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock_type::now());
  return std::max(left, 0ms);
}

// poll takes an int; no wait here is meant to exceed a minute.
int poll_millis(std::chrono::milliseconds timeout) {
  return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(timeout.count(), 0, 60'000));
}

void append_utf8(std::string& out, std::uint32_t cp) {
  auto byte = [&out](std::uint32_t b) { out.push_back(static_cast<char>(static_cast<unsigned char>(b))); };
  if (cp < 0x80) {
    byte(cp);
  } else if (cp < 0x800) {
    byte(0xC0 | (cp >> 6));
    byte(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    byte(0xE0 | (cp >> 12));
    byte(0x80 | ((cp >> 6) & 0x3F));
    byte(0x80 | (cp & 0x3F));
  } else {
    byte(0xF0 | (cp >> 18));
    byte(0x80 | ((cp >> 12) & 0x3F));
    byte(0x80 | ((cp >> 6) & 0x3F));
    byte(0x80 | (cp & 0x3F));
  }
}

// libvterm marks the cell right of a wide character with this value.
constexpr std::uint32_t wide_continuation = 0xFFFFFFFFu;

void append_cell(std::string& out, const VTermScreenCell& cell) {
  if (cell.chars[0] == wide_continuation) return;
  if (cell.chars[0] == 0) {
    out.push_back(' ');
    return;
  }
  for (std::size_t i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
    append_utf8(out, cell.chars[i]);
  }
}

std::string trim_right(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// The program never queries the terminal, so whatever the emulator would
// answer is dropped instead of being typed into the program.
void discard_output(const char*, std::size_t, void*) {}

bool name_is(std::string_view entry, std::string_view name) {
  return entry.size() > name.size() && entry.substr(0, name.size()) == name && entry[name.size()] == '=';
}

bool overridden(std::string_view entry, const options& opts) {
  for (std::string_view name : {"TERM", "NO_COLOR", "COLUMNS", "LINES"}) {
    if (name_is(entry, name)) return true;
  }
  return std::any_of(opts.env.begin(), opts.env.end(),
                     [entry](const auto& kv) { return name_is(entry, kv.first); });
}

// Built in the parent: between fork and exec only async-signal-safe calls are
// allowed, so the child must not touch setenv or allocate.
std::vector<std::string> child_environment(const options& opts) {
  std::vector<std::string> env;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    if (!overridden(*e, opts)) env.emplace_back(*e);
  }
  env.emplace_back("TERM=xterm-256color");
  for (const auto& [name, value] : opts.env) {
    if (name == "TERM") env.pop_back();
    env.push_back(name + "=" + value);
  }
  return env;
}

std::vector<char*> pointers_to(std::vector<std::string>& strings) {
  std::vector<char*> out;
  out.reserve(strings.size() + 1);
  for (auto& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

void set_flag(int fd, int get, int set, int flag) {
  const int flags = ::fcntl(fd, get);
  if (flags < 0 || ::fcntl(fd, set, flags | flag) < 0) throw_errno("fcntl on the terminal");
}

}  // namespace

unique_fd& unique_fd::operator=(unique_fd&& other) noexcept {
  if (this != &other) {
    reset();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

unique_fd::~unique_fd() { reset(); }

void unique_fd::reset() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void vterm_deleter::operator()(VTerm* vt) const noexcept { vterm_free(vt); }

terminal_session::terminal_session(options opts) : opts_{std::move(opts)} {
  if (opts_.columns < 1 || opts_.rows < 1) throw std::invalid_argument("terminal size must be positive");
  if (opts_.directory.empty()) {
    own_dir_.emplace("hotel-e2e-");
    dir_ = own_dir_->path();
  } else {
    dir_ = opts_.directory;
  }
  vt_.reset(vterm_new(opts_.rows, opts_.columns));
  if (!vt_) throw std::runtime_error("vterm_new failed");
  vterm_set_utf8(vt_.get(), 1);
  vterm_output_set_callback(vt_.get(), &discard_output, nullptr);
  screen_ = vterm_obtain_screen(vt_.get());
  // No damage or scrollback handling is wanted: the screen is read on demand.
  static const VTermScreenCallbacks no_callbacks{};
  vterm_screen_set_callbacks(screen_, &no_callbacks, nullptr);
  vterm_screen_reset(screen_, 1);
}

terminal_session::~terminal_session() {
  print_screen_of_failed_test();
  kill_child();
  master_.reset();
}

// Only inside a test: the screenshot tool runs sessions outside any.
void terminal_session::print_screen_of_failed_test() const noexcept {
  const bool in_failed_test =
      ::testing::UnitTest::GetInstance()->current_test_info() != nullptr && ::testing::Test::HasFailure();
  if (!in_failed_test) return;
  try {
    const std::string which = opts_.name.empty() ? "the session in " + dir_.string() : opts_.name;
    std::cout << "The screen of " << which << " at the end of the failed test:\n" << describe() << std::flush;
  } catch (...) {
    // Nothing more can be told; the test has failed all the same.
  }
}

// The child leads its own session (forkpty calls setsid), so its process
// group holds what it started on this terminal. Only while the child is not
// yet reaped is that group id certainly still ours, so only then is it hit.
void terminal_session::kill_child() noexcept {
  if (pid_ <= 0 || reaped_) return;
  ::kill(-pid_, SIGKILL);
  ::kill(pid_, SIGKILL);
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  reaped_ = true;
}

void terminal_session::start() {
  if (pid_ > 0) throw std::logic_error("terminal_session::start called twice");
  std::vector<std::string> argv_strings{opts_.program};
  argv_strings.insert(argv_strings.end(), opts_.args.begin(), opts_.args.end());
  std::vector<std::string> env_strings = child_environment(opts_);
  std::vector<char*> argv = pointers_to(argv_strings);
  std::vector<char*> envp = pointers_to(env_strings);
  const std::string dir = dir_.string();
  const std::string exec_failed = "terminal_session: cannot execute " + opts_.program + "\r\n";

  winsize size{};
  size.ws_row = static_cast<unsigned short>(opts_.rows);
  size.ws_col = static_cast<unsigned short>(opts_.columns);
  int master = -1;
  const pid_t child = ::forkpty(&master, nullptr, nullptr, &size);
  if (child < 0) throw_errno("forkpty");
  if (child == 0) {
    if (::chdir(dir.c_str()) == 0) ::execve(argv[0], argv.data(), envp.data());
    [[maybe_unused]] auto written = ::write(STDERR_FILENO, exec_failed.data(), exec_failed.size());
    ::_exit(127);
  }
  pid_ = child;
  master_ = unique_fd{master};
  // Close-on-exec keeps this terminal out of programs other sessions start.
  set_flag(master, F_GETFD, F_SETFD, FD_CLOEXEC);
  set_flag(master, F_GETFL, F_SETFL, O_NONBLOCK);
}

void terminal_session::require_started(std::string_view what) const {
  if (pid_ <= 0) throw std::logic_error(std::string{what} + " before terminal_session::start");
}

void terminal_session::send(std::string_view bytes) {
  require_started("send");
  const auto deadline = clock_type::now() + send_stall_limit;
  while (!bytes.empty()) {
    const ssize_t n = ::write(master_.get(), bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) throw_errno("writing keystrokes to the terminal");
    // The input queue is full; the program may itself be waiting for us to
    // read its output before it reads more input.
    if (clock_type::now() >= deadline) throw std::runtime_error("terminal input stayed full:\n" + describe());
    pollfd fds{master_.get(), POLLIN | POLLOUT, 0};
    if (::poll(&fds, 1, poll_millis(poll_slice)) > 0 && (fds.revents & POLLIN) != 0) drain_available();
  }
}

// Non-blocking reads until nothing is left; EIO (or 0) means every process
// closed the terminal, which on Linux comes only after all output was read.
std::size_t terminal_session::drain_available() {
  std::size_t total = 0;
  char buffer[4096];
  while (!eof_ && total < drain_chunk_limit) {
    const ssize_t n = ::read(master_.get(), buffer, sizeof buffer);
    if (n > 0) {
      const auto count = static_cast<std::size_t>(n);
      raw_.append(buffer, count);
      vterm_input_write(vt_.get(), buffer, count);
      total += count;
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      break;
    } else {
      eof_ = true;
    }
  }
  return total;
}

std::size_t terminal_session::pump(std::chrono::milliseconds timeout) {
  if (pid_ <= 0 || eof_) return 0;
  pollfd fds{master_.get(), POLLIN, 0};
  const int ready = ::poll(&fds, 1, poll_millis(timeout));
  if (ready <= 0) return 0;
  // POLLHUP alone still needs a read to see the end.
  return drain_available();
}

// Takes in what the ended program left in the terminal: until the terminal
// reports its end, or goes quiet while something else still holds it open.
void terminal_session::finish_output() {
  const auto deadline = clock_type::now() + final_output_limit;
  while (!eof_ && clock_type::now() < deadline) {
    if (pump(std::min(poll_slice * 2, until(deadline))) == 0 && !eof_) break;
  }
}

bool terminal_session::reap(bool block) {
  if (pid_ <= 0) return false;
  if (reaped_) return true;
  int status = 0;
  pid_t r;
  do {
    r = ::waitpid(pid_, &status, block ? 0 : WNOHANG);
  } while (r < 0 && errno == EINTR);
  if (r != pid_) return false;
  reaped_ = true;
  exit_status_ = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
  return true;
}

bool terminal_session::await_output(std::string_view text, std::chrono::milliseconds timeout) {
  const auto at = [&] { return raw_.find(text, awaited_); };
  if (!wait_until([&] { return at() != std::string::npos; }, timeout)) return false;
  awaited_ = at() + text.size();
  return true;
}

bool terminal_session::wait_until(const std::function<bool()>& predicate, std::chrono::milliseconds timeout) {
  const auto deadline = clock_type::now() + timeout;
  for (;;) {
    if (predicate()) return true;
    if (eof_ || pid_ <= 0) return false;
    const auto left = until(deadline);
    if (left == 0ms) return false;
    if (pump(std::min(left, std::chrono::milliseconds{poll_slice})) == 0 && !eof_ && reap(false)) {
      finish_output();
      return predicate();
    }
  }
}

bool terminal_session::wait_for(std::string_view text, std::chrono::milliseconds timeout) {
  return wait_until(
      [this, text] {
        for (int row = 1; row <= opts_.rows; ++row) {
          if (cells_text(1, row, opts_.columns).find(text) != std::string::npos) return true;
        }
        return false;
      },
      timeout);
}

bool terminal_session::wait_for_at(int column, int row, std::string_view text,
                                   std::chrono::milliseconds timeout) {
  check_cell(column, row);
  return wait_until([this, column, row,
                     text] { return cells_text(column, row, opts_.columns - column + 1).starts_with(text); },
                    timeout);
}

void terminal_session::settle(std::chrono::milliseconds quiet, std::chrono::milliseconds limit) {
  const auto deadline = clock_type::now() + limit;
  auto last_output = clock_type::now();
  while (!eof_ && pid_ > 0) {
    const auto now = clock_type::now();
    const auto quiet_left = quiet - std::chrono::duration_cast<std::chrono::milliseconds>(now - last_output);
    if (quiet_left <= 0ms || now >= deadline) return;
    if (pump(std::min(quiet_left, until(deadline))) > 0) last_output = clock_type::now();
  }
}

bool terminal_session::wait_for_read(std::chrono::milliseconds timeout) {
  return wait_for_read_by(pid_, timeout);
}

bool terminal_session::wait_for_read_by(pid_t reader, std::chrono::milliseconds timeout) {
  const auto deadline = clock_type::now() + timeout;
  while (!eof_ && pid_ > 0 && !reap(false)) {
    if (reads_its_input(reader)) {
      while (pump(delivery_time) > 0) {
      }
      if (reads_its_input(reader)) return true;
    }
    if (clock_type::now() >= deadline) return false;
    pump(read_poll);
  }
  return false;
}

void terminal_session::check_cell(int column, int row) const {
  if (column < 1 || column > opts_.columns || row < 1 || row > opts_.rows) {
    throw std::out_of_range("cell (" + std::to_string(column) + "," + std::to_string(row) + ") is off the " +
                            std::to_string(opts_.columns) + "x" + std::to_string(opts_.rows) + " screen");
  }
}

std::string terminal_session::cells_text(int column, int row, int count) const {
  std::string out;
  const int end = std::min(opts_.columns, column - 1 + count);
  for (int col = column - 1; col < end; ++col) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, col}, &cell);
    append_cell(out, cell);
  }
  return out;
}

std::string terminal_session::row_text(int row) const {
  check_cell(1, row);
  return trim_right(cells_text(1, row, opts_.columns));
}

std::string terminal_session::text_at(int column, int row, std::size_t length) const {
  check_cell(column, row);
  const auto count = std::min<std::size_t>(length, static_cast<std::size_t>(opts_.columns - column + 1));
  return cells_text(column, row, static_cast<int>(count));
}

std::string terminal_session::screen_text() const {
  std::string out;
  for (int row = 1; row <= opts_.rows; ++row) {
    if (row > 1) out.push_back('\n');
    out += row_text(row);
  }
  return out;
}

int terminal_session::colour_at(int column, int row) const {
  check_cell(column, row);
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
  if (VTERM_COLOR_IS_DEFAULT_FG(&cell.fg)) return -1;
  if (VTERM_COLOR_IS_INDEXED(&cell.fg)) return cell.fg.indexed.idx;
  return -2;
}

std::pair<int, int> terminal_session::cursor() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_.get()), &pos);
  return {pos.col + 1, pos.row + 1};
}

std::string terminal_session::describe() const {
  std::ostringstream out;
  const auto [column, row] = cursor();
  out << "program " << opts_.program << ", ";
  if (pid_ <= 0) {
    out << "not started";
  } else if (reaped_) {
    out << "ended with status " << exit_status_;
  } else {
    out << "pid " << pid_ << (eof_ ? ", terminal closed" : "");
  }
  out << "; " << raw_.size() << " bytes received; cursor at column " << column << ", row " << row << "\n";
  const std::string border(static_cast<std::size_t>(opts_.columns), '-');
  out << "   +" << border << "+\n";
  for (int r = 1; r <= opts_.rows; ++r) {
    out << (r < 10 ? "  " : " ") << r << "|" << cells_text(1, r, opts_.columns) << "|\n";
  }
  out << "   +" << border << "+\n";
  return out.str();
}

std::optional<int> terminal_session::wait_exit(std::chrono::milliseconds timeout) {
  require_started("wait_exit");
  const auto deadline = clock_type::now() + timeout;
  for (;;) {
    if (reap(false)) {
      finish_output();
      return exit_status_;
    }
    const auto slice = std::min(until(deadline), std::chrono::milliseconds{poll_slice});
    if (slice == 0ms) return std::nullopt;
    // Once the terminal is closed poll reports it at once; wait on time alone.
    if (eof_) {
      ::poll(nullptr, 0, poll_millis(slice));
    } else {
      pump(slice);
    }
  }
}

bool terminal_session::running() { return pid_ > 0 && !reap(false); }

void terminal_session::close_input() {
  require_started("close_input");
  const char eof_char = static_cast<char>(tty_mode().c_cc[VEOF]);
  send(std::string_view{&eof_char, 1});
}

void terminal_session::resize(int columns, int rows) {
  require_started("resize");
  if (columns < 1 || rows < 1) throw std::invalid_argument("terminal size must be positive");
  // What the program wrote for the old size is drawn first, on the old size.
  drain_available();
  vterm_set_size(vt_.get(), rows, columns);
  opts_.columns = columns;
  opts_.rows = rows;
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  if (::ioctl(master_.get(), TIOCSWINSZ, &size) != 0) throw_errno("TIOCSWINSZ on the terminal");
}

termios terminal_session::tty_mode() const {
  require_started("tty_mode");
  termios mode{};
  if (::tcgetattr(master_.get(), &mode) != 0) throw_errno("tcgetattr on the terminal");
  return mode;
}

std::string terminal_session::read_file(std::string_view name) const {
  return support::read_file(dir_ / name);
}

bool terminal_session::file_exists(std::string_view name) const {
  std::error_code ignored;
  return std::filesystem::exists(dir_ / name, ignored);
}

void terminal_session::write_file(std::string_view name, std::string_view content) const {
  support::write_file(dir_ / name, content);
}

}  // namespace e2e
