#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace console {

/// Columns and rows of a console window; by default the size the screens
/// are drawn for, which is also taken when a terminal cannot tell its own.
struct window_size {
  int columns = 80;
  int rows = 25;
};

/// One character cell of the window.
struct cell {
  std::array<char, 4> bytes{};  ///< of one UTF-8 character, or of one byte that starts none
  std::uint8_t length = 0;      ///< 0 where nothing was written since the cell was cleared
  std::int16_t colour = -1;     ///< the SGR foreground code it was written in, -1 the normal colour

  /// The character as written; empty for a cleared cell.
  [[nodiscard]] std::string_view glyph() const { return {bytes.data(), length}; }
  [[nodiscard]] bool written() const { return length != 0; }
  friend bool operator==(const cell&, const cell&) = default;
};

/// What the window shows, kept from what the console writes to it, so that
/// the screen can be drawn again exactly as it stands (after the program was
/// stopped and continued, or after a notice that covered part of it).
///
/// It follows the terminal as the console drives it: printable text at the
/// cursor with autowrap at the last column (the wrap waits for the next
/// character, as terminals do), a line feed as a move to column 1 of the next
/// row (the terminal's output processing adds the carriage return), scrolling
/// at the bottom row, a tab to the next stop of eight, and the console's own
/// escapes: cursor position (H), erase in display and in line (J, K) and the
/// foreground colour (m). Every character takes one cell.
class screen_copy {
 public:
  explicit screen_copy(window_size size = {});

  /// Empties every cell and homes the cursor, in a window of `size`, as a
  /// clear of the window does; the colour is the normal one, which the
  /// console always returns to after a coloured print.
  void reset(window_size size);
  /// Takes in bytes as the console writes them to the terminal. Of a long
  /// run of text without escapes only what lands on the window's rows is
  /// looked at: the rest would scroll away unseen.
  void write(std::string_view bytes);
  /// Takes in bytes read from the keyboard at a line prompt, as the terminal
  /// echoed them: printable characters as typed, a control character as ^
  /// and its letter (an arrow key as ^[[A), a line feed as a line break.
  void echo(std::string_view bytes);

  /// The bytes that draw this copy on a terminal whatever it showed: the
  /// normal colour, a clear window, every written cell in its colour, and
  /// the cursor where it stands (with a wrap still due, as it was).
  [[nodiscard]] std::string redraw() const;

  [[nodiscard]] window_size size() const { return size_; }
  /// The cell at 1-based (column, row); both must lie inside the window.
  [[nodiscard]] const cell& at(int column, int row) const;
  /// The cursor as 1-based (column, row).
  [[nodiscard]] std::pair<int, int> cursor() const { return {column_ + 1, row_ + 1}; }
  /// True when the cursor stands on the last column with a wrap due.
  [[nodiscard]] bool wrap_due() const { return wrap_due_; }
  /// The lowest row (1-based) with a written cell, or 0 when none has one.
  [[nodiscard]] int last_row() const;

 private:
  enum class state { text, escape, csi };

  // What is left of escape-free `text` once what would scroll away unseen
  // is passed over, the window then as that would leave it.
  [[nodiscard]] std::string_view past_scrolling(std::string_view text);
  void feed(char byte);
  void control(char byte);
  void put(std::string_view glyph);
  void line_feed();
  void run_csi(char final_byte);
  // Clears the cells of a 0-based row from column `from` to before `to`.
  void erase(int row, int from, int to);
  void erase_rows(int from, int to);
  [[nodiscard]] std::size_t row_start(int row) const;
  [[nodiscard]] cell& cell_at(int column, int row) {
    return cells_[row_start(row) + static_cast<std::size_t>(column)];
  }

  window_size size_;
  std::vector<cell> cells_;   // rows in a ring: scrolling moves top_, not cells
  std::vector<int> written_;  // per stored row, how many of its cells are written
  int top_ = 0;               // the stored row that is the window's first
  int column_ = 0;            // 0-based
  int row_ = 0;
  bool wrap_due_ = false;
  int colour_ = -1;
  state state_ = state::text;
  std::string parameters_;          // of the control sequence being read
  std::string pending_;             // the bytes so far of a UTF-8 character
  std::size_t pending_length_ = 0;  // and how many it has
};

}  // namespace console
