#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <istream>
#include <limits>
#include <string>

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

/// An integer or a real in the usual decimal forms. An integer with a
/// fraction or an exponent, and a number that `accept` (when given) refuses,
/// are asked again as a non-number is; `accept` may say why on the screen.
template <typename Number>
requires std::same_as<Number, std::int32_t> || std::same_as<Number, double>
[[nodiscard]] Number read_number(std::istream& in, const std::function<void()>& ask_again,
                                 const std::function<bool(Number)>& accept = nullptr) {
  for (;;) {
    Number value{};
    if (in >> value) {
      bool whole = true;
      if constexpr (std::same_as<Number, std::int32_t>) whole = integer_ends_here(in);
      if (whole && (!accept || accept(value))) return value;
    }
    if (in.eof()) throw end_of_input{};
    in.clear();
    in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    if (in.eof()) throw end_of_input{};
    ask_again();
  }
}

}  // namespace console
