#pragma once

#include <cstddef>
#include <string_view>

namespace console {

// The shape of UTF-8 as the console reads it: the lengths its lead bytes
// announce, its continuation bytes, and whether bytes of a text make one
// whole character.

/// Whether `byte` may follow a lead byte: 0x80 to 0xBF.
[[nodiscard]] constexpr bool is_utf8_continuation(unsigned char byte) { return byte >= 0x80 && byte <= 0xBF; }

/// How many bytes the UTF-8 character that starts with `lead` has (2 to 4),
/// or 0 for a byte that starts none: ASCII, a continuation byte, 0xC0, 0xC1
/// and 0xF5 up. The later bytes are not looked at; utf8_length checks them.
[[nodiscard]] constexpr std::size_t utf8_lead_length(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

/// How long the UTF-8 character that starts at `at` is (2 to 4), or 0 when
/// the bytes there are not one: a lead byte, then its continuation bytes, no
/// overlong form, no surrogate, nothing past U+10FFFF.
[[nodiscard]] std::size_t utf8_length(std::string_view text, std::size_t at);

/// How many terminal columns the text from `at` takes up to the end of the
/// character there, and how many bytes that character has: a character of an
/// East Asian script that terminals draw wide (漢字, ｶ, 한) takes two, every
/// other character one, and so does a byte that starts no UTF-8 character.
struct character_width {
  std::size_t bytes;
  std::size_t columns;
};
[[nodiscard]] character_width character_at(std::string_view text, std::size_t at);

}  // namespace console
