#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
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

/// A real as printf("%g") writes it: 6 significant digits, fixed or
/// scientific as %g chooses, trailing zeros and point removed
/// (150, 12.5, 0.35, 1.23457e+06; 150.1234 gives 150.123).
std::string format_real(double v);

/// True when `c` separates items: blank, tab, line feed, carriage return,
/// vertical tab or form feed (the "C" locale's white space, fixed here).
constexpr bool is_blank(char c) noexcept {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

/// Longest item a record may hold; a longer one is neither written nor read,
/// so that a file without blanks cannot make a read pass hold it whole.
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

/// Splits a byte source into whitespace-delimited items, counting the bytes it
/// consumes. It reads the source in chunks of its own, so it must be the only
/// reader of the source while it lives.
class item_reader {
 public:
  explicit item_reader(std::streambuf& source) noexcept : source_(source) {}

  /// Skips blanks and line breaks. False when the source ends (or fails)
  /// before another item begins.
  [[nodiscard]] bool skip_blanks() {
    pos_ = scan(pos_, true);
    return pos_ < end_ || skip_blanks_after_fill();
  }

  /// Reads the next item, after any blanks and line breaks. `item` stays
  /// valid until the next call of next or skip_blanks. False at the end of
  /// the source, when reading fails, or for an item longer than max_item_length.
  [[nodiscard]] bool next(std::string_view& item) {
    if (!skip_blanks()) return false;
    const std::size_t start = pos_;
    pos_ = scan(start, false);
    // An item that ends inside the buffer is handed over where it lies; only
    // one that runs on past the buffer's end is gathered in item_.
    if (pos_ == end_) return gather(start, item);
    item = {buffer_.data() + start, pos_ - start};
    return item.size() <= max_item_length;
  }

  /// Bytes consumed so far, from where the source stood at construction.
  [[nodiscard]] std::streamoff offset() const noexcept {
    return consumed_ + static_cast<std::streamoff>(pos_);
  }

  /// True when the source reported a read error (not its mere end).
  [[nodiscard]] bool failed() const noexcept { return failed_; }

 private:
  /// The first index from `from` on whose character is not a blank (when
  /// `blanks`) or is one (otherwise), or end_. Works on copies of the
  /// members, so that the scan runs in registers.
  [[nodiscard]] std::size_t scan(std::size_t from, bool blanks) const noexcept {
    const char* const text = buffer_.data();
    const std::size_t end = end_;
    while (from < end && is_blank(text[from]) == blanks) ++from;
    return from;
  }
  bool fill();
  bool skip_blanks_after_fill();
  bool gather(std::size_t start, std::string_view& item);

  std::streambuf& source_;
  std::array<char, 16384> buffer_{};
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  std::streamoff consumed_ = 0;  // bytes before buffer_[0]
  std::string item_;
  bool failed_ = false;
};

/// Appends the record's line to `line`: its fields in their order, each in
/// its text form, one blank between them, ended by a line feed.
template <record R>
void append_record_line(std::string& line, const R& r) {
  std::apply(
      [&line](const auto&... field) {
        bool first = true;
        const auto blank_unless_first = [&line, &first] {
          if (!first) line.push_back(' ');
          first = false;
        };
        ((blank_unless_first(), append_field(line, field)), ...);
      },
      fields(r));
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

/// Reads one item and converts it into `field`.
template <typename T>
[[nodiscard]] bool read_field(item_reader& in, T& field) {
  std::string_view item;
  return in.next(item) && parse_field(item, field);
}

/// Reads one record, field by field in its order, each field one item (so
/// line breaks and runs of blanks between fields do not matter). False at the
/// first field that is missing or not of its form; `out` is then partly
/// overwritten. Reuses the capacity of out's strings.
template <record R>
[[nodiscard]] bool parse_record(item_reader& in, R& out) {
  return std::apply([&in](auto&... field) { return (read_field(in, field) && ...); }, fields(out));
}

}  // namespace data
