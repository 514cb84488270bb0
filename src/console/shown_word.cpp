#include "console/shown_word.h"

namespace console {

std::size_t utf8_length(std::string_view text, std::size_t at) {
  const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned lead = byte(at);
  std::size_t length = 0;
  unsigned low = 0x80;  // the range of the second byte
  unsigned high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (at + length > text.size() || byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
  }
  return length;
}

std::string shown_word(std::string_view word) {
  constexpr char stand_in = '?';
  std::string shown;
  shown.reserve(word.size());
  for (std::size_t at = 0; at < word.size();) {
    const auto byte = static_cast<unsigned char>(word[at]);
    if (byte >= 0x20 && byte < 0x7F) {  // printable ASCII, as it stands
      shown += word[at++];
      continue;
    }
    if (const std::size_t length = utf8_length(word, at); length != 0) {
      // U+0080 to U+009F are two bytes, C2 80 to C2 9F.
      const bool c1 = byte == 0xC2 && static_cast<unsigned char>(word[at + 1]) <= 0x9F;
      shown += c1 ? std::string(1, stand_in) : std::string(word.substr(at, length));
      at += length;
      continue;
    }
    const bool control = byte < 0x20 || byte == 0x7F || (byte >= 0x80 && byte <= 0x9F);
    shown += control ? stand_in : word[at];
    ++at;
  }
  return shown;
}

}  // namespace console
