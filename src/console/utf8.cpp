#include "console/utf8.h"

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

}  // namespace console
