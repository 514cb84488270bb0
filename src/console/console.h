#pragma once

#include <array>
#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

#include "console/screen_copy.h"

namespace console {

/// Thrown by every read of the console when its input has ended: the program
/// then closes down cleanly instead of waiting for a clerk who is gone.
struct end_of_input {};

/// What the console needs from the terminal it runs on. Each platform has its
/// own form in its console file (console_posix.cpp, console_windows.cpp).
class terminal {
 public:
  virtual ~terminal() = default;
  /// The window size the terminal reports, or 80 x 25 when it cannot tell.
  [[nodiscard]] virtual window_size size() const = 0;
  /// True when key presses can be read one at a time without echo.
  [[nodiscard]] virtual bool has_keyboard() const = 0;
  /// Waits for one key press without echo and without Enter. A key that
  /// sends several bytes counts as one. False when no key can come any more.
  [[nodiscard]] virtual bool read_key() = 0;

  /// From now on `echo` is given every run of bytes that line input reads
  /// from the keyboard before any of it is taken apart: what the terminal
  /// echoed as the clerk typed. Empty: no more.
  virtual void watch_echo(const std::function<void(std::string_view)>& echo) { static_cast<void>(echo); }
  /// From now on `redraw` is called from a line read or a key wait once the
  /// program has been continued after a stop, or its window resized (where
  /// the platform tells of that). Empty: no more.
  virtual void on_continue(const std::function<void()>& redraw) { static_cast<void>(redraw); }
  /// The lowest row (1-based) the screen has drawn on, or 0 for none: however
  /// the program ends, the cursor is left on the row below it.
  virtual void set_last_row(int row) { static_cast<void>(row); }
};

/// Passes on every byte read from `source`, and hands `echo` each run of
/// them as soon as `source` has it, before any of it is passed on: line input
/// from a terminal, which echoed the whole line as it was typed, line break
/// included, wherever the program reads its first byte. A byte the program
/// reads only later (the line break after a menu letter) was echoed then
/// too, not where the screen's cursor stands by the time it is read.
class echo_streambuf : public std::streambuf {
 public:
  /// Reads from `source`, which must outlive it.
  explicit echo_streambuf(std::streambuf& source) : source_(source) {}

  /// From now on `echo` sees the bytes read; empty: none.
  void watch(std::function<void(std::string_view)> echo) { echo_ = std::move(echo); }

 protected:
  int_type underflow() override;

 private:
  std::streambuf& source_;
  std::function<void(std::string_view)> echo_;
  std::array<char, 4096> buffer_{};  // a terminal's line is no longer
};

/// Writes every byte of `bytes` to the program's standard output as it
/// stands, no text mode between, so a line feed stays a line feed. False
/// when the output is gone: what is left of `bytes` is then not written.
/// Each platform's console file defines it; on POSIX it is safe to call
/// from a signal handler.
bool write_all(std::string_view bytes);

/// Room for the bytes of below_screen().
using below_screen_space = std::array<char, 32>;

/// The bytes that leave the window when the program is ended from outside:
/// the normal colour, then column 1 of the row below `last_row` (the lowest
/// row drawn, 0 for none), on a fresh line. Built in `space`, which the
/// result views, with no allocation and no library call, so that a signal
/// handler may use it.
[[nodiscard]] std::string_view below_screen(int last_row, below_screen_space& space);

/// The screen's output buffer: what is written reaches the standard output
/// through write_all only when flushed or full, so a whole screen goes out
/// in one write. What is still held is written when it is destroyed.
class screen_streambuf : public std::streambuf {
 public:
  screen_streambuf() { setp(buffer_.data(), buffer_.data() + buffer_.size()); }
  ~screen_streambuf() override;
  screen_streambuf(const screen_streambuf&) = delete;
  screen_streambuf& operator=(const screen_streambuf&) = delete;

 protected:
  int_type overflow(int_type ch) override;
  int sync() override;

 private:
  bool drain();

  std::array<char, std::size_t{64} * 1024> buffer_{};
};

/// The text console every screen draws on: a clear screen, a text colour,
/// cursor moves, coloured prints and key waits, plus the two text streams.
/// All of it goes through one buffered output stream, so the order on screen
/// is the order written and a screen reaches the terminal in one piece.
/// The console keeps a copy of what that stream has drawn, and of what the
/// terminal echoed at line prompts, so the screen can be drawn again as it
/// stands.
class console {
 public:
  /// A console on the given streams. `colour` false writes no colour escapes.
  /// Without a terminal the window is 80 x 25 and key waits read `in`.
  /// `out` is written through out(), which must be used for all output;
  /// what is written there reaches `out` when out() is flushed, which every
  /// read of `in` does first (the console ties `in` to out()).
  console(std::istream& in, std::ostream& out, bool colour = true, terminal* term = nullptr);
  ~console();
  console(const console&) = delete;
  console& operator=(const console&) = delete;

