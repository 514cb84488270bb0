#pragma once

// Journal lines chained as the program chains them, for a test that adds to
// a journal what the program would have written (a line a crash's settling
// would write): the rule as the manual gives it, computed here with
// libcrypto's one-shot digest, apart from the program's own code, so that
// the two agree only when both follow the rule.

#include <openssl/evp.h>

#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace support {

/// SHA-256 of `bytes` in lower-case hex.
[[nodiscard]] inline std::string sha256_hex(std::string_view bytes) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int size = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, EVP_sha256(), nullptr) != 1) {
    throw std::runtime_error("SHA-256 failed");
  }
  constexpr std::string_view hex = "0123456789abcdef";
  std::string text;
  for (unsigned int i = 0; i < size; ++i) {
    text.push_back(hex[digest[i] >> 4U]);
    text.push_back(hex[digest[i] & 0xFU]);
  }
  return text;
}

/// The hash a journal's last hashed line holds; empty when none has one.
[[nodiscard]] inline std::string last_hash(std::string_view journal) {
  constexpr std::size_t item = 2 + 64;
  while (!journal.empty()) {
    while (!journal.empty() && (journal.back() == '\n' || journal.back() == '\r')) journal.remove_suffix(1);
    const std::size_t feed = journal.rfind('\n');
    const std::string_view line = journal.substr(feed == std::string_view::npos ? 0 : feed + 1);
    if (line.size() >= item && line.substr(line.size() - item, 2) == " #") {
      return std::string(line.substr(line.size() - 64));
    }
    if (feed == std::string_view::npos) break;
    journal = journal.substr(0, feed);
  }
  return {};
}

/// `journal` with `lines` (each without its line feed) added, each ending
/// with its hash: SHA-256 of the previous line's hash and its text.
[[nodiscard]] inline std::string chained_on(std::string journal, const std::vector<std::string>& lines) {
  std::string previous = last_hash(journal);
  if (previous.empty()) throw std::runtime_error("the journal has no chained line to go on from");
  for (const std::string& line : lines) {
    previous = sha256_hex(previous + line);
    journal += line + " #" + previous + "\n";
  }
  return journal;
}

}  // namespace support
