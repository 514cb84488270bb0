#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "data/books/journal_chain.h"
#include "data/platform/sha256.h"

// The chain's check: each line of journal.txt is linked again from the line
// before it (journal_chain.h), and a line whose hash is not the one its link
// gives, or that has none where the chain has begun, is a break. The check
// goes on from the hash the line holds, so that one line changed, removed
// or added is one break and the lines after it link again; two lines
// swapped are three (each of them, and the line after them). Linear, and
// memory-flat: it keeps the last hash alone.

namespace data {

/// What a break is, for the check's words.
enum class break_kind : std::uint8_t {
  changed,  ///< the line's hash is not its link's: it, or the line before it, was changed, removed or moved
  no_hash,  ///< a line without its hash where the chain has begun: a line added by hand
  earlier_bytes,  ///< the bytes before the chain line do not hash as it holds: those lines were changed
  no_chain_line,  ///< a hashed line where no chain has begun: the chain's first line was removed
};

/// A break of the chain, as a reseal records it.
struct chain_break {
  std::int64_t line = 0;  ///< the journal's line, from 1
  std::string found;      ///< the hash the line holds; "-" for none
  std::string expected;   ///< the hash the chain gives there; "chain" for a chain line that is missing
  break_kind kind = break_kind::changed;
};

/// The placeholder for a hash that is not there.
inline constexpr std::string_view no_hash_found = "-";
/// What a hashed line before any chain line expected: the chain line.
inline constexpr std::string_view chain_line_expected = "chain";

/// The chain linked again, a line at a time, in journal order.
class chain_check {
 public:
  /// Takes the journal's next line, without its line feed, numbered `line`
  /// (blank lines too, which belong to no link), and calls `on_break` for
  /// each break it makes. False when the hash library failed: nothing more
  /// can be said of the chain.
  [[nodiscard]] bool next(std::string_view line, std::int64_t number,
                          const std::function<void(const chain_break&)>& on_break);

 private:
  /// Takes a `chain` line that begins the chain, or begins it again after a
  /// line without its hash; false when the line does not read as one.
  bool chain_start(std::string_view line, const chained_line& split, std::int64_t number,
                   const std::function<void(const chain_break&)>& on_break);

  chain_links links_;
  /// Every byte before the chain's first line, while none was seen.
  os::sha256 before_chain_;
  bool before_chain_open_ = true;
  /// The last hash a line held; none before the chain begins.
  std::optional<std::string> previous_;
  /// The last line that was not blank had no hash.
  bool last_unhashed_ = false;
  /// The hash library failed.
  bool failed_ = false;
};

/// What the check says of a break: "journal.txt line 12: ..." with what was expected.
[[nodiscard]] std::string describe(const chain_break& b);

}  // namespace data
