#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <fstream>
#include <functional>
#include <iomanip>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "data/file_procedures.h"
#include "data/folder_lock.h"
#include "data/record_io.h"
#include "shell/console.h"
#include "shell/input.h"
#include "shell/layout.h"

// What the screens share: the lines that report a data file the screen could
// not use, the closing prompt, the folder lock of a step, the look-up of a
// menu letter in a screen's table, the prompts that are asked again, and the
// boxed tables.

inline constexpr std::string_view open_error = "Error opening the file";
inline constexpr std::string_view write_error = "Error writing the file";

/// Around the number of a damaged line, after the file's name: what a step
/// says in place of write_error when it wrote nothing because the file it
/// decides on holds that line, and what a step that only reads says where it
/// skipped it ("information.txt line 1 cannot be read").
inline constexpr std::string_view damage_before = " line ";
inline constexpr std::string_view damage_after = " cannot be read";

/// The line that names a damaged line of a data file.
[[nodiscard]] inline std::string damage_note(const data::damaged_line& damaged) {
  return damaged.file + std::string(damage_before) + std::to_string(damaged.number) +
         std::string(damage_after);
}

/// Written once when a step has waited about a second for the folder lock.
inline constexpr std::string_view waiting_line = "Waiting for another terminal...";

/// The waiting line of one lock step: shown by show(), on a row of its own,
/// and gone with this, the screen then as it was.
class waiting_notice {
 public:
  explicit waiting_notice(console& con) : con_(con) {}
  ~waiting_notice() {
    if (shown_) con_.clear_notice();
  }
  waiting_notice(const waiting_notice&) = delete;
  waiting_notice& operator=(const waiting_notice&) = delete;

  void show() {
    con_.show_notice(waiting_line);
    shown_ = true;
  }

 private:
  console& con_;
  bool shown_ = false;
};

/// The folder lock of one step of a screen, held while it lives: exclusive for
/// a step that reads and then writes, shared for one that only reads. Never
/// keep one across a keyboard wait, nor while the step writes to the console:
/// a terminal that stops taking output (Ctrl-S) would hold up every other
/// copy. A long wait shows one line, at once, which is gone once the wait is
/// over (the notice ends after the lock is made, as this returns).
/// A writing step whose lock is not held() writes nothing and says
/// write_error.
[[nodiscard]] inline data::folder_lock lock_step(console& con, data::lock_mode mode) {
  waiting_notice notice(con);
  return data::folder_lock(mode, [&notice] { notice.show(); });
}

/// A snapshot of the data file `name` for a step that only reads: taken under
/// a shared lock that is released as soon as the file is open, so the step
/// may draw its rows while another copy writes.
[[nodiscard]] inline data::snapshot snapshot_step(console& con, std::string_view name) {
  const auto lock = lock_step(con, data::lock_mode::shared);
  return data::snapshot(name);
}

/// touch under an exclusive lock: false when the lock or the file could not
/// be had. A file that is there already is what touch would leave, so it needs
/// no lock, which spares a step on every visit of a screen.
[[nodiscard]] inline bool touch_step(console& con, std::ofstream& out, std::string_view name) {
  if (data::is_file(name)) return true;
  const auto lock = lock_step(con, data::lock_mode::exclusive);
  return lock.held() && data::touch(out, name);
}

/// Closes the Bill, Accounting and Shipping screens before their key wait.
inline constexpr std::string_view key_prompt = "Press any key to return main menu.";

/// Before a key wait that keeps lines on the screen which the next clear of
/// the console would wipe before the clerk has read them.
inline constexpr std::string_view continue_prompt = "Press any key to continue.";

/// The entry of a screen's letter table (room types, job types, branches)
/// whose `letter` is `letter`, compared as it stands, so a lower-case letter
/// finds none; or nullptr.
template <typename Entry, std::size_t N>
[[nodiscard]] const Entry* find_letter(const std::array<Entry, N>& table, char letter) {
  const auto found =
      std::ranges::find(table, letter, [](const Entry& e) { return static_cast<char>(e.letter); });
  return found != table.end() ? &*found : nullptr;
}

/// How long the UTF-8 character that starts at `at` is (2 to 4), or 0 when
/// the bytes there are not one: a lead byte, then its continuation bytes, no
/// overlong form, no surrogate, nothing past U+10FFFF.
[[nodiscard]] inline std::size_t utf8_length(std::string_view text, std::size_t at) {
  const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned lead = byte(at);
  std::size_t length = 0;
  unsigned low = 0x80;  // the range of the second byte
  unsigned high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (at + length > text.size() || byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
  }
  return length;
}

/// A stored word as the screens show it: every control character, C0, DEL
/// and C1 (U+0080 to U+009F, or a byte 0x80 to 0x9F that is not part of a
/// UTF-8 character), becomes one '?', so that a file edited by hand cannot
/// drive the terminal. Widths are counted on what this returns; the files
/// keep their bytes.
[[nodiscard]] inline std::string shown_word(std::string_view word) {
  constexpr char stand_in = '?';
  std::string shown;
  shown.reserve(word.size());
  for (std::size_t at = 0; at < word.size();) {
    const auto byte = static_cast<unsigned char>(word[at]);
    if (const std::size_t length = utf8_length(word, at); length != 0) {
      // U+0080 to U+009F are two bytes, C2 80 to C2 9F.
      const bool c1 = byte == 0xC2 && static_cast<unsigned char>(word[at + 1]) <= 0x9F;
      shown += c1 ? std::string(1, stand_in) : std::string(word.substr(at, length));
      at += length;
      continue;
    }
    const bool control = byte < 0x20 || byte == 0x7F || (byte >= 0x80 && byte <= 0x9F);
    shown += control ? stand_in : word[at];
    ++at;
  }
  return shown;
}

