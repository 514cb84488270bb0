#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/input.h"
#include "console/layout.h"
#include "screens/refusal.h"

namespace screens {

// The prompts of the screens, shown first and again after every refused
// answer, with the line that says why.

/// A prompt: how it is shown, first and again after every refused answer,
/// the same way, so that it stands again where the clerk just read it; and
/// how the line saying why an answer was refused is shown before that.
struct prompt {
  std::function<void()> show;
  std::function<void(std::string_view)> note;
  void operator()() const { show(); }
};

/// A prompt written through the stream at the cursor; a note goes on the
/// line below the answer, and the prompt again below it.
[[nodiscard]] prompt stream_prompt(console::console& con, std::string_view text);

/// A prompt in yellow with the coloured print at the cursor; notes as
/// stream_prompt's.
[[nodiscard]] prompt yellow_prompt(console::console& con, std::string_view text);

/// A prompt with the coloured print at its place, over a blanked rest of its
/// row; a note goes over a blanked rest of `note_row` (by default the row
/// below) from the prompt's column, where the next answer or prompt replaces
/// it: from further left when it would not fit before the row's end.
[[nodiscard]] prompt placed_prompt(console::console& con, const console::placed_text& text, int note_row = 0);

/// Shows `show` and reads a number. Anything that is not a number of the
/// type, and a number that `check` (when given) refuses, drops the rest of
/// its line; the line saying why is shown as the prompt shows notes, and the
/// prompt again.
template <typename Number>
[[nodiscard]] Number ask_number(console::console& con, const prompt& show,
                                const std::function<refusal(Number)>& check = nullptr) {
  show();
  return console::read_number<Number>(
      con.in(),
      [&show](std::string_view why) {
        if (!why.empty()) show.note(why);
        show();
      },
      check);
}

/// As ask_number, with a check that refuses without a word.
template <typename Number>
[[nodiscard]] Number ask_number(console::console& con, const prompt& show,
                                const std::function<bool(Number)>& accept) {
  return ask_number<Number>(con, show, [&accept](Number value) { return accept(value) ? taken : unsaid; });
}

/// The line before an amount of money is asked again whose cents could not
/// be kept exactly: "An amount must be below 10000000000000 to be kept to
/// the cent.", the figure being the rules' limit.
[[nodiscard]] std::string_view too_large_amount_line();

/// On the line before a word is asked again that is too long for any record.
inline constexpr std::string_view too_long_line =
    "The answer is too long to be stored. Please type a shorter one.";

/// Shows `show` and reads one word; a word holding control characters is
/// asked again the same way, and one longer than a record may store after
/// too_long_line.
[[nodiscard]] std::string ask_word(console::console& con, const prompt& show);

}  // namespace screens
