#include "data/records/number_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace data {

namespace {

template <typename T>
bool whole_number(std::string_view item, T& out, auto... format) {
  const char* const end = item.data() + item.size();
  const auto [stop, error] = std::from_chars(item.data(), end, out, format...);
  return error == std::errc{} && stop == end;
}

/// Room for any real's text form.
using real_text = std::array<char, 32>;

/// Writes |v| = n / 10^k (k <= 5) when it is a decimal that %g writes in its
/// fixed form, returning the end, or nullptr for any other value. When the
/// product v * 10^k is computed as an integer n below 10^6, the exact v lies
/// within 2^-33 / 10^k of n / 10^k, a decimal of at most six significant
/// digits, while the six-digit grid around it is at least 10^-6 / 10^k
/// apart; so v rounds to six digits as n / 10^k, with no tie to break. %g
/// writes that in its fixed form when its exponent is -4 or more; trailing
/// zeros and a bare point are dropped, as %g drops them.
char* write_short_decimal(char* out, double v) {
  static constexpr std::array<double, 6> scales{1e0, 1e1, 1e2, 1e3, 1e4, 1e5};
  static constexpr std::array<std::uint32_t, 6> divisors{1, 10, 100, 1000, 10000, 100000};
  constexpr double limit = 1e6;
  const double magnitude = std::fabs(v);
  if (!(magnitude < limit)) return nullptr;  // also NaN
  for (std::size_t k = 0; k < scales.size(); ++k) {
    const double product = magnitude * scales[k];
    if (!(product < limit)) return nullptr;
    auto n = static_cast<std::uint32_t>(product);
    if (static_cast<double>(n) != product) continue;
    // A product that was rounded to the integer may leave trailing zeros.
    std::size_t places = k;
    while (places > 0 && n % 10 == 0) {
      n /= 10;
      --places;
    }
    std::size_t digits = 1;
    for (std::uint32_t rest = n / 10; rest != 0; rest /= 10) ++digits;
    // The exponent digits - 1 - places below -4 is %g's scientific form.
    if (places > digits + 3) return nullptr;
    if (std::signbit(v)) *out++ = '-';
    const std::uint32_t divisor = divisors[places];
    out = std::to_chars(out, out + 8, n / divisor).ptr;
    if (places == 0) return out;
    *out++ = '.';
    std::uint32_t fraction = n % divisor;
    for (std::size_t i = places; i-- > 0;) {
      out[i] = static_cast<char>('0' + fraction % 10);
      fraction /= 10;
    }
    return out + places;
  }
  return nullptr;
}

/// Writes v as printf's %g writes it into `text`, returning its end.
char* write_short_real(real_text& text, double v) {
  if (char* const end = write_short_decimal(text.data(), v)) return end;
  // General format with precision 6 is defined as printf's %g.
  return std::to_chars(text.data(), text.data() + text.size(), v, std::chars_format::general, 6).ptr;
}

/// True when the text from `first` to `last` reads back as exactly `v`.
bool reads_back(const char* first, const char* last, double v) {
  double back = 0;
  return read_real(std::string_view(first, static_cast<std::size_t>(last - first)), back) && back == v;
}

/// Writes v's stored form into `text`, returning its end: the %g form when
/// that reads back as v, else %.15g, which keeps every digit a clerk types or
/// a formula means and none of the binary noise behind them (10000.25, not
/// 10000.250000000002; 0.3 for 0.1 + 0.2). A value that is not finite is never
/// stored and keeps its %g form.
///
/// A value whose %.15g form is past the largest double, so that it would not
/// read back, is written in the shortest form that reads back as exactly v.
///
/// The stored form is that of the value it reads back as: where %.15g reads
/// back as a value whose %g form reads back too (2564999.9999999995 stored
/// as 2565000), that %g form is written, so that a record read and written
/// again keeps its bytes.
char* write_real(real_text& text, double v) {
  char* const end = write_short_real(text, v);
  if (!std::isfinite(v) || reads_back(text.data(), end, v)) return end;
  constexpr int stored_precision = 15;
  char* const stored_end =
      std::to_chars(text.data(), text.data() + text.size(), v, std::chars_format::general, stored_precision)
          .ptr;
  double back = 0;
  if (!read_real(std::string_view(text.data(), static_cast<std::size_t>(stored_end - text.data())), back)) {
    // Only at the very top of the doubles does the rounding to fifteen digits
    // carry past the largest one (1.7976931348623157e308 to
    // 1.79769313486232e+308, which no double holds): the shortest form that
    // reads back as exactly v, seventeen digits at most, is written instead.
    return std::to_chars(text.data(), text.data() + text.size(), v, std::chars_format::general).ptr;
  }
  if (back == v) return stored_end;
  real_text short_text{};
  char* const short_end = write_short_real(short_text, back);
  if (!reads_back(short_text.data(), short_end, back)) return stored_end;
  const auto length = static_cast<std::size_t>(short_end - short_text.data());
  std::copy_n(short_text.data(), length, text.data());
  return text.data() + length;
}

/// The fixed form `magnitude` (digits, and perhaps a point and more digits)
/// rounded to the cent, half away from zero, with two decimals and a minus
/// sign when `negative` unless it rounds to zero.
std::string rounded_to_cent(std::string_view magnitude, bool negative) {
  constexpr std::size_t places = 2;
  const std::size_t point = magnitude.find('.');
  const std::string_view whole = magnitude.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? "" : magnitude.substr(point + 1);
  // The sign's place comes first, then the digits in cents; the point goes in last.
  std::string out;
  out.reserve(whole.size() + places + 3);
  out += '-';
  out += whole;
  for (std::size_t i = 0; i < places; ++i) out += i < fraction.size() ? fraction[i] : '0';
  // Half away from zero: the magnitude goes up from a third decimal of 5 on.
  if (fraction.size() > places && fraction[places] >= '5') {
    std::size_t at = out.size();
    while (at > 1 && out[at - 1] == '9') out[--at] = '0';
    if (at == 1) {
      out.insert(out.begin() + 1, '1');
    } else {
      ++out[at - 1];
    }
  }
  const bool zero = out.find_first_not_of('0', 1) == std::string::npos;
  if (!negative || zero) out.erase(0, 1);
  out.insert(out.size() - places, 1, '.');
  return out;
}

}  // namespace

