#include <windows.h>
// windows.h first: bcrypt.h needs its types.
#include <bcrypt.h>

#include <limits>

#include "data/platform/sha256.h"

namespace data::os {

namespace {

/// The algorithm's provider, opened once a run.
BCRYPT_ALG_HANDLE sha256_provider() {
  struct opened {
    BCRYPT_ALG_HANDLE handle = nullptr;
    opened() {
      if (BCryptOpenAlgorithmProvider(&handle, BCRYPT_SHA256_ALGORITHM, nullptr, BCRYPT_HASH_REUSABLE_FLAG) !=
          0) {
        handle = nullptr;
      }
    }
    opened(const opened&) = delete;
    opened& operator=(const opened&) = delete;
    ~opened() {
      if (handle != nullptr) BCryptCloseAlgorithmProvider(handle, 0);
    }
  };
  static const opened kept;
  return kept.handle;
}

}  // namespace

struct sha256::state {
  BCRYPT_HASH_HANDLE hash = nullptr;
  bool ok = false;

  state() {
    const BCRYPT_ALG_HANDLE provider = sha256_provider();
    // A reusable hash starts again empty after each BCryptFinishHash.
    ok = provider != nullptr &&
         BCryptCreateHash(provider, &hash, nullptr, 0, nullptr, 0, BCRYPT_HASH_REUSABLE_FLAG) == 0;
  }
  state(const state&) = delete;
  state& operator=(const state&) = delete;
  ~state() {
    if (hash != nullptr) BCryptDestroyHash(hash);
  }
};

sha256::sha256() : state_(std::make_unique<state>()) {}
sha256::~sha256() = default;
sha256::sha256(sha256&&) noexcept = default;
sha256& sha256::operator=(sha256&&) noexcept = default;

void sha256::update(std::string_view bytes) {
  // BCryptHashData takes a byte pointer that it does not write through, and
  // at most a ULONG's count at once.
  constexpr std::size_t most = std::numeric_limits<ULONG>::max();
  while (state_->ok && !bytes.empty()) {
    const std::size_t n = bytes.size() < most ? bytes.size() : most;
    auto* const data = reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data()));  // NOLINT
    state_->ok = BCryptHashData(state_->hash, data, static_cast<ULONG>(n), 0) == 0;
    bytes.remove_prefix(n);
  }
}

std::optional<sha256_digest> sha256::finish() {
  sha256_digest digest{};
  const bool done =
      state_->ok && BCryptFinishHash(state_->hash, digest.data(), static_cast<ULONG>(digest.size()), 0) == 0;
  // A failed step leaves the hash in no known state: a new one starts again.
  if (!done) {
    state_ = std::make_unique<state>();
    return std::nullopt;
  }
  return digest;
}

}  // namespace data::os
