// Text forms of the fields and the record lines, and each record type's round
// trip through the files.

#include "data/records/records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <locale>
#include <optional>
#include <random>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "data/records/file_procedures.h"
#include "data/records/files.h"
#include "data/records/record_io.h"
#include "files.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

/// Runs each test in a fresh temporary working directory.
using records_in_files = in_temp_dir;

/// Sets the process's global locale for one scope; skips the test when the
/// locale is not installed.
class global_locale {
 public:
  explicit global_locale(const char* name) {
    try {
      previous_ = std::locale::global(std::locale(name));
      set_ = true;
    } catch (const std::runtime_error&) {
    }
  }
  ~global_locale() {
    if (set_) std::locale::global(previous_);
  }
  global_locale(const global_locale&) = delete;
  global_locale& operator=(const global_locale&) = delete;
  [[nodiscard]] bool set() const { return set_; }

 private:
  std::locale previous_;
  bool set_ = false;
};

constexpr const char* german = "de_DE.UTF-8";

struct real_case {
  double value;
  const char* text;
};

constexpr std::array real_cases{
    real_case{150, "150"},
    real_case{12.5, "12.5"},
    real_case{0.35, "0.35"},
    real_case{1234567, "1.23457e+06"},
    real_case{150.1234, "150.123"},
    real_case{-3.2, "-3.2"},
    real_case{0, "0"},
    real_case{100000, "100000"},
    real_case{1000000, "1e+06"},
    real_case{0.0001, "0.0001"},
    real_case{0.00001234, "1.234e-05"},
    real_case{999999.5, "1e+06"},
    real_case{2.5e-300, "2.5e-300"},
};

TEST(FormatShownReal, WritesSixSignificantDigitsAsPercentG) {
  for (const auto& c : real_cases) EXPECT_EQ(data::format_shown_real(c.value), c.text) << c.value;
}

TEST(FormatShownReal, MatchesPrintfPercentGOverManyValues) {
  // printf in the "C" locale is the definition of the form.
  for (int i = 0; i < 5000; ++i) {
    // Values of every exponent from -14 to 12, both signs, mantissas of many digits.
    const double mantissa = static_cast<double>((i * 7919) % 100003) / 7.0;
    const double v = (i % 2 == 0 ? 1 : -1) * mantissa * std::pow(10.0, i % 27 - 14);
    std::array<char, 64> expected{};
    std::snprintf(expected.data(), expected.size(), "%g", v);
    ASSERT_EQ(data::format_shown_real(v), expected.data()) << v;
  }
}

/// The six-digit general form of std::to_chars, which is printf's %g.
std::string general_six(double v) {
  std::array<char, 64> text{};
  const auto result = std::to_chars(text.data(), text.data() + text.size(), v, std::chars_format::general, 6);
  return {text.data(), result.ptr};
}

/// Checks v and its two neighbouring doubles, whose products with a power of
/// ten land just beside an integer.
void expect_general_six_around(double v) {
  for (const double w : {v, std::nextafter(v, -HUGE_VAL), std::nextafter(v, HUGE_VAL)}) {
    ASSERT_EQ(data::format_shown_real(w), general_six(w)) << std::hexfloat << w;
  }
}

