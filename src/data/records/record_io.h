#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ios>
#include <streambuf>
#include <string>
#include <string_view>
#include <tuple>

#include "data/records/number_text.h"
#include "data/records/records.h"

namespace data {

/// True when `c` separates items: blank, tab, line feed, carriage return,
/// vertical tab or form feed (the "C" locale's white space, fixed here).
constexpr bool is_blank(char c) noexcept {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

/// Longest item a record may hold; a longer one is neither written nor read.
inline constexpr std::size_t max_item_length = 4096;

/// Each converts one whole item: the item must be wholly of the field's form.
/// integer: an optional '-' and decimal digits that fit 32 bits ("101abc" fails);
/// real: any decimal form (150, 150.0, 1.5e2), finite ("1e999", "inf" fail);
/// letter: exactly one character ("SD" fails); word: any item.
/// On failure `out` holds an unspecified value. The common forms are read
/// here, inline, as every field of every record of a read pass comes here.
[[nodiscard]] inline bool parse_field(std::string_view item, std::int32_t& out) {
  return detail::short_integer(item, out) || detail::other_integer(item, out);
}
[[nodiscard]] inline bool parse_field(std::string_view item, double& out) { return read_real(item, out); }
[[nodiscard]] inline bool parse_field(std::string_view item, char& out) {
  if (item.size() != 1) return false;
  out = item.front();
  return true;
}
[[nodiscard]] inline bool parse_field(std::string_view item, std::string& out) {
  out.assign(item);
  return !item.empty();
}

/// Each appends the field's text form to `line`.
void append_field(std::string& line, std::int32_t v);
void append_field(std::string& line, double v);
void append_field(std::string& line, char v);
void append_field(std::string& line, const std::string& v);

/// Each is true when the field's text form reads back as the same field:
/// a finite real, a letter and a word that hold no blank, a word that is not
/// empty and not longer than max_item_length. Integers always are.
[[nodiscard]] bool storable_field(std::int32_t v);
[[nodiscard]] bool storable_field(double v);
[[nodiscard]] bool storable_field(char v);
[[nodiscard]] bool storable_field(const std::string& v);

/// Longest line a record's line may be: room for every field at its longest,
/// with runs of blanks between them. A longer line is damaged, and a read
/// pass never holds more of it than this.
inline constexpr std::size_t max_line_length = 16 * max_item_length;

/// Splits a byte source into lines, counting them and the bytes it consumes.
/// A line is handed over without its line feed; a last line without one is a
/// line too. It reads the source in chunks of its own, so it must be the only
/// reader of the source while it lives.
class line_reader {
 public:
  explicit line_reader(std::streambuf& source) noexcept : source_(source) {}

  /// Reads the next line. `line` stays valid until the next call. False at the
  /// end of the source or when reading fails. A line longer than
  /// max_line_length is consumed whole but handed over cut to its first
  /// max_line_length + 1 bytes, so that it reads as too long.
  [[nodiscard]] bool next(std::string_view& line) {
    if (pos_ < end_) {
      const char* const start = buffer_.data() + pos_;
      const void* const found = std::memchr(start, '\n', end_ - pos_);
      // A line that ends inside the buffer is handed over where it lies; only
      // one that runs on past the buffer's end is gathered in line_.
      if (found != nullptr) {
        const char* const stop = static_cast<const char*>(found);
        line = {start, static_cast<std::size_t>(stop - start)};
        pos_ += line.size() + 1;
        ++number_;
        return true;
      }
    }
    return gather(line);
  }

  /// The 1-based number of the line last handed over; 0 before the first.
  [[nodiscard]] std::int64_t number() const noexcept { return number_; }

  /// Bytes consumed so far, from where the source stood at construction:
  /// the start of the line after the one last handed over.
  [[nodiscard]] std::streamoff offset() const noexcept {
    return consumed_ + static_cast<std::streamoff>(pos_);
  }

  /// True when the source reported a read error (not its mere end).
  [[nodiscard]] bool failed() const noexcept { return failed_; }

 private:
  bool fill();
  bool gather(std::string_view& line);

  std::streambuf& source_;
  std::array<char, 16384> buffer_{};
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  std::streamoff consumed_ = 0;  // bytes before buffer_[0]
  std::int64_t number_ = 0;
  std::string line_;
  bool failed_ = false;
};

/// What is wrong with a line that does not read as a record.
enum class line_fault {
  none,           ///< the line is a whole record
  missing_field,  ///< it ends before the record's last field
  extra_field,    ///< something stands after the record's last field
  bad_field,      ///< a field is not of its form
  too_long,       ///< longer than max_line_length
};

/// How one line read: its fault and, for a bad field, the field's 1-based
/// place in the record.
struct line_check {
  line_fault fault = line_fault::none;
  std::size_t field = 0;

  [[nodiscard]] bool whole() const noexcept { return fault == line_fault::none; }
  friend bool operator==(const line_check&, const line_check&) = default;
};

/// What is wrong, in words: "a field is missing", "one field too many",
/// "field 3 does not read", "the line is too long".
[[nodiscard]] std::string describe(const line_check& check);

/// True when the line holds blanks only (or nothing): neither a record nor damage.
[[nodiscard]] inline bool is_blank_line(std::string_view line) noexcept {
  for (const char c : line) {
    if (!is_blank(c)) return false;
  }
  return true;
}

namespace detail {

/// is_blank for every byte, looked up in one load: every byte of every
/// line of a read pass is tested.
inline constexpr std::array<bool, 256> blank_bytes = [] {
  std::array<bool, 256> table{};
  for (std::size_t c = 0; c < table.size(); ++c) table[c] = is_blank(static_cast<char>(c));
  return table;
}();

[[nodiscard]] inline bool blank_byte(char c) noexcept { return blank_bytes[static_cast<unsigned char>(c)]; }

/// The next blank-delimited item of `line` from `pos` on, moving `pos` past
/// it; empty when only blanks are left.
[[nodiscard]] inline std::string_view next_item(std::string_view line, std::size_t& pos) noexcept {
  const char* const text = line.data();
  const std::size_t end = line.size();
  std::size_t at = pos;
  while (at < end && blank_byte(text[at])) ++at;
  const std::size_t start = at;
  while (at < end && !blank_byte(text[at])) ++at;
  pos = at;
  return {text + start, at - start};
}

/// Reads the next item of `line` into `field`, counting the fields read.
template <typename T>
[[nodiscard]] bool read_item(std::string_view line, std::size_t& pos, T& field, line_check& check) {
  if (!check.whole()) return false;
  ++check.field;
  const std::string_view item = next_item(line, pos);
  if (item.empty()) {
    check.fault = line_fault::missing_field;
  } else if (item.size() > max_item_length || !parse_field(item, field)) {
    check.fault = line_fault::bad_field;
  }
  return check.whole();
}

}  // namespace detail

/// Reads one line as one record, field by field in its order, each field one
/// blank-delimited item; blanks (a carriage return among them) before, between
/// and after the fields do not matter. The line must hold exactly the
/// record's fields. On a fault `out` is partly overwritten. Reuses the
/// capacity of out's strings.
template <record R>
[[nodiscard]] line_check parse_line(std::string_view line, R& out) {
  line_check check;
  if (line.size() > max_line_length) return {line_fault::too_long, 0};
  std::size_t pos = 0;
  const bool read = std::apply(
      [&](auto&... field) { return (detail::read_item(line, pos, field, check) && ...); }, fields(out));
  if (!read) {
    if (check.fault != line_fault::bad_field) check.field = 0;
    return check;
  }
  if (!detail::next_item(line, pos).empty()) return {line_fault::extra_field, 0};
  return {line_fault::none, 0};
}

namespace detail {
/// Appends each item of the tuple to `line` through append_one(item), one
/// blank between them: how every line of the files runs its items.
template <typename Tuple, typename A>
void append_separated(std::string& line, const Tuple& items, const A& append_one) {
  std::apply(
      [&line, &append_one](const auto&... item) {
        bool first = true;
        const auto blank_unless_first = [&line, &first] {
          if (!first) line.push_back(' ');
          first = false;
        };
        ((blank_unless_first(), append_one(item)), ...);
      },
      items);
}
}  // namespace detail

/// Appends the record's line to `line`: its fields in their order, each in
/// its text form, one blank between them, ended by a line feed.
template <record R>
void append_record_line(std::string& line, const R& r) {
  detail::append_separated(line, fields(r), [&line](const auto& field) { append_field(line, field); });
  line.push_back('\n');
}

/// The record's line, as append_record_line writes it.
template <record R>
std::string format_record(const R& r) {
  std::string line;
  append_record_line(line, r);
  return line;
}

/// True when every field of the record reads back as written (see
/// storable_field): the only records the file code writes, so that no line it
/// writes can end a later read pass.
template <record R>
[[nodiscard]] bool is_storable(const R& r) {
  return std::apply([](const auto&... field) { return (storable_field(field) && ...); }, fields(r));
}

}  // namespace data
