#pragma once

#include <array>
#include <memory>
#include <ostream>
#include <streambuf>

#include "shell/console.h"

/// An output buffer on a file descriptor that reaches it only when flushed or
/// full, so a whole screen goes out in one write.
class fd_streambuf : public std::streambuf {
 public:
  explicit fd_streambuf(int fd);
  ~fd_streambuf() override;
  fd_streambuf(const fd_streambuf&) = delete;
  fd_streambuf& operator=(const fd_streambuf&) = delete;

 protected:
  int_type overflow(int_type ch) override;
  int sync() override;

 private:
  bool drain();

  int fd_;
  std::array<char, std::size_t{64} * 1024> buffer_{};
};

/// The POSIX terminal of the program: the window size from the terminal,
/// key presses read raw, and the terminal mode kept safe. While it lives,
/// SIGINT, SIGTERM and SIGHUP restore the terminal before the program ends,
/// and so does an exit; Ctrl-Z during a key wait suspends cleanly.
class posix_terminal : public terminal {
 public:
  posix_terminal();
  ~posix_terminal() override;
  posix_terminal(const posix_terminal&) = delete;
  posix_terminal& operator=(const posix_terminal&) = delete;

  [[nodiscard]] window_size size() const override;
  [[nodiscard]] bool has_keyboard() const override;
  [[nodiscard]] bool read_key() override;
};
