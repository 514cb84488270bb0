/*
 * Writes digests as hex text and hashes one whole buffer through a sha256 object made for that
 * call.
 */
#include "data/platform/sha256.h"

namespace data::os {

std::string hex_of(const sha256_digest& digest) {
  constexpr std::string_view digits = "0123456789abcdef";
  std::string text;
  text.reserve(digest.size() * 2);
  for (const std::uint8_t byte : digest) {
    // High half first: byte 0x3A gives '3', then 'a'.
    text.push_back(digits[byte >> 4U]);
    text.push_back(digits[byte & 0xFU]);
  }
  return text;
}

std::optional<std::string> sha256_hex(std::string_view bytes) {
  sha256 hash;
  hash.update(bytes);
  const auto digest = hash.finish();
  if (!digest) return std::nullopt;
  return hex_of(*digest);
}

}  // namespace data::os
