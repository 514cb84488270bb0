// A stored real at the top of the doubles: every finite value is written in a
// form that reads back, as itself, and the record that holds it reads whole.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "data/records/number_text.h"
#include "data/records/record_io.h"
#include "data/records/records.h"

namespace {

/// The double just above the largest one whose fifteen-digit form rounds down
/// (1.79769313486231e+308): from it on that form is past the largest double.
double first_past_fifteen_digits() {
  double below = 0;
  EXPECT_TRUE(data::read_real("1.797693134862315e308", below));
  return std::nextafter(below, HUGE_VAL);
}

TEST(StoredReal, EveryFiniteValueAtTheTopReadsBackAsItself) {
  constexpr double largest = std::numeric_limits<double>::max();
  const double past = first_past_fifteen_digits();
  const double at_bound = std::nextafter(past, 0.0);
  struct top_case {
    const char* name;
    double value;
    std::string text;
  };
  const top_case cases[] = {
      // The last value whose fifteen-digit form reads back keeps it.
      {"AtTheBound", at_bound, "1.79769313486231e+308"},
      {"JustPastTheBound", past, "1.7976931348623151e+308"},
      {"Largest", largest, "1.7976931348623157e+308"},
      {"LargestNegative", -largest, "-1.7976931348623157e+308"},
      // The forms below the top are as they were.
      {"SixDigits", 1.7e308, "1.7e+308"},
      {"FifteenDigits", 1.23456789012345e308, "1.23456789012345e+308"},
  };
  for (const top_case& c : cases) {
    const std::string text = data::format_real(c.value);
    EXPECT_EQ(text, c.text) << c.name;
    double back = 0;
    ASSERT_TRUE(data::read_real(text, back)) << c.name << ": " << text;
    EXPECT_TRUE(std::isfinite(back)) << c.name;
    // Read and written again, the form keeps its bytes.
    EXPECT_EQ(data::format_real(back), text) << c.name;
  }
  EXPECT_EQ(data::format_real(largest), [] {
    std::string line;
    data::append_real(line, std::numeric_limits<double>::max());
    return line;
  }()) << "the appended form is the stored one";
}

TEST(StoredReal, ARecordHoldingTheLargestChargeReadsWhole) {
  data::guest_record guest{101, "Anna", "Berg", "Oslo", "555", 'S', std::numeric_limits<double>::max(), 1};
  const std::string line = data::format_record(guest);
  EXPECT_EQ(line, "101 Anna Berg Oslo 555 S 1.7976931348623157e+308 1\n");
  data::guest_record back;
  ASSERT_TRUE(data::parse_line(line, back).whole()) << line;
  EXPECT_EQ(back.charge_per_day, guest.charge_per_day);

  data::payroll_record payroll{'S', 1e307, 1.6e307, std::numeric_limits<double>::max()};
  const std::string payroll_line = data::format_record(payroll);
  data::payroll_record payroll_back;
  ASSERT_TRUE(data::parse_line(payroll_line, payroll_back).whole()) << payroll_line;
  EXPECT_EQ(payroll_back.pay_roll, payroll.pay_roll);
}

}  // namespace
