/*
 * Computes SHA-256 through libcrypto's EVP calls. A failure at setup or in an update clears the
 * state's ok flag, later updates then do nothing, and finish() returns nullopt. Each finish()
 * restarts the context, so one object serves many digests in turn.
 */
#include <openssl/evp.h>

#include "data/platform/sha256.h"

namespace data::os {

namespace {

/// The digest's implementation, fetched once a run: an implicit fetch at
/// each init would cost a look-up per line hashed.
const EVP_MD* sha256_method() {
  struct fetched {
    EVP_MD* md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    fetched() = default;
    fetched(const fetched&) = delete;
    fetched& operator=(const fetched&) = delete;
    ~fetched() { EVP_MD_free(md); }
  };
  // Built on the first call, and by one thread only if several arrive together; a failed fetch
  // stays null for the run.
  static const fetched kept;
  return kept.md;
}

struct context_free {
  void operator()(EVP_MD_CTX* c) const noexcept { EVP_MD_CTX_free(c); }
};

}  // namespace

struct sha256::state {
  std::unique_ptr<EVP_MD_CTX, context_free> context{EVP_MD_CTX_new()};
  bool ok = false;

  void start() {
    const EVP_MD* const md = sha256_method();
    ok = context && md != nullptr && EVP_DigestInit_ex2(context.get(), md, nullptr) == 1;
  }
};

sha256::sha256() : state_(std::make_unique<state>()) { state_->start(); }
sha256::~sha256() = default;
sha256::sha256(sha256&&) noexcept = default;
sha256& sha256::operator=(sha256&&) noexcept = default;

void sha256::update(std::string_view bytes) {
  if (state_->ok && !bytes.empty())
    state_->ok = EVP_DigestUpdate(state_->context.get(), bytes.data(), bytes.size()) == 1;
}

std::optional<sha256_digest> sha256::finish() {
  sha256_digest digest{};
  unsigned int length = 0;
  const bool done = state_->ok && EVP_DigestFinal_ex(state_->context.get(), digest.data(), &length) == 1 &&
                    length == digest.size();
  // Runs after a failure too: start() sets ok afresh, so the next digest gets its own chance.
  state_->start();
  if (!done) return std::nullopt;
  return digest;
}

}  // namespace data::os
