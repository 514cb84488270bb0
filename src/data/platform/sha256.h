#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// SHA-256, by the system's own library: OpenSSL's libcrypto (its EVP digest)
// on POSIX systems, BCrypt on Windows, one file each (sha256_posix.cpp,
// sha256_windows.cpp), picked by the build. The journal's chain is made of it.

namespace data::os {

/// A SHA-256 digest's 32 bytes.
using sha256_digest = std::array<std::uint8_t, 32>;

/// One SHA-256 computation at a time, fed in parts: update() as often as
/// needed, then finish(), which gives the digest of everything fed since the
/// last finish() (or since it was made) and starts again empty. Made once and
/// used for many digests, it costs the library's setup once.
class sha256 {
 public:
  sha256();
  ~sha256();
  sha256(sha256&&) noexcept;
  sha256& operator=(sha256&&) noexcept;
  sha256(const sha256&) = delete;
  sha256& operator=(const sha256&) = delete;

  /// Feeds `bytes`.
  void update(std::string_view bytes);

  /// The digest of what was fed; nothing when the library failed (it could
  /// not be set up, or a step of it failed), which no later call mends
  /// until a finish() has started again.
  [[nodiscard]] std::optional<sha256_digest> finish();

 private:
  struct state;
  std::unique_ptr<state> state_;
};

/// The digest in lower-case hex, 64 characters.
[[nodiscard]] std::string hex_of(const sha256_digest& digest);

/// The digest of `bytes` in lower-case hex; nothing when the library failed.
[[nodiscard]] std::optional<std::string> sha256_hex(std::string_view bytes);

}  // namespace data::os
