#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "console/console.h"

namespace screens {

/// Why a figure typed is refused: none when it is taken; an empty line for
/// one refused as a non-number is, without a word.
using refusal = std::optional<std::string_view>;
inline constexpr refusal taken = std::nullopt;
inline constexpr refusal unsaid = std::string_view{};

/// An answer's check for ask_number: `reason` says why a figure is refused,
/// and its line is shown before the prompt comes again.
template <typename Number, typename Reason>
std::function<bool(Number)> refusing(console::console& con, Reason reason) {
  return [&con, reason](Number value) {
    const refusal why = reason(value);
    if (!why) return true;
    if (!why->empty()) con.out() << *why << '\n';
    return false;
  };
}

}  // namespace screens
