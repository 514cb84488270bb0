#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <istream>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"

namespace console {

/// Reads of what the clerk types, through the console's line-buffered input.
/// Each throws end_of_input when the input has ended, so no screen can spin on
/// a dead stream. A read that gets something unusable drops the rest of that
/// line and calls `ask_again`, which shows the prompt once more.

/// The first non-blank character.
[[nodiscard]] char read_letter(std::istream& in);

/// Reads and drops the next character, whatever it is.
void drop_char(std::istream& in);

/// One whitespace-delimited word of at most `longest` bytes. Words holding
/// control characters (typed escapes, Ctrl keys) are asked again: they would
/// end up in the files. A longer word is asked again too, after `too_long`
/// has said why; no more than `longest` + 1 bytes of it are ever held.
[[nodiscard]] std::string read_word(std::istream& in, std::size_t longest,
                                    const std::function<void()>& too_long,
                                    const std::function<void()>& ask_again);

/// False when the integer just read goes on as a real number does, with a
/// fraction or an exponent ("2.5", "2e3"): its rest would feed the next read.
[[nodiscard]] bool integer_ends_here(std::istream& in);

/// Why a number typed is refused: none when it is taken.
using refusal = std::optional<std::string_view>;

/// The lines that say why an answer typed is not a number that can be kept.
inline constexpr std::string_view not_a_number_line = "That is not a number.";
inline constexpr std::string_view not_whole_line = "A whole number is asked for, with no point or exponent.";
inline constexpr std::string_view too_large_line = "That number is too large to be stored.";

/// An integer or a real in the usual decimal forms. Anything else, an integer
/// with a fraction or an exponent, a number too large for its type, and a
/// number that `check` (when given) refuses drop the rest of their line and
/// call `refused` with the reason, which shows it and asks again. `check` may
/// give an empty reason when it has said why itself.
template <typename Number>
requires std::same_as<Number, std::int32_t> || std::same_as<Number, double>
[[nodiscard]] Number read_number(std::istream& in, const std::function<void(std::string_view)>& refused,
                                 const std::function<refusal(Number)>& check = nullptr) {
  for (;;) {
    Number value{};
    refusal why;
    if (in >> value) {
      if constexpr (std::same_as<Number, std::int32_t>) {
        if (!integer_ends_here(in)) why = not_whole_line;
      }
      if (!why && check) why = check(value);
      if (!why) return value;
    } else {
      // A read that overflows keeps the largest value of the sign it had.
      why = value != 0 ? too_large_line : not_a_number_line;
    }
    if (in.eof()) throw end_of_input{};
    in.clear();
    in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    if (in.eof()) throw end_of_input{};
    refused(*why);
  }
}

}  // namespace console
