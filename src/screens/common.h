#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "data/file_procedures.h"

namespace screens {

// What every screen says the same way: the lines that report a data file the
// screen could not use, the closing prompts, and the look-up of a menu letter
// in a screen's table.

inline constexpr std::string_view open_error = "Error opening the file";
inline constexpr std::string_view write_error = "Error writing the file";

/// Around the number of a damaged line, after the file's name: what a step
/// says in place of write_error when it wrote nothing because the file it
/// decides on holds that line, and what a step that only reads says where it
/// skipped it ("information.txt line 1 cannot be read").
inline constexpr std::string_view damage_before = " line ";
inline constexpr std::string_view damage_after = " cannot be read";

/// The line that names a damaged line of a data file.
[[nodiscard]] inline std::string damage_note(const data::damaged_line& damaged) {
  return damaged.file + std::string(damage_before) + std::to_string(damaged.number) +
         std::string(damage_after);
}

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
