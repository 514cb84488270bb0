#pragma once

#include <span>
#include <string_view>

#include "console/console.h"

namespace console {

// The drawing of a screen's fixed texts: colours, places and rows.

/// PC palette colours of the coloured prints.
inline constexpr int red = 4;
inline constexpr int yellow = 14;

/// Last column the prompts clear a row up to: the narrowest console the
/// screens are drawn for is 80 columns wide.
inline constexpr int last_column = 80;

/// A fixed text of a screen and the (column, row) it is printed at.
struct placed_text {
  int column;
  int row;
  std::string_view text;
};

/// Prints the text with the coloured print, after moving to its position.
void draw_text(console& con, const placed_text& placed);

/// Prints each text with the coloured print, after moving to its position.
void draw_texts(console& con, std::span<const placed_text> texts);

/// Shows a prompt at its place over a blanked rest of its row, so a prompt
/// shown again hides the answer that was refused, and a reused row the prompt
/// that stood there.
void show_over_blank_row(console& con, const placed_text& prompt);

/// Writes `text` in yellow with the coloured print at the cursor.
void print_yellow(console& con, std::string_view text);

}  // namespace console
