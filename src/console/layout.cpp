/*
 * Positioned prints go through draw_text, which moves the cursor first; print_yellow writes where
 * the cursor stands.
 */
#include "console/layout.h"

#include <cstddef>
#include <string>

namespace console {

void draw_text(console& con, const placed_text& placed) {
  con.gotoxy(placed.column, placed.row);
  con.cprintf(placed.text);
}

void draw_texts(console& con, std::span<const placed_text> texts) {
  for (const auto& placed : texts) draw_text(con, placed);
}

void show_over_blank_row(console& con, const placed_text& prompt) {
  // Both end columns count: a prompt at 70 gets 11 blanks, 70 to 80; its column must not pass 81.
  const std::string blanks(static_cast<std::size_t>(last_column - prompt.column + 1), ' ');
  draw_text(con, {prompt.column, prompt.row, blanks});
  draw_text(con, prompt);
}

void print_yellow(console& con, std::string_view text) {
  con.textcolor(yellow);
  con.cprintf(text);
}

}  // namespace console
