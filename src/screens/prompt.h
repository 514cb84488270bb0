#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/input.h"
#include "console/layout.h"

namespace screens {

// The prompts of the screens, shown first and again after every refused answer.

/// Shows a prompt: first, and again after every refused answer, the same way,
/// so that it stands again where the clerk just read it.
using prompt = std::function<void()>;

/// A prompt written through the stream at the cursor.
[[nodiscard]] prompt stream_prompt(console::console& con, std::string_view text);

/// A prompt in yellow with the coloured print at the cursor.
[[nodiscard]] prompt yellow_prompt(console::console& con, std::string_view text);

/// A prompt with the coloured print at its place, over a blanked rest of its row.
[[nodiscard]] prompt placed_prompt(console::console& con, const console::placed_text& text);

/// Shows `show` and reads a number; anything else, and a number that
/// `accept` (when given) refuses, drops the rest of its line and shows `show`
/// again.
template <typename Number>
[[nodiscard]] Number ask_number(console::console& con, const prompt& show,
                                const std::function<bool(Number)>& accept = nullptr) {
  show();
  return console::read_number<Number>(con.in(), show, accept);
}

/// On the line before a word is asked again that is too long for any record.
inline constexpr std::string_view too_long_line =
    "The answer is too long to be stored. Please type a shorter one.";

/// Shows `show` and reads one word; a word holding control characters is
/// asked again the same way, and one longer than a record may store after
/// too_long_line.
[[nodiscard]] std::string ask_word(console::console& con, const prompt& show);

}  // namespace screens
