#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "data/records/outcome.h"

namespace screens {

// What every screen says the same way about a data file it could not use:
// the one place where a step's outcome becomes a screen's line.

inline constexpr std::string_view open_error = "Error opening the file";
inline constexpr std::string_view write_error = "Error writing the file";
/// For a change that stands but that the disk did not confirm: it is not to
/// be entered again, and the check tells whether it was kept.
inline constexpr std::string_view unconfirmed_write =
    "Stored, but the disk reported an error: do not enter it again; run hotel check";

/// Around the number of a damaged line, after the file's name: what a step
/// says in place of write_error when it wrote nothing because the file it
/// decides on holds that line, and what a step that only reads says where it
/// skipped it ("information.txt line 1 cannot be read").
inline constexpr std::string_view damage_before = " line ";
inline constexpr std::string_view damage_after = " cannot be read";

/// The line that names a damaged line of a data file.
[[nodiscard]] std::string damage_note(const data::damaged_line& damaged);

/// The line a screen says, without its line break, for a step that ended in
/// `ended`: open_error for a file it could not open or read through, the
/// damage_note of `damage` for a damaged line, write_error for a step that
/// wrote nothing of what it meant to (a failed write, a lock not had, a
/// damaged line not named), unconfirmed_write for a change that stands
/// unconfirmed; empty for an end that needs no word.
[[nodiscard]] std::string outcome_message(data::outcome ended,
                                          const std::optional<data::damaged_line>& damage = std::nullopt);

}  // namespace screens
