#include "console/console_posix.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <string>
#include <string_view>
#include <utility>

namespace console {

namespace {

// What a signal handler may touch: the mode found at start, whether a key
// wait has the terminal in raw mode right now, the lowest row the screen has
// drawn on, and the pipe through which a continue after a stop, or a resize
// of the window, wakes the wait for the keyboard.
struct saved_terminal {
  termios mode{};
  bool valid = false;
  volatile std::sig_atomic_t raw = 0;
  termios raw_mode{};
  volatile std::sig_atomic_t last_row = 0;
  std::array<int, 2> continued{-1, -1};  // read end, write end
};
saved_terminal saved;

// SIGABRT too: a failed check of the program's own invariants aborts it in
// the middle of a screen, and the shell must get its terminal back all the same.
constexpr std::array ending_signals{SIGINT, SIGTERM, SIGHUP, SIGABRT};

void restore_mode() {
  if (saved.valid) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved.mode);
  saved.raw = 0;
}

// Normal colour and a fresh line below the screen, so the shell's prompt
// starts clean and lands over nothing drawn.
void restore_screen() {
  if (::isatty(STDOUT_FILENO) != 1) return;
  below_screen_space space{};
  static_cast<void>(write_all(below_screen(saved.last_row, space)));
}

// SA_RESTART: a line read interrupted by Ctrl-Z and fg goes on reading
// instead of failing, which the program would take for the end of input.
void install(int sig, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, nullptr);
}

void on_ending_signal(int sig) {
  const int saved_errno = errno;
  restore_mode();
  restore_screen();
  std::signal(sig, SIG_DFL);
  std::raise(sig);
  errno = saved_errno;
}

// Ctrl-Z: give the shell its terminal mode back, stop, and take raw mode
// again once continued if a key wait had it. Nothing is written here: with
// the terminal's output held (Ctrl-S) a write would keep the stop from
// happening. Once continued, the wait for the keyboard draws the screen
// again (on_redraw_signal).
void on_stop_signal(int /*sig*/) {
  const int saved_errno = errno;
  const bool was_raw = saved.raw != 0;
  if (saved.valid) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved.mode);
  std::signal(SIGTSTP, SIG_DFL);
  sigset_t stop{};
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  std::raise(SIGTSTP);
  // Continued here after fg.
  install(SIGTSTP, on_stop_signal);
  if (was_raw) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved.raw_mode);
  errno = saved_errno;
}

// A continue after a stop, or a resize of the window (which a terminal may
// have wiped or cut): wakes the wait for the keyboard, which draws the
// screen again.
void on_redraw_signal(int /*sig*/) {
  const int saved_errno = errno;
  if (saved.continued[1] >= 0) {
    const char wake = 'c';
    static_cast<void>(::write(saved.continued[1], &wake, 1));  // a full pipe has one already
  }
  errno = saved_errno;
}

// Waits until the keyboard has input (or has ended). Every continue after a
// stop or resize of the window meanwhile calls `on_continue` and the wait
// goes on.
void await_keyboard(const std::function<void()>& on_continue) {
  for (;;) {
    std::array<pollfd, 2> waits{{{STDIN_FILENO, POLLIN, 0}, {saved.continued[0], POLLIN, 0}}};
    const int ready = ::poll(waits.data(), saved.continued[0] >= 0 ? 2 : 1, -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return;  // the read that follows tells what is wrong
    if ((waits[1].revents & POLLIN) != 0) {
      std::array<char, 64> wakes{};
      while (::read(saved.continued[0], wakes.data(), wakes.size()) > 0) {
      }
      // At a line prompt with no whole line typed, the terminal holds at
      // most an answer typed in part, whose echo the drawing wipes: it goes
      // too, so that what the screen shows is what will be read.
      if (waits[0].revents == 0 && saved.raw == 0 && saved.valid) ::tcflush(STDIN_FILENO, TCIFLUSH);
      if (on_continue) on_continue();
    }
    if (waits[0].revents != 0) return;
  }
}

void restore_at_exit() {
  restore_mode();
  if (::isatty(STDOUT_FILENO) == 1) static_cast<void>(write_all("\x1b[0m"));
}

// A byte that arrives within a short while, as the rest of a key's sequence.
bool next_byte(unsigned char& byte) {
  pollfd waiting{STDIN_FILENO, POLLIN, 0};
  if (::poll(&waiting, 1, 30) != 1) return false;
  return ::read(STDIN_FILENO, &byte, 1) == 1;
}

// Reads the bytes that follow the first one of a key press in its escape
// sequence, so a key that sends several bytes is one key.
void consume_sequence(unsigned char first) {
  key_sequence sequence;
  unsigned char byte = first;
  while (sequence.feed(byte) == key_sequence::step::inside && next_byte(byte)) {
  }
}

}  // namespace

