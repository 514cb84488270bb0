#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "screens/outcome_messages.h"

namespace screens {

// What every screen says the same way: the closing prompts and, from
// outcome_messages.h, the lines that report a data file the screen could not
// use; and the look-up of a menu letter in a screen's table.

/// Closes the Bill, Accounting and Shipping screens before their key wait.
inline constexpr std::string_view key_prompt = "Press any key to return main menu.";

/// Before a key wait that keeps lines on the screen which the next clear of
/// the console would wipe before the clerk has read them.
inline constexpr std::string_view continue_prompt = "Press any key to continue.";

/// The entry of a screen's letter table (room types, job types, branches)
/// whose `letter` is `letter`, compared as it stands, so a lower-case letter
/// finds none; or nullptr.
template <typename Entry, std::size_t N>
[[nodiscard]] const Entry* find_letter(const std::array<Entry, N>& table, char letter) {
  const auto found =
      std::ranges::find(table, letter, [](const Entry& e) { return static_cast<char>(e.letter); });
  return found != table.end() ? &*found : nullptr;
}

}  // namespace screens
