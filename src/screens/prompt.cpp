#include "screens/prompt.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "console/utf8.h"
#include "data/records/number_text.h"
#include "data/records/record_io.h"
#include "data/rules/rules.h"

namespace screens {

namespace {

/// A note on a line of its own: the refused answer's line break has brought
/// the cursor to the start of the next.
std::function<void(std::string_view)> line_note(console::console& con) {
  return [&con](std::string_view why) { con.out() << why << '\n'; };
}

/// How many columns of the terminal `text` takes.
int columns_of(std::string_view text) {
  int columns = 0;
  for (std::size_t at = 0; at < text.size();) {
    const console::character_width c = console::character_at(text, at);
    columns += static_cast<int>(c.columns);
    at += std::max<std::size_t>(c.bytes, 1);
  }
  return columns;
}

}  // namespace

prompt stream_prompt(console::console& con, std::string_view text) {
  return {[&con, text] { con.out() << text; }, line_note(con)};
}

prompt yellow_prompt(console::console& con, std::string_view text) {
  return {[&con, text] { print_yellow(con, text); }, line_note(con)};
}

prompt placed_prompt(console::console& con, const console::placed_text& text, int note_row) {
  const int row = note_row > 0 ? note_row : text.row + 1;
  return {[&con, text] { show_over_blank_row(con, text); },
          [&con, column = text.column, row](std::string_view why) {
            // A note longer than the rest of the row starts as far left as it
            // must to end in the last column, rather than wrap.
            const int fitted = std::max(1, std::min(column, console::last_column + 1 - columns_of(why)));
            show_over_blank_row(con, {fitted, row, why});
          }};
}

std::string_view too_large_amount_line() {
  static const std::string line = "An amount must be below " +
                                  data::format_shown_money(data::rules::amount_limit) +
                                  " to be kept to the cent.";
  return line;
}

std::string ask_word(console::console& con, const prompt& show) {
  show();
  return console::read_word(
      con.in(), data::max_item_length, [&show] { show.note(too_long_line); }, show.show);
}

}  // namespace screens
