#pragma once

#include <span>
#include <string_view>

#include "shell/console.h"

/// A fixed text of a screen and the (column, row) it is printed at.
struct placed_text {
  int column;
  int row;
  std::string_view text;
};

/// Prints each text with the coloured print, after moving to its position.
inline void draw_texts(console& con, std::span<const placed_text> texts) {
  for (const auto& [column, row, text] : texts) {
    con.gotoxy(column, row);
    con.cprintf(text);
  }
}
