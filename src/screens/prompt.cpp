#include "screens/prompt.h"

#include <string>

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
            show_over_blank_row(con, {column, row, why});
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
