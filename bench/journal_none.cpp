// The journal switched off: changes are made without their lines or intent,
// and every checkout takes receipt 1. Only the benchmark's build without the
// journal (hotel_unjournalled) uses this file in place of
// journalled_change.cpp, to weigh what the journal costs; that build must
// never serve clerks, whose books it would not keep.

#include "data/books/journalled_change.h"

namespace data {

outcome settle_interrupted_change() { return outcome::done; }

void settle_at_start() {}

outcome settle_before_reading(const lock_wait_notice& /*notice*/) { return outcome::done; }

outcome commit(const entry_body& body) { return apply_entry(body); }

std::optional<std::int32_t> next_receipt() { return 1; }

/// No line is ever written: the chain stands as a journal begun empty.
std::optional<chain_state> chain_at_journal_end() {
  return chain_state{false, std::string(empty_journal_hash)};
}

}  // namespace data