  /// Clears the whole window; the cursor goes to column 1, row 1.
  void clrscr();
  /// Sets the colour of later coloured prints, by the 16-colour PC palette.
  void textcolor(int colour);
  /// Moves the cursor to a 1-based (column, row); a position outside the
  /// window is ignored and the cursor stays where it was.
  void gotoxy(int column, int row);
  /// Writes a fixed text in the current colour; the normal colour follows it.
  void cprintf(std::string_view text);
  /// Shows all output and waits for one key press. Throws end_of_input.
  void getch();
  /// At start: when key presses come from a terminal whose window is smaller
  /// than the screens are drawn for, says so in one line, the size needed and
  /// the size found, and waits for a key. Throws end_of_input.
  void warn_small_window();
  /// Upper-cases a menu letter; other characters pass unchanged.
  [[nodiscard]] static char toupper(char letter);

  /// Shows `line` on a row of its own, the window's last row (or its first
  /// when the cursor stands on the last), over whatever stands there, leaves
  /// the cursor where it was and shows all output. clear_notice puts back
  /// what the line covered.
  void show_notice(std::string_view line);
  /// Shows `line` where show_notice does, as part of the screen: the next
  /// clear of the window takes it away, clear_notice does not.
  void post_notice(std::string_view line);
  /// After show_notice: the screen as it was before the notice, exactly;
  /// it reaches the terminal with the next output shown. Nothing otherwise.
  void clear_notice();
  /// Draws the whole screen again as the console has drawn it, cursor
  /// included, and shows it.
  void redraw();
  /// On leaving: the cursor to the start of the row below the lowest row
  /// drawn, and all output shown.
  void leave();

  [[nodiscard]] std::istream& in() { return in_; }
  [[nodiscard]] std::ostream& out() { return out_; }
  /// What the console has drawn so far, as the window shows it.
  [[nodiscard]] const screen_copy& screen();

 private:
  /// Gathers what is written and hands it on in pieces, to the copy and then
  /// to the given stream; flushed, it flushes that stream.
  class copying_streambuf : public std::streambuf {
   public:
    copying_streambuf(console& owner, std::streambuf& target);
    /// Hands on what was gathered, without flushing the given stream.
    void forward();

   protected:
    int_type overflow(int_type ch) override;
    int sync() override;

   private:
    console& owner_;
    std::streambuf& target_;
    std::array<char, 4096> buffer_{};
  };

  void draw_notice(std::string_view line);
  void take_in(std::string_view bytes);
  void take_in_echo(std::string_view bytes);
  void catch_up();
  void shown();

  std::istream& in_;
  std::streambuf& target_;
  bool colour_;
  terminal* term_;
  int colour_code_ = -1;
  screen_copy copy_;
  // Output not yet taken into copy_: the copy follows when it is asked for,
  // and drops what a clear of the window makes void unread, so a screen drawn
  // again and again costs the copy little. Bounded: when full, the copy
  // takes it in.
  std::string unread_;
  std::optional<screen_copy> before_notice_;
  copying_streambuf copying_;
  std::ostream out_;
};

/// The SGR foreground code of a PC palette colour (4 is red 31, 14 yellow 93),
/// or -1 for a number outside the palette.
[[nodiscard]] int sgr_foreground(int colour);

/// True unless the environment asks for no colour (NO_COLOR set, not empty).
[[nodiscard]] bool colour_wanted();

/// The terminal of the running program and its screen output, as the platform
/// the program was built for gives them. Each platform's console file defines
/// open_system_console, so the program entry names no platform.
struct system_console {
  /// Key waits and the window size. While it lives the terminal mode is kept
  /// safe: Ctrl-C and the like give the terminal back its mode and colours.
  std::unique_ptr<terminal> keys;
  /// The screen: reaches the terminal only when flushed or full, so a whole
  /// screen goes out in one write, with its line feeds as they are.
  std::unique_ptr<std::streambuf> screen;
  /// What the clerk types, for the console's input stream: from a terminal,
  /// its line input, which belongs to `keys` and lives as long as it;
  /// otherwise the standard input's own buffer.
  std::streambuf* input = nullptr;
  /// Empty, or why this terminal cannot show the screens, in one line; `keys`,
  /// `screen` and `input` are then null and the program must end.
  std::string refusal;
};

/// The console of this process.
[[nodiscard]] system_console open_system_console();

/// Makes the standard output and error write their bytes as they are, line
/// feeds included, so that a command's output (CSV with its CRLF among it) is
/// the same on every platform. Each platform's console file defines it.
void use_binary_output();

}  // namespace console
