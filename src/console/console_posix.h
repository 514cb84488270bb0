#pragma once

#include <array>
#include <functional>
#include <optional>
#include <streambuf>
#include <string_view>

#include "console/console.h"
#include "console/key_sequence.h"

namespace console {

/// The input of a terminal, read as it comes, in whole reads. While a read
/// waits, a continue after a stop, or a resize of the window, calls
/// `on_continue` (when not empty), and the wait goes on.
class keyboard_streambuf : public std::streambuf {
 public:
  /// `on_continue` must outlive it.
  explicit keyboard_streambuf(const std::function<void()>& on_continue) : on_continue_(on_continue) {}

 protected:
  int_type underflow() override;

 private:
  const std::function<void()>& on_continue_;
  std::array<char, 4096> buffer_{};  // a terminal's line is no longer
};

/// The POSIX terminal of the program: the window size from the terminal,
/// key presses read raw, and the terminal mode kept safe. While it lives,
/// SIGINT, SIGTERM and SIGHUP restore the terminal before the program ends,
/// and so does an exit; Ctrl-Z suspends cleanly, and once continued, or
/// once the window is resized, the screen is drawn again from a line read or
/// a key wait. When the standard
/// input is a terminal, line input reads it through a key_filter_streambuf,
/// over an echo_streambuf that shows the console what the terminal echoed,
/// over a keyboard_streambuf, all of them held here.
class posix_terminal : public terminal {
 public:
  posix_terminal();
  ~posix_terminal() override;
  posix_terminal(const posix_terminal&) = delete;
  posix_terminal& operator=(const posix_terminal&) = delete;

  /// What line input reads while this lives, or null when the standard
  /// input is no terminal.
  [[nodiscard]] std::streambuf* line_input();

  [[nodiscard]] window_size size() const override;
  [[nodiscard]] bool has_keyboard() const override;
  [[nodiscard]] bool read_key() override;
  void watch_echo(const std::function<void(std::string_view)>& echo) override;
  void on_continue(const std::function<void()>& redraw) override;
  void set_last_row(int row) override;

 private:
  std::function<void()> redraw_;
  std::optional<keyboard_streambuf> keyboard_;
  std::optional<echo_streambuf> echoed_input_;
  std::optional<key_filter_streambuf> filtered_input_;
};

}  // namespace console
