#pragma once

#include <ostream>
#include <string>

#include "shell/console.h"

/// The row counter of a boxed table that goes through the standard output,
/// one line per console row from `first_row` down, each at `column`.
class table_rows {
 public:
  table_rows(console& con, int column, int first_row)
      : con_(con),
        indent_(static_cast<std::string::size_type>(column - 1), ' '),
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