TEST(FormatShownReal, ShortDecimalsMatchToCharsAtEveryEdge) {
  // The integers below 10^6 and just past it, the decimals of one to six
  // places (the fast path takes up to five; 0.00001 is already "1e-05"),
  // and both zeros.
  EXPECT_EQ(data::format_shown_real(-0.0), "-0");
  EXPECT_EQ(data::format_shown_real(0.00001), "1e-05");
  EXPECT_EQ(data::format_shown_real(0.00012), "0.00012");
  EXPECT_EQ(data::format_shown_real(100000.5), "100000");
  for (std::int64_t n = -1'000'010; n <= 1'000'010;
       n += (std::abs(n) < 2000 || std::abs(n) > 998'000) ? 1 : 17) {
    expect_general_six_around(static_cast<double>(n));
  }
  static constexpr std::array<double, 6> powers{1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
  for (const double power : powers) {
    for (std::int64_t n = -1'000'010; n <= 1'000'010; n += (std::abs(n) < 1000 ? 1 : 131)) {
      expect_general_six_around(static_cast<double>(n) / power);
    }
  }
}

TEST(FormatShownReal, RandomRealsMatchToChars) {
  std::mt19937_64 random(20261222);
  std::uniform_int_distribution<std::int64_t> mantissa(-2'000'000, 2'000'000);
  std::uniform_int_distribution<int> exponent(-9, 9);
  for (int i = 0; i < 200'000; ++i) {
    // Short decimals of every magnitude around the fixed form's range, reals
    // of full precision there, and any bit pattern (NaN and infinities too).
    const double scaled = static_cast<double>(mantissa(random)) * std::pow(10.0, exponent(random));
    const double full = std::ldexp(static_cast<double>(random() >> 11), exponent(random) * 3 - 53);
    const auto bits = random();
    double any = 0;
    std::memcpy(&any, &bits, sizeof any);
    for (const double v : {scaled, full, -full, any}) {
      ASSERT_EQ(data::format_shown_real(v), general_six(v)) << std::hexfloat << v;
    }
  }
}

TEST(FormatReal, IgnoresGermanLocale) {
  const global_locale locale(german);
  if (!locale.set()) GTEST_SKIP() << german << " is not installed";
  std::array<char, 16> c_formatted{};
  std::snprintf(c_formatted.data(), c_formatted.size(), "%g", 12.5);
  ASSERT_STREQ(c_formatted.data(), "12,5") << "the locale does not take effect";
  EXPECT_EQ(data::format_real(12.5), "12.5");
  double read = 0;
  EXPECT_TRUE(data::parse_field("12.5", read));
  EXPECT_EQ(read, 12.5);
  EXPECT_FALSE(data::parse_field("12,5", read));
}

template <typename T>
struct parse_case {
  const char* item;
  bool ok;
  T value;
};

TEST(ParseField, IntegerMustBeWhollyDigits) {
  constexpr std::array cases{
      parse_case<std::int32_t>{"101", true, 101},
      parse_case<std::int32_t>{"-5", true, -5},
      parse_case<std::int32_t>{"2147483647", true, 2147483647},
      parse_case<std::int32_t>{"-2147483648", true, std::numeric_limits<std::int32_t>::min()},
      parse_case<std::int32_t>{"2147483648", false, 0},
      // The most digits read without std::from_chars, and one more.
      parse_case<std::int32_t>{"-999999999", true, -999999999},
      parse_case<std::int32_t>{"9999999999", false, 0},
      parse_case<std::int32_t>{"999999999", true, 999999999},
      parse_case<std::int32_t>{"1000000000", true, 1000000000},
      parse_case<std::int32_t>{"-1000000000", true, -1000000000},
      parse_case<std::int32_t>{"-9999999999", false, 0},
      // Ten digits past 2^32: no wrap to a value that fits.
      parse_case<std::int32_t>{"4294967397", false, 0},
      parse_case<std::int32_t>{"101abc", false, 0},
      parse_case<std::int32_t>{"+5", false, 0},
      parse_case<std::int32_t>{"1.5", false, 0},
      parse_case<std::int32_t>{"-", false, 0},
      parse_case<std::int32_t>{"", false, 0},
  };
  for (const auto& c : cases) {
    std::int32_t out = 0;
    EXPECT_EQ(data::parse_field(c.item, out), c.ok) << c.item;
    if (c.ok) {
      EXPECT_EQ(out, c.value) << c.item;
    }
  }
}

TEST(ParseField, RealMustBeWhollyAFiniteNumber) {
  constexpr std::array cases{
      parse_case<double>{"150", true, 150},
      parse_case<double>{"150.0", true, 150},
      parse_case<double>{"1.5e2", true, 150},
      parse_case<double>{"0.35", true, 0.35},
      parse_case<double>{"-3.2", true, -3.2},
      parse_case<double>{".5", true, 0.5},
      parse_case<double>{"1.23457e+06", true, 1234570},
      // The most digits of the plain decimal read without std::from_chars, and
      // one more, which that read would round to 97283408434009.28.
      parse_case<double>{"97283408434009.2", true, 97283408434009.2},
      parse_case<double>{"97283408434009.27", true, 97283408434009.27},
      // The same bound with every digit after the point, and without a point.
      parse_case<double>{"0.99999999999999", true, 0.99999999999999},
      parse_case<double>{"0.999999999999999", true, 0.999999999999999},
      parse_case<double>{"999999999999999", true, 999999999999999.0},
      parse_case<double>{"9999999999999999", true, 9999999999999999.0},
      parse_case<double>{"-0.000000000000001", true, -0.000000000000001},
      parse_case<double>{"1e999", false, 0},
      parse_case<double>{"inf", false, 0},
      parse_case<double>{"nan", false, 0},
      parse_case<double>{"12,5", false, 0},
      parse_case<double>{"1.5x", false, 0},
      parse_case<double>{"abc", false, 0},
      parse_case<double>{"0x10", false, 0},
      parse_case<double>{"", false, 0},
  };
  for (const auto& c : cases) {
    double out = 0;
    EXPECT_EQ(data::parse_field(c.item, out), c.ok) << c.item;
    if (c.ok) {
      EXPECT_EQ(out, c.value) << c.item;
    }
  }
}

/// The whole item through std::from_chars: what the inline fast paths of
/// parse_field must decide and give for every item.
template <typename T>
bool from_chars_whole(std::string_view item, T& out, auto... format) {
  if (item.empty()) return false;
  const auto [stop, error] = std::from_chars(item.data(), item.data() + item.size(), out, format...);
  return error == std::errc{} && stop == item.data() + item.size();
}

TEST(ParseField, NumbersAreReadAsFromCharsReadsThem) {
  // Random items of digits, signs, points and exponents, well formed or not,
  // of up to 20 characters: past the 9 digits of the integer fast path and
  // the 15 of the real one.
  static constexpr std::string_view alphabet = "01234567890123456789-.-.eE+ xi";
  std::mt19937_64 random(8);
  std::string item;
  for (int i = 0; i < 200'000; ++i) {
    item.clear();
    const bool digits_only = i % 3 == 0;
    const auto length = static_cast<std::size_t>(random() % 21);
    for (std::size_t j = 0; j < length; ++j) {
      const auto pick = static_cast<std::size_t>(random() % (digits_only ? 11 : alphabet.size()));
      item.push_back(digits_only && pick == 10 ? (j == 0 ? '-' : '.') : alphabet[pick]);
    }
    std::int32_t integer = 0;
    std::int32_t expected_integer = 0;
    const bool integer_read = data::parse_field(item, integer);
    ASSERT_EQ(integer_read, from_chars_whole(item, expected_integer)) << item;
    if (integer_read) {
      ASSERT_EQ(integer, expected_integer) << item;
    }
    double real = 0;
    double expected_real = 0;
    const bool real_read = data::parse_field(item, real);
    ASSERT_EQ(real_read, from_chars_whole(item, expected_real, std::chars_format::general) &&
                             std::isfinite(expected_real))
        << item;
    // Bit for bit, so that -0 stays -0.
    if (real_read) {
      ASSERT_EQ(std::bit_cast<std::uint64_t>(real), std::bit_cast<std::uint64_t>(expected_real)) << item;
    }
  }
}

TEST(ParseField, LetterIsExactlyOneCharacter) {
  constexpr std::array cases{
      parse_case<char>{"S", true, 'S'},
      parse_case<char>{"c", true, 'c'},
      parse_case<char>{"SD", false, 0},
      parse_case<char>{"", false, 0},
  };
  for (const auto& c : cases) {
    char out = 0;
    EXPECT_EQ(data::parse_field(c.item, out), c.ok) << c.item;
    if (c.ok) {
      EXPECT_EQ(out, c.value) << c.item;
    }
  }
}

/// Hands out its text a few bytes per read, then fails as a disk with a
/// bad sector does: the file stream's buffer throws on a read error.
class failing_source : public std::streambuf {
 public:
  failing_source(std::string text, bool fails) : text_(std::move(text)), fails_(fails) {}

 protected:
  std::streamsize xsgetn(char* out, std::streamsize wanted) override {
    const auto left = static_cast<std::streamsize>(text_.size() - pos_);
    if (left == 0 && fails_) throw std::ios_base::failure("read error");
    const std::streamsize n = std::min<std::streamsize>({wanted, left, 4});
    text_.copy(out, static_cast<std::size_t>(n), pos_);
    pos_ += static_cast<std::size_t>(n);
    return n;
  }

 private:
  std::string text_;
  std::size_t pos_ = 0;
  bool fails_;
};

TEST(LineReader, ReadErrorEndsTheLinesWithoutCuttingOne) {
  // At the plain end "2.5 100 12/0" is a whole last line; cut off by a read
  // error it is not the line in the file, and must not be handed over.
  for (const bool fails : {false, true}) {
    failing_source source("2.5  100 12/1\r\n2.5 100 12/0", fails);
    data::line_reader lines(source);
    std::string_view line;
    data::party_record party;
    ASSERT_TRUE(lines.next(line));
    EXPECT_EQ(line, "2.5  100 12/1\r");
    EXPECT_EQ(lines.number(), 1);
    EXPECT_EQ(lines.offset(), 15);
    EXPECT_EQ(lines.next(line), !fails) << fails;
    EXPECT_EQ(lines.failed(), fails);
    if (!fails) {
      EXPECT_TRUE(data::parse_line(line, party).whole());
      const data::party_record expected{2.5, 100, "12/0"};
      EXPECT_TRUE(data::fields(party) == data::fields(expected));
      EXPECT_EQ(lines.number(), 2);
    }
    EXPECT_EQ(lines.offset(), 27);
    EXPECT_FALSE(lines.next(line));
  }
}

TEST(FormatReal, KeepsTheSixDigitFormWhereItReadsBackAndElseFifteenDigits) {
  struct stored_case {
    double value;
    const char* text;
  };
  const std::array cases{
      // The six-digit form reads back: files of such values do not change.
      stored_case{150, "150"},
      stored_case{12.5, "12.5"},
      stored_case{100000, "100000"},
      stored_case{1000000, "1e+06"},
      stored_case{0.35, "0.35"},
      stored_case{-3.2, "-3.2"},
      stored_case{0, "0"},
      stored_case{123456, "123456"},  // exactly six digits
      // One digit more than six.
      stored_case{1234567, "1234567"},
      stored_case{10000.25, "10000.25"},
      stored_case{150.1234, "150.1234"},
      stored_case{1000008, "1000008"},
      stored_case{123456.7, "123456.7"},
      // Fifteen digits, the most a typed number keeps.
      stored_case{123456789.012345, "123456789.012345"},
      // What the formulas give for typed numbers: the digits meant, not the binary noise.
      stored_case{100 * 1.1, "110"},
      stored_case{7 * 0.1, "0.7"},
      stored_case{3 * 1.6, "4.8"},
      stored_case{4.8 * 4, "19.2"},
      stored_case{900 * 1.0999999999999999, "990"},
      stored_case{0.1 + 0.2, "0.3"},
      stored_case{1.0 / 3, "0.333333333333333"},
      // Fifteen digits that read back as a value of six: the form of that value,
      // so that reading and writing the record again keeps its bytes.
      stored_case{std::nextafter(2565000.0, 0.0), "2.565e+06"},
      stored_case{std::nextafter(150.0, 0.0), "150"},
      // One digit more than six after the rounding to fifteen: kept as it is.
      stored_case{std::nextafter(2565001.0, 0.0), "2565001"},
  };
  for (const auto& c : cases) EXPECT_EQ(data::format_real(c.value), c.text) << c.text;
  // The noise really is there: these are not the doubles of their texts.
  EXPECT_NE(100 * 1.1, 110.0);
  EXPECT_NE(900 * 1.0999999999999999, 990.0);
}

/// A random number as a clerk might type it: `digits` significant digits,
/// `decimals` of them after the point.
std::string typed_number(std::mt19937_64& random, int digits, int decimals) {
  std::uniform_int_distribution<int> digit(0, 9);
  std::string text = random() % 2 == 0 ? "" : "-";
  text += static_cast<char>('1' + digit(random) % 9);
  for (int i = 1; i < digits; ++i) {
    if (i == digits - decimals) text += '.';
    text += static_cast<char>('0' + digit(random));
  }
  return text;
}

TEST(FormatReal, EveryTypedNumberIsStoredAsTyped) {
  // Typed with 2 decimals (money), and with 6 and 15 significant digits at
  // every place of the point: each stored text reads back as what was typed.
  std::mt19937_64 random(20261224);
  constexpr int per_form = 100'000;
  struct form {
    int digits_low, digits_high;  ///< significant digits, both included
    bool money;                   ///< two decimals
  };
  for (const form f : {form{3, 12, true}, form{6, 6, false}, form{15, 15, false}}) {
    std::uniform_int_distribution<int> digits(f.digits_low, f.digits_high);
    for (int i = 0; i < per_form; ++i) {
      const int d = digits(random);
      const int decimals = f.money ? 2 : static_cast<int>(random() % static_cast<unsigned>(d));
      const std::string typed = typed_number(random, d, decimals);
      double value = 0;
      ASSERT_TRUE(data::parse_field(typed, value)) << typed;
      const std::string stored = data::format_real(value);
      double back = 0;
      ASSERT_TRUE(data::parse_field(stored, back)) << stored;
      ASSERT_EQ(back, value) << typed << " stored as " << stored;
      ASSERT_LE(stored.size(), typed.size() + 5) << typed << " stored as " << stored;  // "e+06", no noise
    }
  }
}

/// The largest relative error of a stored real.
constexpr double stored_error = 5e-15 + 0x1p-53;

TEST(FormatReal, StoredRealIsWithinItsBoundOfTheComputedOne) {
  // A stored real is the computed one rounded to 15 significant digits at
  // most, read back to the nearest double: a relative error of at most
  // 5e-15 + 2^-53.
  std::mt19937_64 random(20261225);
  std::uniform_int_distribution<int> exponent(-30, 30);
  for (int i = 0; i < 100'000; ++i) {
    const double v =
        std::ldexp(static_cast<double>(random() >> 11), exponent(random) - 53) * (i % 2 == 0 ? 1 : -1);
    const std::string text = data::format_real(v);
    double back = 0;
    ASSERT_TRUE(data::parse_field(text, back)) << text;
    ASSERT_LE(std::fabs(back - v), stored_error * std::fabs(v)) << text;
    // The six-digit form is left only where it does not read back.
    if (text != data::format_shown_real(v)) {
      double shown = 0;
      ASSERT_TRUE(data::parse_field(data::format_shown_real(v), shown));
      ASSERT_NE(shown, v) << text;
    }
  }
}

TEST(FormatReal, AStoredFormReadBackIsStoredAlike) {
  // A rewrite reads every record and writes it again: the bytes of a record
  // it does not change stay as they were. Half the values are a few steps of
  // the double from a decimal of at most six digits, where the two forms
  // meet; the others are anywhere.
  std::mt19937_64 random(20261226);
  std::uniform_int_distribution<int> exponent(-30, 30);
  std::uniform_int_distribution<int> six_digits(1, 999'999);
  std::uniform_int_distribution<int> ten_power(-8, 8);
  std::uniform_int_distribution<int> steps(-3, 3);
  for (int i = 0; i < 100'000; ++i) {
    double v = 0;
    if (i % 2 == 0) {
      ASSERT_TRUE(
          data::parse_field(std::to_string(six_digits(random)) + "e" + std::to_string(ten_power(random)), v));
      for (int step = steps(random); step != 0; step += step < 0 ? 1 : -1) {
        v = std::nextafter(v, step < 0 ? 0.0 : HUGE_VAL);
      }
    } else {
      v = std::ldexp(static_cast<double>(random() >> 11), exponent(random) - 53);
    }
    const std::string text = data::format_real(v);
    double back = 0;
    ASSERT_TRUE(data::parse_field(text, back)) << text;
    ASSERT_EQ(data::format_real(back), text) << "stored " << text << " for " << v;
  }
}

TEST(FormatReal, RunningTotalDriftsLessThanACentInAMillionEntries) {
  // A running total stored after every entry and read back for the next
  // carries at most stored_error of itself per store: over a million entries of
  // 0.07 hours x 6.75 (totals up to some 400,000) the drift stays far below
  // the bound n x 5e-15 x total, and the total still shows to the cent.
  constexpr int entries = 1'000'000;
  const double entry = 0.07 * 6.75 * 0.8;
  double stored_total = 0;
  long double exact = 0;
  for (int i = 0; i < entries; ++i) {
    ASSERT_TRUE(data::parse_field(data::format_real(stored_total + entry), stored_total));
    exact += static_cast<long double>(entry);
  }
  const double drift = std::fabs(stored_total - static_cast<double>(exact));
  EXPECT_LE(drift, entries * stored_error * stored_total);
  EXPECT_LT(drift, 0.005);
  EXPECT_EQ(data::cents_text(stored_total), data::cents_text(static_cast<double>(exact)));
}

TEST(FormatReal, RunningTotalsKeepEveryDigit) {
  // 10000 hours plus 0.25, and eight-hour entries above a pay roll of a million.
  double hours = 0;
  for (const double h : {10000.0, 0.25}) {
    double stored = 0;
    ASSERT_TRUE(data::parse_field(data::format_real(hours + h), stored));
    hours = stored;
  }
  EXPECT_EQ(hours, 10000.25);
  double pay_roll = 1'000'000;
  for (int i = 0; i < 3; ++i) {
    double stored = 0;
    ASSERT_TRUE(data::parse_field(data::format_real(pay_roll + 8), stored));
    pay_roll = stored;
  }
  EXPECT_EQ(pay_roll, 1'000'024);
}

TEST(ParseLine, ReadsExactlyTheRecordsFieldsOfOneLine) {
  using data::line_fault;
  struct line_case {
    const char* line;
    data::line_check check;
  };
  const std::array cases{
      line_case{"2.5 100 12/05", {}},
      line_case{" \t2.5   100 12/05 \r", {}},
      line_case{"2.5 100", {line_fault::missing_field, 0}},
      line_case{"", {line_fault::missing_field, 0}},
      line_case{"2.5 100 12/05 x", {line_fault::extra_field, 0}},
      line_case{"2.5 100 12/05 \r x", {line_fault::extra_field, 0}},
      line_case{"x 100 12/05", {line_fault::bad_field, 1}},
      line_case{"2.5 1e999 12/05", {line_fault::bad_field, 2}},
      line_case{"2.5 abc", {line_fault::bad_field, 2}},
  };
  for (const auto& c : cases) {
    data::party_record party;
    EXPECT_EQ(data::parse_line(c.line, party), c.check) << c.line;
  }
  data::party_record party;
  EXPECT_TRUE(data::parse_line("1 2 " + std::string(data::max_item_length, 'd'), party).whole());
  EXPECT_EQ(data::parse_line("1 2 " + std::string(data::max_item_length + 1, 'd'), party),
            (data::line_check{line_fault::bad_field, 3}));
}

TEST(DescribeLineCheck, SaysWhatIsWrong) {
  using data::line_fault;
  EXPECT_EQ(data::describe({line_fault::missing_field, 0}), "a field is missing");
  EXPECT_EQ(data::describe({line_fault::extra_field, 0}), "one field too many");
  EXPECT_EQ(data::describe({line_fault::bad_field, 7}), "field 7 does not read");
  EXPECT_EQ(data::describe({line_fault::too_long, 0}), "the line is too long");
}

TEST(LineReader, TakesTheLongestWordAndRefusesOneByteMore) {
  // A line that ends inside the reader's buffer, and one gathered from
  // several reads (failing_source hands over four bytes at a time).
  for (const std::size_t length : {data::max_item_length, data::max_item_length + 1}) {
    const std::string word(length, 'w');
    const std::string text = word + " 7 1\n";
    std::stringbuf whole(text);
    failing_source in_pieces(text, false);
    for (std::streambuf* source :
         {static_cast<std::streambuf*>(&whole), static_cast<std::streambuf*>(&in_pieces)}) {
      SCOPED_TRACE(source == &whole ? "in one read" : "gathered");
      data::line_reader lines(*source);
      std::string_view line;
      ASSERT_TRUE(lines.next(line));
      EXPECT_EQ(line.substr(0, length), word);
      data::charge_record charge;
      EXPECT_EQ(data::parse_line(line, charge).whole(), length <= data::max_item_length)
          << length << " bytes";
      if (length <= data::max_item_length) {
        EXPECT_EQ(charge.branch, word);
      }
    }
  }
}

const data::guest_record anna{101, "Anna", "Berg", "Oslo", "555", 'S', 150, 3};

TEST(FormatRecord, JoinsFieldsWithOneBlankAndEndsTheLine) {
  EXPECT_EQ(data::format_record(anna), "101 Anna Berg Oslo 555 S 150 3\n");
  EXPECT_EQ(data::format_record(data::party_record{2.5, 100, "12/05"}), "2.5 100 12/05\n");
  EXPECT_EQ(data::format_record(data::payroll_record{'C', 40, 54, 216}), "C 40 54 216\n");
  EXPECT_EQ(data::format_record(data::charge_record{"Taxi", 200, 20}), "Taxi 200 20\n");
  EXPECT_EQ(data::format_record(data::guest_record{-7, "a", "b", "c", "d", 'T', 150.1234, -1}),
            "-7 a b c d T 150.1234 -1\n");
}

TEST(IsStorable, RefusesRecordsThatWouldNotReadBack) {
  struct storable_case {
    const char* what;
    data::charge_record record;
    bool storable;
  };
  const std::array cases{
      storable_case{"plain", {"Taxi", 200, 20}, true},
      storable_case{"word with a blank", {"Ta xi", 200, 20}, false},
      storable_case{"word with a line break", {"Taxi\n", 200, 20}, false},
      storable_case{"empty word", {"", 200, 20}, false},
      storable_case{"longest word", {std::string(data::max_item_length, 'x'), 1, 1}, true},
      storable_case{"word too long", {std::string(data::max_item_length + 1, 'x'), 1, 1}, false},
      storable_case{"infinite real", {"Taxi", std::numeric_limits<double>::infinity(), 20}, false},
      storable_case{"not a number", {"Taxi", 200, std::numeric_limits<double>::quiet_NaN()}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(data::is_storable(c.record), c.storable) << c.what;
  EXPECT_FALSE(data::is_storable(data::payroll_record{' ', 1, 1, 1}));
  EXPECT_TRUE(data::is_storable(data::payroll_record{'M', 1, 1, 1}));
}

// Two sample records of each type, with a value that needs more than six
// digits to be stored, and is read back as it was written.
template <typename R>
struct sample;

template <>
struct sample<data::guest_record> {
  static constexpr std::string_view file = data::information_file;
  static std::vector<data::guest_record> written() {
    return {anna, {402, "Ole", "Lund", "Bergen", "+47-22", 'T', 150.1234, 12}};
  }
  static std::vector<data::guest_record> read() { return written(); }
};

template <>
struct sample<data::party_record> {
  static constexpr std::string_view file = data::party_file;
  static std::vector<data::party_record> written() {
    return {{2.5, 100, "12/05"}, {1234567.8, 0.35, "31/12"}};
  }
  static std::vector<data::party_record> read() { return written(); }
};

template <>
struct sample<data::payroll_record> {
  static constexpr std::string_view file = data::accounting_file;
  static std::vector<data::payroll_record> written() {
    return {{'C', 40, 54, 216}, {'S', 12.5, -3.2, 1234567.891}};
  }
  static std::vector<data::payroll_record> read() { return written(); }
};

template <>
struct sample<data::charge_record> {
  static constexpr std::string_view file = data::shipping_file;
  static std::vector<data::charge_record> written() { return {{"Taxi", 200, 20}, {"Shipper", 99.99, 9.999}}; }
  static std::vector<data::charge_record> read() { return written(); }
};

template <>
struct sample<data::reservation_record> {
  static constexpr std::string_view file = data::reservations_file;
  static std::vector<data::reservation_record> written() {
    return {{1, 101, "Anna", "Berg", "Oslo", "555", 'S', 150, "2027-01-20", 3},
            {2, 402, "Ole", "Lund", "Bergen", "+47-22", 'T', 150.1234, "2027-12-31", 14}};
  }
  static std::vector<data::reservation_record> read() { return written(); }
};

template <typename R>
class record_round_trip : public records_in_files {};

using record_types = ::testing::Types<data::guest_record, data::party_record, data::payroll_record,
                                      data::charge_record, data::reservation_record>;
TYPED_TEST_SUITE(record_round_trip, record_types);

template <typename R>
std::vector<R> read_all(std::string_view name) {
  std::ifstream in;
  std::vector<R> records;
  const auto pass = data::read_pass<R>(in, name, [&](const R& r) { records.push_back(r); });
  EXPECT_EQ(pass.ended, data::outcome::done);
  return records;
}

template <typename R>
void expect_same(const std::vector<R>& actual, const std::vector<R>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < actual.size(); ++i) {
    EXPECT_TRUE(data::fields(actual[i]) == data::fields(expected[i]))
        << "record " << i << ": " << data::format_record(actual[i]);
  }
}

TYPED_TEST(record_round_trip, AppendThenReadPassGivesTheStoredForm) {
  using R = TypeParam;
  std::ofstream out;
  for (const auto& r : sample<R>::written()) {
    ASSERT_EQ(data::append_record(out, sample<R>::file, r), data::outcome::done);
  }
  expect_same(read_all<R>(sample<R>::file), sample<R>::read());
}

TYPED_TEST(record_round_trip, GermanLocaleChangesNothingInTheFile) {
  using R = TypeParam;
  std::string expected;
  for (const auto& r : sample<R>::written()) expected += data::format_record(r);
  const global_locale locale(german);
  if (!locale.set()) GTEST_SKIP() << german << " is not installed";
  std::ofstream out;  // built under the German locale, as a stream of a later hotel would be
  for (const auto& r : sample<R>::written()) {
    ASSERT_EQ(data::append_record(out, sample<R>::file, r), data::outcome::done);
  }
  EXPECT_EQ(support::read_file(std::string(sample<R>::file)), expected);
  expect_same(read_all<R>(sample<R>::file), sample<R>::read());
}

}  // namespace
