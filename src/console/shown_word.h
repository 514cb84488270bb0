#pragma once

#include <string>
#include <string_view>

namespace console {

// How a stored word is written to the console: checked as UTF-8, with its
// control characters stood in for.

/// A stored word as the screens show it: every control character, C0, DEL
/// and C1 (U+0080 to U+009F, or a byte 0x80 to 0x9F that is not part of a
/// UTF-8 character), becomes one '?', so that a file edited by hand cannot
/// drive the terminal. Widths are counted on what this returns; the files
/// keep their bytes.
[[nodiscard]] std::string shown_word(std::string_view word);

}  // namespace console
