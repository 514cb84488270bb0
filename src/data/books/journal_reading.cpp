#include "data/books/journal_reading.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>
#include <ios>
#include <string>

#include "data/records/file_procedures.h"
#include "data/records/record_io.h"

namespace data {

std::string_view line_head::first_field() const noexcept {
  std::size_t pos = 0;
  return detail::next_item(fields, pos);
}

namespace {

/// Where the item that starts at `at` ends: at the first blank from there on,
/// or at `end`. Every line's head is found this way, most of them only to be
/// passed over, so the bytes are looked at eight at a time while none of them
/// can be a blank.
const char* item_end(const char* at, const char* const end) noexcept {
  // Every blank is below '!'. The test is true exactly when some byte of the
  // word is below it: a byte of at least '!' borrows nothing from the next
  // and has its high bit after the subtraction only if it had it before,
  // which ~bytes masks out; the first byte below '!' wraps round
  // to 0xDF or more, a high bit that ~bytes keeps.
  using word = std::uint64_t;
  constexpr word ones = 0x0101010101010101U;
  constexpr word high_bits = 0x8080808080808080U;
  constexpr word below = ones * static_cast<unsigned char>('!');
  while (static_cast<std::size_t>(end - at) >= sizeof(word)) {
    word bytes = 0;
    std::memcpy(&bytes, at, sizeof(word));
    const word found = (bytes - below) & ~bytes & high_bits;
    if (found != 0) {
      // The lowest flag is the first byte below '!', in memory order on a
      // little-endian machine: where a line's item most often ends.
      if constexpr (std::endian::native == std::endian::little) {
        at += static_cast<std::size_t>(std::countr_zero(found)) / CHAR_BIT;
      }
      break;
    }
    at += sizeof(word);
  }
  while (at < end && !detail::blank_byte(*at)) ++at;
  return at;
}

}  // namespace

bool read_head(std::string_view line, line_head& head) noexcept {
  const char* at = line.data();
  const char* const end = at + line.size();
  // As detail::next_item splits a line: blanks skipped, then the item up to the next blank.
  const auto next = [&at, end] {
    while (at < end && detail::blank_byte(*at)) ++at;
    const char* const start = at;
    at = item_end(at, end);
    return std::string_view(start, static_cast<std::size_t>(at - start));
  };
  head.time = next();
  head.user = next();
  head.terminal = next();
  head.kind = next();
  head.fields = line.substr(static_cast<std::size_t>(at - line.data()));
  return !head.kind.empty();
}

namespace detail {

bool open_journal(std::ifstream& in, std::string_view name, journal_pass& pass) {
  in.open(std::string(name), std::ios::in | std::ios::binary);
  if (!in.is_open()) {
    pass.ended = may_exist(name) ? outcome::cannot_open : outcome::missing;
    return false;
  }
  return true;
}

journal_pass for_each_line(std::istream& in, const std::function<bool(std::string_view, bool)>& on_line) {
  journal_pass pass;
  pass.ended = outcome::done;
  std::streambuf* const from = in.rdbuf();
  if (from == nullptr || !in.good()) {
    if (in.bad() || from == nullptr) pass.ended = outcome::unreadable;
    return pass;
  }
  // Lines are found in large blocks read straight from the stream's buffer;
  // only a line that runs over the end of a block is copied, to join it up.
  constexpr std::size_t block_size = std::size_t{1} << 16;
  std::vector<char> block(block_size);
  std::string carried;  // the start of a line that the last block cut
  const auto take = [&](std::string_view line, bool whole) {
    return line.empty() || (whole && line == "\r") || on_line(line, whole);
  };
  for (;;) {
    std::streamsize got = 0;
    try {
      got = from->sgetn(block.data(), static_cast<std::streamsize>(block.size()));
    } catch (const std::ios_base::failure&) {
      got = -1;
    }
    if (got <= 0) {
      if (got < 0) {
        pass.ended = outcome::unreadable;
        in.setstate(std::ios::badbit);
        return pass;
      }
      break;
    }
    const char* at = block.data();
    const char* const end = at + got;
    while (at < end) {
      const auto* const line_end =
          static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
      if (line_end == nullptr) {
        carried.append(at, end);
        break;
      }
      std::string_view line(at, static_cast<std::size_t>(line_end - at));
      if (!carried.empty()) {
        carried.append(line);
        line = carried;
      }
      if (!take(line, true)) return pass;
      carried.clear();
      at = line_end + 1;
    }
  }
  in.setstate(std::ios::eofbit);
  if (!carried.empty()) take(carried, false);
  return pass;
}

}  // namespace detail

std::optional<std::int32_t> receipt_in_head(std::string_view line) {
  line_head head;
  if (!read_head(line, head)) return std::nullopt;
  const auto names_one = [](const kind_facts& f) { return f.receipt != receipt_use::none; };
  std::int32_t number = 0;
  if (!some_kind_named(head.kind, names_one) || !parse_field(head.first_field(), number)) return std::nullopt;
  return number;
}

std::optional<std::int32_t> last_receipt(std::string_view name) {
  std::ifstream in(std::string(name), std::ios::in | std::ios::binary);
  if (!in.is_open()) {
    if (detail::may_exist(name)) return std::nullopt;
    return 0;
  }
  if (!in.seekg(0, std::ios::end)) return std::nullopt;
  std::streamoff offset = in.tellg();
  if (offset < 0) return std::nullopt;
  // text holds the file's bytes from `offset` up to where the lines not yet
  // looked at end; it always ends at the end of a line (or of the file).
  std::string text;
  // The last receipt line is most often among the journal's last few lines:
  // the first read takes one page, and each read after it twice the one
  // before, up to 64 KiB, so that a journal whose last receipt is near its
  // end costs a checkout one small read, and one whose last is far back as
  // many reads as before, give or take four.
  constexpr std::streamoff first_chunk = 4096;
  constexpr std::streamoff largest_chunk = 65536;
  std::streamoff chunk_size = first_chunk;
  std::string chunk;
  journal_entry entry;
  for (;;) {
    for (;;) {
      const bool whole = !text.empty() && text.back() == '\n';
      const std::size_t body_end = whole ? text.size() - 1 : text.size();
      const std::size_t break_before = body_end == 0 ? std::string::npos : text.rfind('\n', body_end - 1);
      if (break_before == std::string::npos && offset > 0) break;  // the line begins in an earlier chunk
      const std::size_t line_start = break_before == std::string::npos ? 0 : break_before + 1;
      const std::string_view line(text.data() + line_start, body_end - line_start);
      if (parse_entry(line, entry) == outcome::done) {
        if (const auto number = receipt_of(entry.body)) return *number;
      } else if (whole) {
        if (const auto number = receipt_in_head(line)) return *number;
      }
      text.resize(line_start);
      if (text.empty()) break;
    }
    if (offset == 0) return 0;
    const std::streamoff n = std::min(offset, chunk_size);
    chunk_size = std::min(chunk_size * 2, largest_chunk);
    offset -= n;
    chunk.resize(static_cast<std::size_t>(n));
    if (!in.seekg(offset) || !in.read(chunk.data(), n)) return std::nullopt;
    text.insert(0, chunk);
  }
}

}  // namespace data
