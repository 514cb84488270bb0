#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace console {

// How a stored word is written to the console: checked as UTF-8, with its
// control characters stood in for.

/// How long the UTF-8 character that starts at `at` is (2 to 4), or 0 when
/// the bytes there are not one: a lead byte, then its continuation bytes, no
/// overlong form, no surrogate, nothing past U+10FFFF.
[[nodiscard]] std::size_t utf8_length(std::string_view text, std::size_t at);

/// A stored word as the screens show it: every control character, C0, DEL
/// and C1 (U+0080 to U+009F, or a byte 0x80 to 0x9F that is not part of a
/// UTF-8 character), becomes one '?', so that a file edited by hand cannot
/// drive the terminal. Widths are counted on what this returns; the files
/// keep their bytes.
[[nodiscard]] std::string shown_word(std::string_view word);

}  // namespace console
