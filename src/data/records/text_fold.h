#pragma once

#include <string>
#include <string_view>

// Letters compared without their case, as a clerk looking a guest up expects:
// "müller" finds "MÜLLER", "иванов" finds "ИВАНОВ". The folding is the simple
// one-letter-for-one-letter folding of the Latin-1 Supplement, Latin
// Extended-A, Greek and Cyrillic letters, by code point on UTF-8, the same on
// every machine whatever its locale.

namespace data {

/// `text` with every letter of those ranges, and of ASCII, in its folded
/// (lower-case) form. Bytes that are not UTF-8 of a letter, and letters of
/// other scripts, are kept as they are.
[[nodiscard]] std::string folded(std::string_view text);

/// True when `text` holds `wanted` with the case of their letters ignored.
/// `wanted` must be folded already; an empty one is in every text.
[[nodiscard]] bool contains_folded(std::string_view text, std::string_view wanted);

}  // namespace data
