// The journal's chain switched off: lines are written without their hash,
// and the chain's end is never read. Only the benchmark's build without the
// chain (hotel_unchained) uses this file in place of journal_chain.cpp, to
// weigh what the chain costs a change; that build must never serve clerks,
// whose journal it would leave open to an edit that does not show.

#include "data/books/journal_chain.h"

namespace data {

bool is_chain_hash(std::string_view /*digits*/) noexcept { return false; }

chained_line split_chain(std::string_view line) noexcept { return {line, {}}; }

std::optional<std::string> chain_links::link(std::string_view /*previous*/, std::string_view /*text*/) {
  return std::string();
}

bool chain_links::link_into(std::string_view /*previous*/, std::string_view /*text*/, std::string& hash) {
  hash.clear();
  return true;
}

std::optional<std::string> chain_links::of_bytes(
    const std::function<bool(const std::function<void(std::string_view)>&)>& /*feed*/) {
  return std::string();
}

bool append_chained(std::string& out, std::string_view line, std::string& /*previous*/,
                    chain_links& /*links*/) {
  out += line;
  return true;
}

std::optional<chain_state> chain_at_end(std::int64_t /*size*/, const journal_read_at& /*read_at*/,
                                        chain_links& /*links*/) {
  return chain_state{true, {}};
}

}  // namespace data
