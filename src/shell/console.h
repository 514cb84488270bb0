#pragma once

#include <istream>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

/// Thrown by every read of the console when its input has ended: the program
/// then closes down cleanly instead of waiting for a clerk who is gone.
struct end_of_input {};

/// Columns and rows of a console window; by default the size the screens
/// are drawn for, which is also taken when a terminal cannot tell its own.
struct window_size {
  int columns = 80;
  int rows = 25;
};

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
};

/// The text console every screen draws on: a clear screen, a text colour,
/// cursor moves, coloured prints and key waits, plus the two text streams.
/// All of it goes through one buffered output stream, so the order on screen
/// is the order written and a screen reaches the terminal in one piece.
class console {
 public:
  /// A console on the given streams. `colour` false writes no colour escapes.
  /// Without a terminal the window is 80 x 25 and key waits read `in`.
  console(std::istream& in, std::ostream& out, bool colour = true, terminal* term = nullptr);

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

  [[nodiscard]] std::istream& in() { return in_; }
  [[nodiscard]] std::ostream& out() { return out_; }

 private:
  std::istream& in_;
  std::ostream& out_;
  bool colour_;
  terminal* term_;
  window_size size_;
  int colour_code_ = -1;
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
  /// Empty, or why this terminal cannot show the screens, in one line; `keys`
  /// and `screen` are then null and the program must end.
  std::string refusal;
};

/// The console of this process.
[[nodiscard]] system_console open_system_console();

/// Makes the standard output and error write their bytes as they are, line
/// feeds included, so that a command's output (CSV with its CRLF among it) is
/// the same on every platform. Each platform's console file defines it.
void use_binary_output();
