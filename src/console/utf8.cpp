#include "console/utf8.h"

#include <algorithm>
#include <array>

namespace console {

std::size_t utf8_length(std::string_view text, std::size_t at) {
  const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  const std::size_t length = utf8_lead_length(lead);
  if (length == 0 || at + length > text.size()) return 0;
  // After four of the leads the second byte's range is narrower, which keeps
  // out the overlong forms, the surrogates and what lies past U+10FFFF.
  unsigned low = 0x80;
  unsigned high = 0xBF;
  if (lead == 0xE0) low = 0xA0;
  if (lead == 0xED) high = 0x9F;
  if (lead == 0xF0) low = 0x90;
  if (lead == 0xF4) high = 0x8F;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (!is_utf8_continuation(byte(at + i))) return 0;
  }
  return length;
}

namespace {

/// The code point of the `length` bytes of UTF-8 at `at` (utf8_length's).
char32_t code_point(std::string_view text, std::size_t at, std::size_t length) {
  constexpr unsigned continuation_bits = 6;
  constexpr unsigned continuation_mask = 0x3F;
  // The lead's own bits: 5 of a two-byte lead, 4 of three, 3 of four.
  const unsigned lead_mask = 0x7FU >> length;
  char32_t c = static_cast<unsigned char>(text[at]) & lead_mask;
  for (std::size_t i = 1; i < length; ++i) {
    c = (c << continuation_bits) | (static_cast<unsigned char>(text[at + i]) & continuation_mask);
  }
  return c;
}

/// The wide and fullwidth ranges of East Asian scripts and symbols that
/// terminals draw in two columns.
struct wide_range {
  char32_t first, last;
};
constexpr std::array<wide_range, 13> wide_ranges{{
    {0x1100, 0x115F},    // Hangul Jamo initial consonants
    {0x2329, 0x232A},    // angle brackets
    {0x2E80, 0x303E},    // CJK radicals, punctuation
    {0x3040, 0xA4CF},    // kana, CJK ideographs, Yi
    {0xAC00, 0xD7A3},    // Hangul syllables
    {0xF900, 0xFAFF},    // CJK compatibility ideographs
    {0xFE10, 0xFE19},    // vertical forms
    {0xFE30, 0xFE6F},    // CJK compatibility forms
    {0xFF00, 0xFF60},    // fullwidth forms
    {0xFFE0, 0xFFE6},    // fullwidth signs
    {0x1F300, 0x1F64F},  // pictographs and emoticons
    {0x1F900, 0x1F9FF},  // supplemental pictographs
    {0x20000, 0x3FFFD},  // CJK ideographs beyond the first plane
}};

}  // namespace

character_width character_at(std::string_view text, std::size_t at) {
  const std::size_t length = utf8_length(text, at);
  if (length == 0) return {1, 1};
  const char32_t c = code_point(text, at, length);
  const bool wide = std::any_of(wide_ranges.begin(), wide_ranges.end(),
                                [c](const wide_range& r) { return c >= r.first && c <= r.last; });
  return {length, wide ? std::size_t{2} : std::size_t{1}};
}

}  // namespace console
