/*
 * Follows the journal's chain line by line, carrying the last hash from one call to the next, so
 * lines must come in journal order to one object. Until a chain begins, the lines are digested
 * instead, and the chain line's own record of them is compared with that digest. Breaks go to the
 * callback and do not stop the check; a failed hash does, and stays failed.
 */
#include "data/check/chain_check.h"

#include "data/books/journal.h"
#include "data/books/journal_reading.h"
#include "data/records/files.h"
#include "data/records/record_io.h"

namespace data {

bool chain_check::next(std::string_view line, std::int64_t number,
                       const std::function<void(const chain_break&)>& on_break) {
  const bool was_open = before_chain_open_;
  if (!is_blank_line(line)) {
    const chained_line split = split_chain(line);
    line_head head;
    // A `chain` line met while the chain runs unbroken is no new start: it falls through and is
    // linked like another line.
    const bool starts =
        read_head(split.text, head) && head.kind == chain_entry::kind && (!previous_ || last_unhashed_);
    if (starts && chain_start(line, split, number, on_break)) {
      // begun, or linked again after a line a hand added
    } else if (!previous_) {
      if (!split.hash.empty()) {
        before_chain_open_ = false;
        on_break(
            {number, std::string(split.hash), std::string(chain_line_expected), break_kind::no_chain_line});
        previous_ = std::string(split.hash);
      }
    } else {
      auto expected = links_.link(*previous_, split.text);
      if (!expected) failed_ = true;
      if (!expected) return false;
      // A line without a hash leaves previous_ alone. With A hashed, B added bare and C linked
      // from A, B is the one break and C still matches.
      last_unhashed_ = split.hash.empty();
      if (last_unhashed_) {
        on_break({number, std::string(no_hash_found), std::move(*expected), break_kind::no_hash});
      } else {
        if (split.hash != *expected) {
          on_break({number, std::string(split.hash), std::move(*expected), break_kind::changed});
        }
        previous_ = std::string(split.hash);
      }
    }
  }
  // Tested again after the branches, since the line that begins the chain closes the digest and
  // must not be counted in it. Blank lines are counted, and the line feed the caller took off is
  // put back.
  if (was_open && before_chain_open_) {
    before_chain_.update(line);
    before_chain_.update("\n");
  }
  return !failed_;
}

bool chain_check::chain_start(std::string_view line, const chained_line& split, std::int64_t number,
                              const std::function<void(const chain_break&)>& on_break) {
  journal_entry entry;
  if (parse_entry(line, entry) != outcome::done) return false;
  const auto* chain = std::get_if<chain_entry>(&entry.body);
  if (chain == nullptr) return false;
  // The digest is finished once, at the first start; a chain begun again later is checked by its
  // link alone.
  if (before_chain_open_) {
    before_chain_open_ = false;
    const auto digest = before_chain_.finish();
    if (!digest) failed_ = true;
    if (!digest) return true;
    const std::string earlier = os::hex_of(*digest);
    if (earlier != chain->earlier) on_break({number, earlier, chain->earlier, break_kind::earlier_bytes});
  }
  // Links from the hash the line itself holds, not from the digest, so a mismatch in the earlier
  // bytes is not told a second time as a changed line.
  auto expected = links_.link(chain->earlier, split.text);
  if (!expected) failed_ = true;
  if (!expected) return true;
  if (split.hash.empty()) {
    on_break({number, std::string(no_hash_found), *expected, break_kind::no_hash});
    // With no hash on the line to go on from, the computed one stands in, so the next line can
    // still link.
    previous_ = std::move(*expected);
  } else {
    if (split.hash != *expected) on_break({number, std::string(split.hash), *expected, break_kind::changed});
    previous_ = std::string(split.hash);
  }
  last_unhashed_ = false;
  return true;
}

std::string describe(const chain_break& b) {
  std::string text = std::string(journal_file) + " line " + std::to_string(b.line) + ": ";
  switch (b.kind) {
    case break_kind::changed:
      return text +
             "the chain breaks here: this line, or the line before it, was changed, removed or moved "
             "(expected hash " +
             b.expected + ", found " + b.found + ")";
    case break_kind::no_hash:
      return text + "a line without its hash where the chain expected " + b.expected +
             ": it was added by hand";
    case break_kind::earlier_bytes:
      return text + "the lines before it are not those the chain began after (expected their hash " +
             b.expected + ", found " + b.found + ")";
    case break_kind::no_chain_line:
      return text + "a chained line where no chain has begun: the line that began the chain was removed";
  }
  return text;
}

}  // namespace data
