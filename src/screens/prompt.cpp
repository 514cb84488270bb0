/*
 * Builds prompts as closures that can be run repeatedly, and reads a word with one.
 */
#include "screens/prompt.h"

#include "data/record_io.h"

namespace screens {

prompt stream_prompt(console::console& con, std::string_view text) {
  // Copies only the view, so the console and the characters behind `text` must outlive the prompt.
  return [&con, text] { con.out() << text; };
}

prompt yellow_prompt(console::console& con, std::string_view text) {
  return [&con, text] { print_yellow(con, text); };
}

prompt placed_prompt(console::console& con, const console::placed_text& text) {
  return [&con, text] { show_over_blank_row(con, text); };
}

std::string ask_word(console::console& con, const prompt& show) {
  show();
  return console::read_word(
      con.in(), data::max_item_length, [&con] { con.out() << too_long_line << '\n'; }, show);
}

}  // namespace screens
