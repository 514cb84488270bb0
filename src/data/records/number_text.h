#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace data {

// The text forms of numbers, written and read. All of them go through
// std::to_chars / std::from_chars, which never look at the locale: a clerk
// whose locale writes 12,5 still gets 12.5 in the files.

/// A real's stored form: as printf("%g") writes it (6 significant digits,
/// fixed or scientific as %g chooses, trailing zeros and point removed: 150,
/// 12.5, 0.35, 1e+06) whenever that text reads back as the same double, and
/// otherwise as printf("%.15g") writes it (10000.25, 0.3 for 0.1 + 0.2): 15
/// significant digits keep every digit typed or meant and drop the binary
/// noise. A stored number is within 5e-15 of the number computed, relative.
/// Every finite value's form reads back as a finite number: at the very top
/// of the doubles, where the 15-digit form is past the largest one
/// (1.7976931348623157e308), the shortest form that reads back as exactly v.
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

/// Appends format_real(v) to `line`, with no string of its own between.
void append_real(std::string& line, double v);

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

/// Reads one whole item as a finite real in any decimal form (150, 150.0,
/// 1.5e2); false for anything else ("1e999", "inf", "12,5").
[[nodiscard]] inline bool read_real(std::string_view item, double& out) {
  return detail::plain_decimal(item, out) || detail::other_real(item, out);
}

}  // namespace data