/// Last column the prompts clear a row up to: the narrowest console the
/// screens are drawn for is 80 columns wide.
inline constexpr int last_column = 80;

/// Shows a prompt at its place over a blanked rest of its row, so a prompt
/// shown again hides the answer that was refused, and a reused row the prompt
/// that stood there.
inline void show_over_blank_row(console& con, const placed_text& prompt) {
  const std::string blanks(static_cast<std::size_t>(last_column - prompt.column + 1), ' ');
  draw_text(con, {prompt.column, prompt.row, blanks});
  draw_text(con, prompt);
}

/// Shows a prompt: first, and again after every refused answer, the same way,
/// so that it stands again where the clerk just read it.
using prompt = std::function<void()>;

/// A prompt written through the stream at the cursor.
[[nodiscard]] inline prompt stream_prompt(console& con, std::string_view text) {
  return [&con, text] { con.out() << text; };
}

/// Writes `text` in yellow with the coloured print at the cursor.
inline void print_yellow(console& con, std::string_view text) {
  con.textcolor(yellow);
  con.cprintf(text);
}

/// A prompt in yellow with the coloured print at the cursor.
[[nodiscard]] inline prompt yellow_prompt(console& con, std::string_view text) {
  return [&con, text] { print_yellow(con, text); };
}

/// A prompt with the coloured print at its place, over a blanked rest of its row.
[[nodiscard]] inline prompt placed_prompt(console& con, const placed_text& text) {
  return [&con, text] { show_over_blank_row(con, text); };
}

/// Shows `show` and reads a number; anything else, and a number that
/// `accept` (when given) refuses, drops the rest of its line and shows `show`
/// again.
template <typename Number>
[[nodiscard]] Number ask_number(console& con, const prompt& show,
                                const std::function<bool(Number)>& accept = nullptr) {
  show();
  return read_number<Number>(con.in(), show, accept);
}

/// On the line before a word is asked again that is too long for any record.
inline constexpr std::string_view too_long_line =
    "The answer is too long to be stored. Please type a shorter one.";

/// Shows `show` and reads one word; a word holding control characters is
/// asked again the same way, and one longer than a record may store after
/// too_long_line.
[[nodiscard]] inline std::string ask_word(console& con, const prompt& show) {
  show();
  return read_word(
      con.in(), data::max_item_length, [&con] { con.out() << too_long_line << '\n'; }, show);
}

/// A column of a boxed table: its title and the width it is right-aligned in.
struct column {
  std::string_view title;
  int width;
};

/// Writes a header row: a bar, then each title right-aligned in its width and
/// followed by a bar.
inline void write_header(std::ostream& out, std::span<const column> columns) {
  out << '|';
  for (const auto& [title, width] : columns) out << std::setw(width) << title << '|';
}

/// The row counter of a boxed table that goes through the standard output,
/// one line per console row from `first_row` down, each at `column`.
class table_rows {
 public:
  table_rows(console& con, int column, int first_row)
      : con_(con),
        indent_(static_cast<std::string::size_type>(std::max(column - 1, 0)), ' '),
        column_(column),
        row_(first_row) {}

  /// Places the next line at the table's column of the counter's row and
  /// counts the row; the line is then written to the stream returned. Call it
  /// where a line break has just left the cursor at column 1: past the
  /// console's last row the move is ignored and that line break has scrolled
  /// the console instead, so the blanks keep the line at its column there.
  /// Inside the console they only cover the empty start of the row.
  std::ostream& next() {
    con_.out() << indent_;
    con_.gotoxy(column_, row_++);
    return con_.out();
  }

 private:
  console& con_;
  std::string indent_;
  int column_;
  int row_;
};

/// The fixed head of a boxed table and where its lines go.
struct table_head {
  placed_text title;  ///< written through the stream at its place
  int line_column;    ///< of every line below the title
  int first_row;      ///< the row counter's start, the title's row or the one above the top rule
  std::string_view top_rule;
  std::span<const column> columns;
  std::string_view rule;
};

/// Clears the console and draws the head of a table: the title, then the top
/// rule, the header row and the rule, each on the next row of the counter
/// returned. Leaves the cursor right after the rule.
[[nodiscard]] inline table_rows draw_table_head(console& con, const table_head& head) {
  std::ostream& out = con.out();
  con.clrscr();
  con.gotoxy(head.title.column, head.title.row);
  out << head.title.text << '\n';
  table_rows rows(con, head.line_column, head.first_row);
  rows.next() << head.top_rule << '\n';
  write_header(rows.next(), head.columns);
  out << '\n';
  rows.next() << head.rule;
  return rows;
}
