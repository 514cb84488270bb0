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

#include "data/records.h"

namespace data {

// The text forms of the four kinds of field. All of them go through
// std::to_chars / std::from_chars, which never look at the locale: a clerk
// whose locale writes 12,5 still gets 12.5 in the files.

/// A real's stored form: as printf("%g") writes it (6 significant digits,
/// fixed or scientific as %g chooses, trailing zeros and point removed: 150,
/// 12.5, 0.35, 1e+06) whenever that text reads back as the same double, and
/// otherwise as printf("%.15g") writes it (10000.25, 0.3 for 0.1 + 0.2): 15
/// significant digits keep every digit typed or meant and drop the binary
/// noise. A stored number is within 5e-15 of the number computed, relative.
std::string format_real(double v);

/// An amount of money as the screens show it: the %g form of format_shown_real
/// wherever that shows every whole cent of the amount (825.137, 75.0125),
/// otherwise rounded to the cent in fixed form without trailing zeros
/// (19999.98 rather than 20000, 1234567.5 rather than 1.23457e+06). An
/// amount of 10^15 or more, where a double holds no cents, keeps the %g form.
std::string format_shown_money(double v);

/// An amount rounded to the cent, as text with two decimals: half away from
/// zero on its decimal value as stored (format_real: the shortest decimal
/// that reads back as v, at most 15 significant digits), so 50.045 is 50.05
/// and -0.005 is -0.01, whether just computed or read back; no minus sign on
/// a zero.
std::string cents_text(double v);

/// An amount rounded to the cent as cents_text rounds it.
[[nodiscard]] double to_cent(double v);

/// A real as the screens show it: printf("%g"), 6 significant digits
/// (150.1234 shows as 150.123, 10000.25 as 10000.2).
std::string format_shown_real(double v);

/// True when `c` separates items: blank, tab, line feed, carriage return,
/// vertical tab or form feed (the "C" locale's white space, fixed here).
constexpr bool is_blank(char c) noexcept {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

/// Longest item a record may hold; a longer one is neither written nor read.
inline constexpr std::size_t max_item_length = 4096;

namespace detail {

/// Reads an optional '-' and one to nine decimal digits, which always fit 32
/// bits; false for any other item, which std::from_chars then reads (so
/// "0123" and "-0" read as from_chars reads them).
[[nodiscard]] inline bool short_integer(std::string_view item, std::int32_t& out) noexcept {
  constexpr std::size_t most_digits = 9;
  const char* p = item.data();
  const char* const end = p + item.size();
  const bool negative = p != end && *p == '-';
  if (negative) ++p;
  const auto digits = static_cast<std::size_t>(end - p);
  if (digits == 0 || digits > most_digits) return false;
  std::int32_t value = 0;
  for (; p != end; ++p) {
    const auto digit = static_cast<unsigned>(*p - '0');
    if (digit > 9) return false;
    value = value * 10 + static_cast<std::int32_t>(digit);
  }
  out = negative ? -value : value;
  return true;
}

inline constexpr std::array<double, 16> decimal_powers{1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

/// Reads the plain decimal forms the file code writes: an optional '-',
/// digits, and an optional point followed by digits, 15 digits at most, no
/// exponent. Such an item is m / 10^k with m < 10^15 < 2^53 and k <= 15, both
/// exact doubles, so the one correctly rounded division gives the double
/// nearest the decimal, as from_chars does. False for any other form, which
/// from_chars then reads.
[[nodiscard]] inline bool plain_decimal(std::string_view item, double& out) noexcept {
  constexpr std::size_t most_digits = decimal_powers.size() - 1;
  const char* p = item.data();
  const char* const end = p + item.size();
  const bool negative = p != end && *p == '-';
  if (negative) ++p;
  std::uint64_t mantissa = 0;
  const auto digits = [&p, end, &mantissa] {
    const char* const first = p;
    for (; p != end && static_cast<unsigned>(*p - '0') <= 9; ++p) {
      mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
    }
    return static_cast<std::size_t>(p - first);
  };
  const std::size_t whole = digits();
  std::size_t fraction = 0;
  if (p != end && *p == '.') {
    ++p;
    fraction = digits();
    // "5." is left to from_chars, like ".5", which has no whole digits.
    if (fraction == 0) return false;
  }
  if (p != end || whole == 0 || whole + fraction > most_digits) return false;
  const double magnitude = static_cast<double>(mantissa) / decimal_powers[fraction];
  out = negative ? -magnitude : magnitude;
  return true;
}

/// The whole item through std::from_chars, for the forms the fast paths leave.
[[nodiscard]] bool other_integer(std::string_view item, std::int32_t& out);
[[nodiscard]] bool other_real(std::string_view item, double& out);

}  // namespace detail

/// Each converts one whole item: the item must be wholly of the field's form.
/// integer: an optional '-' and decimal digits that fit 32 bits ("101abc" fails);
/// real: any decimal form (150, 150.0, 1.5e2), finite ("1e999", "inf" fail);
/// letter: exactly one character ("SD" fails); word: any item.
/// On failure `out` holds an unspecified value. The common forms are read
/// here, inline, as every field of every record of a read pass comes here.
[[nodiscard]] inline bool parse_field(std::string_view item, std::int32_t& out) {
  return detail::short_integer(item, out) || detail::other_integer(item, out);
}
[[nodiscard]] inline bool parse_field(std::string_view item, double& out) {
  return detail::plain_decimal(item, out) || detail::other_real(item, out);
}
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
