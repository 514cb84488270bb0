#include "data/books/journal_chain.h"

#include <algorithm>
#include <vector>

#include "data/records/record_io.h"

namespace data {

namespace {

/// The longest last line looked at for its hash: one longer is no line this
/// program wrote.
constexpr std::int64_t most_line_bytes = std::int64_t{16} << 20;

/// The block a journal is read back in.
constexpr std::size_t block_size = std::size_t{1} << 16;

bool read_whole(const journal_read_at& read_at, std::int64_t at, char* to, std::size_t count) {
  std::size_t got = 0;
  while (got < count) {
    const std::int64_t n = read_at(at + static_cast<std::int64_t>(got), to + got, count - got);
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

/// The last line of a journal of `size` bytes that is not blank, without
/// its line feed: empty when every line is blank or the last is too long to
/// be one of the program's; nothing when a read failed.
std::optional<std::string> last_line(std::int64_t size, const journal_read_at& read_at) {
  std::string tail;
  std::int64_t from = size;
  for (;;) {
    std::size_t end = tail.size();
    while (end > 0 && detail::blank_byte(tail[end - 1])) --end;
    if (end > 0) {
      const std::size_t feed = tail.rfind('\n', end - 1);
      if (feed != std::string::npos) return tail.substr(feed + 1, end - feed - 1);
      if (from == 0) return tail.substr(0, end);
    }
    if (from == 0 || size - from > most_line_bytes) return std::string();
    const std::int64_t at = std::max<std::int64_t>(from - static_cast<std::int64_t>(block_size / 16), 0);
    std::string block(static_cast<std::size_t>(from - at), '\0');
    if (!read_whole(read_at, at, block.data(), block.size())) return std::nullopt;
    tail.insert(0, block);
    from = at;
  }
}

}  // namespace

bool is_chain_hash(std::string_view digits) noexcept {
  return digits.size() == chain_hash_digits && std::all_of(digits.begin(), digits.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

chained_line split_chain(std::string_view line) noexcept {
  std::size_t end = line.size();
  while (end > 0 && detail::blank_byte(line[end - 1])) --end;
  constexpr std::size_t item_size = chain_hash_digits + 1;
  if (end < item_size + 1) return {line, {}};
  const std::size_t item = end - item_size;
  if (line[item] != chain_mark || !detail::blank_byte(line[item - 1]) ||
      !is_chain_hash(line.substr(item + 1, chain_hash_digits))) {
    return {line, {}};
  }
  return {line.substr(0, item - 1), line.substr(item + 1, chain_hash_digits)};
}

std::optional<std::string> chain_links::link(std::string_view previous, std::string_view text) {
  digest_.update(previous);
  digest_.update(text);
  const auto digest = digest_.finish();
  if (!digest) return std::nullopt;
  return os::hex_of(*digest);
}

std::optional<std::string> chain_links::of_bytes(
    const std::function<bool(const std::function<void(std::string_view)>&)>& feed) {
  const bool fed = feed([this](std::string_view bytes) { digest_.update(bytes); });
  const auto digest = digest_.finish();
  if (!fed || !digest) return std::nullopt;
  return os::hex_of(*digest);
}

bool append_chained(std::string& out, std::string_view line, std::string& previous, chain_links& links) {
  if (line.ends_with('\n')) line.remove_suffix(1);
  auto hash = links.link(previous, line);
  if (!hash) return false;
  out += line;
  out += ' ';
  out += chain_mark;
  out += *hash;
  out += '\n';
  previous = std::move(*hash);
  return true;
}

std::optional<chain_state> chain_at_end(std::int64_t size, const journal_read_at& read_at,
                                        chain_links& links) {
  const auto last = last_line(size, read_at);
  if (!last) return std::nullopt;
  const chained_line split = split_chain(*last);
  if (!split.hash.empty()) return chain_state{true, std::string(split.hash)};
  // Not chained yet: the `chain` line the next change writes holds the hash
  // of everything before it.
  auto earlier = links.of_bytes([&](const std::function<void(std::string_view)>& add) {
    std::vector<char> block(block_size);
    char last_byte = '\n';
    for (std::int64_t at = 0; at < size;) {
      const auto count = static_cast<std::size_t>(
          std::min<std::int64_t>(size - at, static_cast<std::int64_t>(block.size())));
      if (!read_whole(read_at, at, block.data(), count)) return false;
      add(std::string_view(block.data(), count));
      last_byte = block[count - 1];
      at += static_cast<std::int64_t>(count);
    }
    if (last_byte != '\n') add("\n");
    return true;
  });
  if (!earlier) return std::nullopt;
  return chain_state{false, std::move(*earlier)};
}

}  // namespace data