// Only async-signal-safe calls: the signal handlers write with it too.
bool write_all(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;  // the terminal is gone
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

keyboard_streambuf::int_type keyboard_streambuf::underflow() {
  for (;;) {
    await_keyboard(on_continue_);
    const ssize_t n = ::read(STDIN_FILENO, buffer_.data(), buffer_.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return traits_type::eof();
    setg(buffer_.data(), buffer_.data(), buffer_.data() + n);
    return traits_type::to_int_type(buffer_.front());
  }
}

posix_terminal::posix_terminal() {
  if (::isatty(STDIN_FILENO) == 1 && ::tcgetattr(STDIN_FILENO, &saved.mode) == 0) {
    saved.valid = true;
    if (::pipe2(saved.continued.data(), O_CLOEXEC | O_NONBLOCK) != 0) saved.continued = {-1, -1};
    keyboard_.emplace(redraw_);
    echoed_input_.emplace(*keyboard_);
    filtered_input_.emplace(*echoed_input_);
    saved.raw_mode = saved.mode;
    saved.raw_mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    saved.raw_mode.c_cc[VMIN] = 1;
    saved.raw_mode.c_cc[VTIME] = 0;
  }
  for (const int sig : ending_signals) install(sig, on_ending_signal);
  install(SIGTSTP, on_stop_signal);
  install(SIGCONT, on_redraw_signal);
  install(SIGWINCH, on_redraw_signal);
  static const bool registered = std::atexit(restore_at_exit) == 0;
  (void)registered;
}

posix_terminal::~posix_terminal() {
  restore_mode();
  for (const int sig : ending_signals) std::signal(sig, SIG_DFL);
  std::signal(SIGTSTP, SIG_DFL);
  std::signal(SIGCONT, SIG_DFL);
  std::signal(SIGWINCH, SIG_DFL);
  for (int& fd : saved.continued) {
    if (fd >= 0) ::close(std::exchange(fd, -1));
  }
}

std::streambuf* posix_terminal::line_input() { return filtered_input_ ? &*filtered_input_ : nullptr; }

void posix_terminal::watch_echo(const std::function<void(std::string_view)>& echo) {
  if (echoed_input_) echoed_input_->watch(echo);
}

void posix_terminal::on_continue(const std::function<void()>& redraw) { redraw_ = redraw; }

void posix_terminal::set_last_row(int row) { saved.last_row = row; }

window_size posix_terminal::size() const {
  winsize ws{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    return {ws.ws_col, ws.ws_row};
  }
  return {};
}

bool posix_terminal::has_keyboard() const { return saved.valid; }

bool posix_terminal::read_key() {
  saved.raw = 1;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &saved.raw_mode);
  unsigned char byte = 0;
  ssize_t n = 0;
  do {
    await_keyboard(redraw_);
    n = ::read(STDIN_FILENO, &byte, 1);
  } while (n < 0 && errno == EINTR);
  if (n == 1) consume_sequence(byte);
  restore_mode();
  return n == 1;
}

// POSIX streams never change what they write.
void use_binary_output() {}

system_console open_system_console() {
  system_console system;
  auto keys = std::make_unique<posix_terminal>();
  system.input = keys->line_input();
  if (system.input == nullptr) system.input = std::cin.rdbuf();
  system.keys = std::move(keys);
  system.screen = std::make_unique<screen_streambuf>();
  return system;
}

}  // namespace console
