#pragma once

#include <optional>
#include <string_view>

#include "console/input.h"

namespace screens {

/// Why a figure typed is refused, for ask_number's check: none when it is
/// taken; an empty line when the check has shown its own.
using refusal = console::refusal;
inline constexpr refusal taken = std::nullopt;
inline constexpr refusal unsaid = std::string_view{};

}  // namespace screens
