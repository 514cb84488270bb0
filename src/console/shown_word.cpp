/*
 * Copies a word in one pass, a whole UTF-8 character or a single byte at a time, with '?' for
 * controls.
 */
#include "console/shown_word.h"

#include "console/utf8.h"

namespace console {

std::string shown_word(std::string_view word) {
  constexpr char stand_in = '?';
  std::string shown;
  shown.reserve(word.size());
  for (std::size_t at = 0; at < word.size();) {
    const auto byte = static_cast<unsigned char>(word[at]);
    if (const std::size_t length = utf8_length(word, at); length != 0) {
      // U+0080 to U+009F are two bytes, C2 80 to C2 9F.
      const bool c1 = byte == 0xC2 && static_cast<unsigned char>(word[at + 1]) <= 0x9F;
      shown += c1 ? std::string(1, stand_in) : std::string(word.substr(at, length));
      at += length;
      continue;
    }
    // No whole multi-byte character starts here, so one byte is judged alone: 0x85 becomes '?',
    // while a stray 0xC3 is copied unchanged.
    const bool control = byte < 0x20 || byte == 0x7F || (byte >= 0x80 && byte <= 0x9F);
    shown += control ? stand_in : word[at];
    ++at;
  }
  return shown;
}

}  // namespace console
