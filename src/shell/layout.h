#pragma once

#include <span>
#include <string_view>

#include "shell/console.h"

/// PC palette colours of the coloured prints.
inline constexpr int red = 4;
inline constexpr int yellow = 14;

/// A fixed text of a screen and the (column, row) it is printed at.
struct placed_text {
  int column;
  int row;
  std::string_view text;
};

/// Prints the text with the coloured print, after moving to its position.
inline void draw_text(console& con, const placed_text& placed) {
  con.gotoxy(placed.column, placed.row);
  con.cprintf(placed.text);
}

/// Prints each text with the coloured print, after moving to its position.
inline void draw_texts(console& con, std::span<const placed_text> texts) {
  for (const auto& placed : texts) draw_text(con, placed);
}
