#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "data/platform/sha256.h"

// The journal's chain: what makes a line changed, removed, inserted or moved
// by hand show. Every line the program writes ends with one more item, the
// hash of the chain so far:
//
//   <the line's text> #<hash>
//
// - the line's text is the line as it reads without the chain (time, user,
//   terminal, kind and fields, journal.h), exactly its bytes, without the
//   blank before the hash item and without the line feed;
// - the hash item is '#' and 64 lower-case hex digits: the SHA-256 of the
//   previous line's hash (its 64 hex digits, as ASCII) followed by the
//   line's text. For a `chain` line, which begins the chain, the previous
//   hash is the one it holds: the SHA-256 of every byte of the journal
//   before it (of nothing, e3b0c442...b855, for a journal begun empty);
// - one blank stands before the hash item and a line feed after it; blank
//   lines belong to no link.
//
// So the hash of a line can be computed again with any SHA-256 tool:
//   printf '%s%s' "$previous_hash" "$text" | sha256sum
//
// The chain shows a change; it does not stop one: anyone who can write the
// file can compute every hash after a line changed. A line whose last item
// is not of the hash's form has no hash: every line of a journal begun
// before the chain, and a line added by hand.

namespace data {

/// The hash item's mark, before its digits.
inline constexpr char chain_mark = '#';
/// The digits of a hash.
inline constexpr std::size_t chain_hash_digits = 64;

/// True when `digits` is a hash as the chain writes it: 64 lower-case hex digits.
[[nodiscard]] bool is_chain_hash(std::string_view digits) noexcept;

/// A journal line (without its line feed) taken apart.
struct chained_line {
  std::string_view text;  ///< the line without its hash item and the blank before it
  std::string_view hash;  ///< the hash's 64 digits; empty when the line has none
};

/// Takes `line` apart: its last item is its hash when it has the hash's form.
/// Blanks after it (a carriage return a hand edit left) are not the text's.
[[nodiscard]] chained_line split_chain(std::string_view line) noexcept;

/// The links of a chain, computed with one digest kept for them all.
class chain_links {
 public:
  /// The hash of the line `text` after a line whose hash is `previous`, in
  /// hex; nothing when the hash library failed.
  [[nodiscard]] std::optional<std::string> link(std::string_view previous, std::string_view text);

  /// The SHA-256, in hex, of bytes fed in parts by `feed` (each call of its
  /// argument adds some); nothing when the library failed or `feed` did.
  [[nodiscard]] std::optional<std::string> of_bytes(
      const std::function<bool(const std::function<void(std::string_view)>&)>& feed);

 private:
  os::sha256 digest_;
};

/// Appends `line`, a journal line without its hash, ended by a line feed,
/// to `out` with its hash item, and makes `previous` that hash. False, with
/// `out` as it was, when the hash library failed.
[[nodiscard]] bool append_chained(std::string& out, std::string_view line, std::string& previous,
                                  chain_links& links);

/// Reads `count` bytes at `at` of the journal into `to`: the count read, 0
/// at the end, -1 on failure.
using journal_read_at = std::function<std::int64_t(std::int64_t at, char* to, std::size_t count)>;

/// How the chain stands at the end of a journal of `size` bytes.
struct chain_state {
  /// The journal's last line (blank lines aside) has its hash: the next line
  /// chains on from it. When not, the next change writes a `chain` line first.
  bool chained = false;
  /// chained: the last line's hash. Not chained: the SHA-256 of the
  /// journal's bytes and of the line feed that ends its last line when it
  /// lacks one, which the `chain` line holds.
  std::string hash;
};

/// The chain at the end of a journal of `size` bytes read through `read_at`:
/// its last line is read, and, when that has no hash, the whole journal.
/// Nothing when a read or the hash library failed.
[[nodiscard]] std::optional<chain_state> chain_at_end(std::int64_t size, const journal_read_at& read_at,
                                                      chain_links& links);

}  // namespace data
