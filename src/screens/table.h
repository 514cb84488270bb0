#pragma once

#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/layout.h"

namespace screens {

// The boxed tables of the screens: a head of fixed texts, then one line per
// console row.

/// A column of a boxed table: its title and the width it is right-aligned in.
struct column {
  std::string_view title;
  int width;
};

/// Writes a header row: a bar, then each title right-aligned in its width and
/// followed by a bar.
void write_header(std::ostream& out, std::span<const column> columns);

/// Writes `word` as shown on the console (shown_word) right-aligned in
/// `base` minus its shown length, so after (base - 2 * length) blanks: the
/// record fields that shrink by their word's length. A word of half `base` or
/// more gets no blanks.
void write_shrunk(std::ostream& out, int base, std::string_view word);

/// The row counter of a boxed table that goes through the standard output,
/// one line per console row from `first_row` down, each at `column`.
class table_rows {
 public:
  table_rows(console::console& con, int column, int first_row);

  /// Places the next line at the table's column of the counter's row and
  /// counts the row; the line is then written to the stream returned. Call it
  /// where a line break has just left the cursor at column 1: past the
  /// console's last row the move is ignored and that line break has scrolled
  /// the console instead, so the blanks keep the line at its column there.
  /// Inside the console they only cover the empty start of the row.
  std::ostream& next();

 private:
  console::console& con_;
  std::string indent_;
  int column_;
  int row_;
};

/// The fixed head of a boxed table and where its lines go.
struct table_head {
  console::placed_text title;  ///< written through the stream at its place
  int line_column;             ///< of every line below the title
  int first_row;               ///< the row counter's start, the title's row or the one above the top rule
  std::string_view top_rule;
  std::span<const column> columns;
  std::string_view rule;
};

/// Clears the console and draws the head of a table: the title, then the top
/// rule, the header row and the rule, each on the next row of the counter
/// returned. Leaves the cursor right after the rule.
[[nodiscard]] table_rows draw_table_head(console::console& con, const table_head& head);

}  // namespace screens