std::string format_real(double v) {
  real_text text{};
  return {text.data(), write_real(text, v)};
}

std::string format_shown_real(double v) {
  real_text text{};
  return {text.data(), write_short_real(text, v)};
}

namespace {

/// Half away from zero on the stored digits, in whole cents: the cents of
/// the stored form when it has no exponent. Such a form has at most 15
/// significant digits, so its cents fit 64 bits with room to spare.
struct stored_cents {
  std::uint64_t cents = 0;
  bool negative = false;
};

std::optional<stored_cents> plain_cents(double v) {
  real_text text{};
  const char* const end = write_real(text, v);
  const std::string_view form(text.data(), static_cast<std::size_t>(end - text.data()));
  if (form.find('e') != std::string_view::npos) return std::nullopt;
  constexpr int places = 2;
  stored_cents out{0, std::signbit(v)};
  int decimals = -1;  // the digits after the point so far; -1 before it
  bool round_up = false;
  for (const char c : form.substr(form.starts_with('-') ? 1 : 0)) {
    if (c == '.') {
      decimals = 0;
    } else if (decimals >= places) {
      // The magnitude goes up from a third decimal of 5 on.
      round_up = round_up || (decimals == places && c >= '5');
      ++decimals;
    } else {
      out.cents = out.cents * 10 + static_cast<unsigned>(c - '0');
      if (decimals >= 0) ++decimals;
    }
  }
  for (int i = std::max(decimals, 0); i < places; ++i) out.cents *= 10;
  if (round_up) ++out.cents;
  return out;
}

}  // namespace

std::string cents_text(double v) {
  if (!std::isfinite(v)) return format_shown_real(v);
  // Rounded on the stored digits, so that an amount rounds alike whether it
  // was just computed or read back from a file or the journal.
  if (const std::optional<stored_cents> plain = plain_cents(v)) {
    constexpr std::size_t places = 2;
    std::array<char, 24> digits{};
    const char* const end = std::to_chars(digits.data(), digits.data() + digits.size(), plain->cents).ptr;
    std::string_view all(digits.data(), static_cast<std::size_t>(end - digits.data()));
    std::string out = plain->negative && plain->cents != 0 ? "-" : "";
    if (all.size() <= places) {
      out += "0.";
      out.append(places - all.size(), '0');
      out += all;
    } else {
      out.append(all.substr(0, all.size() - places)).append(1, '.').append(all.substr(all.size() - places));
    }
    return out;
  }
  real_text stored_text{};
  const char* const stored_end = write_real(stored_text, v);
  double stored = v;
  std::from_chars(stored_text.data(), stored_end, stored);
  // Room for the fixed form of any finite double: up to 309 digits before
  // the point and 1074 after it.
  std::array<char, 1100> text{};
  const char* const end =
      std::to_chars(text.data(), text.data() + text.size(), std::fabs(stored), std::chars_format::fixed).ptr;
  return rounded_to_cent(std::string_view(text.data(), static_cast<std::size_t>(end - text.data())),
                         std::signbit(v));
}

double to_cent(double v) {
  if (!std::isfinite(v)) return v;
  // Whole cents below 10^15 are an exact double, and one correctly rounded
  // division by 100 gives the double nearest their text, as reading it does.
  constexpr std::uint64_t exact_cents = 1'000'000'000'000'000;
  if (const std::optional<stored_cents> plain = plain_cents(v); plain && plain->cents < exact_cents) {
    const double magnitude = static_cast<double>(plain->cents) / 100;
    return plain->negative && plain->cents != 0 ? -magnitude : magnitude;
  }
  double back = 0;
  const std::string text = cents_text(v);
  static_cast<void>(read_real(text, back));  // a finite real's cents always read
  return back;
}

std::string format_shown_money(double v) {
  std::string shown = format_shown_real(v);
  // From 10^15 on a double holds no cents, and its fixed form would be up to
  // 309 digits wide: such an amount keeps its six-digit form.
  constexpr double no_cents = 1e15;
  if (!(std::fabs(v) < no_cents)) return shown;
  const std::string cents = cents_text(v);
  double six = 0;
  const bool fixed = shown.find('e') == std::string::npos;
  if (fixed && read_real(shown, six) && cents_text(six) == cents) {
    return shown;
  }
  // Rounded to the cent, without the zeros a clerk would not write.
  shown = cents;
  shown.erase(shown.find_last_not_of('0') + 1);
  if (shown.back() == '.') shown.pop_back();
  return shown;
}

void append_real(std::string& line, double v) {
  real_text text{};
  line.append(text.data(), write_real(text, v));
}

namespace detail {

bool other_integer(std::string_view item, std::int32_t& out) {
  return !item.empty() && whole_number(item, out);
}

bool other_real(std::string_view item, double& out) {
  // from_chars also takes "inf" and "nan"; a stored real is always finite.
  return !item.empty() && whole_number(item, out, std::chars_format::general) && std::isfinite(out);
}

}  // namespace detail

}  // namespace data
