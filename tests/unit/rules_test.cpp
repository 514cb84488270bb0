#include "data/rules/rules.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "data/records/record_io.h"

namespace {

struct bill_case {
  double sub_total;
  double discount, tax, service_tax, total;
};

// Each tier from both sides of its bounds; the amounts are compared as
// shown to six digits where the product is not an exact double.
TEST(Rules, BillTiersAtAndJustPastEachBound) {
  const double next_above_500 = std::nextafter(500.0, 1000.0);
  const double next_above_1000 = std::nextafter(1000.0, 2000.0);
  const double next_above_5000 = std::nextafter(5000.0, 6000.0);
  const std::array cases{
      bill_case{-100, -10, -15, -5, -100 * 1.0999999999999999},  // 0 or less takes the second tier
      bill_case{0, 0, 0, 0, 0},
      bill_case{0.01, 0, 0.01 * 0.15, 0.01 * 0.05, 0.01 * 1.2},
      bill_case{500, 0, 75, 25, 600},
      bill_case{next_above_500, next_above_500 * 0.1, next_above_500 * 0.15, next_above_500 * 0.05,
                next_above_500 * 1.0999999999999999},
      bill_case{1000, 100, 150, 50, 1000 * 1.0999999999999999},
      bill_case{next_above_1000, next_above_1000 * 0.15, next_above_1000 * 0.15, next_above_1000 * 0.05,
                next_above_1000 * 1.05},
      bill_case{5000, 750, 750, 250, 5000 * 1.05},
      bill_case{next_above_5000, next_above_5000 * 0.2, next_above_5000 * 0.15, next_above_5000 * 0.05,
                next_above_5000},
      bill_case{6000, 1200, 900, 300, 6000},
  };
  for (const auto& c : cases) {
    const data::rules::bill_amounts a = data::rules::bill_of(c.sub_total);
    EXPECT_EQ(a.sub_total, c.sub_total);
    EXPECT_EQ(a.discount, c.discount) << c.sub_total;
    EXPECT_EQ(a.tax, c.tax) << c.sub_total;
    EXPECT_EQ(a.service_tax, c.service_tax) << c.sub_total;
    EXPECT_EQ(a.total, c.total) << c.sub_total;
  }
  // 1.0999999999999999, not 1.1: 750.125 totals just below 825.1375.
  EXPECT_EQ(data::format_shown_real(data::rules::bill_of(750.125).total), "825.137");
  EXPECT_EQ(data::format_shown_real(data::rules::bill_of(1000).total), "1100");
}

TEST(Rules, BillIsFiniteUpToTheLargestAmounts) {
  EXPECT_TRUE(data::rules::bill_finite(std::numeric_limits<double>::max()));
  EXPECT_TRUE(data::rules::bill_finite(-1.6e308));
  EXPECT_FALSE(data::rules::bill_finite(-1.7e308));  // its total is 1.0999999999999999 times it
  EXPECT_FALSE(data::rules::bill_finite(std::numeric_limits<double>::infinity()));
  EXPECT_EQ(data::rules::stay_charge(3333.33, 3), 3 * 3333.33);
}

TEST(Rules, SalonPayrollAndFees) {
  EXPECT_EQ(data::format_shown_real(data::rules::salon_total(4, 50)), "210");
  EXPECT_EQ(data::format_shown_real(data::rules::salon_total(3, 100)), "315");
  EXPECT_EQ(data::format_shown_real(data::rules::salon_total(2, 0.5)), "1.05");

  EXPECT_EQ(data::rules::hourly_rate('S'), 8);
  EXPECT_EQ(data::rules::hourly_rate('C'), 6.75);
  EXPECT_EQ(data::rules::hourly_rate('M'), 10);
  EXPECT_FALSE(data::rules::hourly_rate('s'));  // the stored letter is upper case
  const data::rules::pay security = data::rules::pay_of(7.5, 6.75);
  EXPECT_EQ(security.deduction, 10.125);
  EXPECT_EQ(security.pay_roll, 40.5);
  const data::rules::pay secretary = data::rules::pay_of(10, 8);
  EXPECT_EQ(secretary.deduction, 16);
  EXPECT_EQ(secretary.pay_roll, 64);

  EXPECT_EQ(data::rules::fee_factor("Taxi"), 0.1);
  EXPECT_EQ(data::rules::fee_factor("Shipper"), 1.1);
  EXPECT_FALSE(data::rules::fee_factor("Bus"));
  EXPECT_EQ(data::format_real(data::rules::fee_of(100, 1.1)), "110");
  EXPECT_EQ(data::format_real(data::rules::fee_of(7, 0.1)), "0.7");
}

struct rounding_case {
  double value;
  const char* cents;
};

TEST(Rounding, HalfACentAwayFromZeroOnTheDecimalValue) {
  const std::array cases{
      rounding_case{50.045, "50.05"},  // the double lies below 50.045; its decimal does not
      rounding_case{50.0449, "50.04"},
      rounding_case{50.0451, "50.05"},
      rounding_case{-50.045, "-50.05"},
      rounding_case{-50.0449, "-50.04"},
      rounding_case{0.005, "0.01"},
      rounding_case{0.0049, "0.00"},
      rounding_case{-0.005, "-0.01"},
      rounding_case{-0.0049, "0.00"},  // no negative zero
      rounding_case{-0.0, "0.00"},
      rounding_case{0, "0.00"},
      rounding_case{1e9, "1000000000.00"},
      rounding_case{1e9 + 0.005, "1000000000.01"},
      rounding_case{999999999.995, "1000000000.00"},
      rounding_case{19.995, "20.00"},
      rounding_case{4139.982, "4139.98"},
      rounding_case{3104.9865, "3104.99"},
      rounding_case{750.125 * 1.0999999999999999, "825.14"},
      rounding_case{0.995, "1.00"},   // the carry reaches the whole part
      rounding_case{9.995, "10.00"},  // and lengthens it
      rounding_case{-9.995, "-10.00"},
      rounding_case{1234567.125, "1234567.13"},  // stored with 15 digits
      rounding_case{123456789012345.0, "123456789012345.00"},
      // Stored with an exponent: 1e-05, 2.5e+06, 1e+15.
      rounding_case{1e-5, "0.00"},
      rounding_case{-1e-5, "0.00"},
      rounding_case{0.000125, "0.00"},
      rounding_case{2.5e6, "2500000.00"},
      rounding_case{1e15, "1000000000000000.00"},
  };
  for (const auto& c : cases) EXPECT_EQ(data::cents_text(c.value), c.cents) << c.value;
  EXPECT_EQ(data::to_cent(50.045), 50.05);
  // to_cent is the number cents_text writes, on both sides of 10^15 cents,
  // past which a number of cents is no longer an exact double.
  for (const double v : {-50.045, 0.005, 1234567.125, 9999999999999.99, 9999999999999.994, 10000000000000.0,
                         10000000000000.01, 123456789012345.0, 2.5e6, 1e15, 1e-5}) {
    double written = 0;
    ASSERT_TRUE(data::parse_field(data::cents_text(v), written)) << v;
    EXPECT_EQ(data::to_cent(v), written) << v;
  }
  EXPECT_FALSE(std::signbit(data::to_cent(-0.001)));
}

TEST(Rounding, ReceiptRoundingMakesTheLinesAddUp) {
  // Rooms 401 and 402 at 3333.33 for 3 days and 499 at 99.99 for 7.
  const double sub_total = data::rules::stay_charge(3333.33, 3) + data::rules::stay_charge(3333.33, 3) +
                           data::rules::stay_charge(99.99, 7);
  const data::rules::bill_amounts a = data::rules::bill_of(sub_total);
  EXPECT_EQ(data::cents_text(a.total), "20699.91");
  EXPECT_EQ(data::cents_text(a.discount), "4139.98");
  EXPECT_EQ(data::cents_text(a.tax), "3104.99");
  EXPECT_EQ(data::cents_text(a.service_tax), "1035.00");
  EXPECT_EQ(data::cents_text(data::rules::rounding_of(a)), "-0.01");
  // Where the rounded lines add up, there is nothing to make up.
  EXPECT_EQ(data::rules::rounding_of(data::rules::bill_of(1000)), 0);
  EXPECT_FALSE(std::signbit(data::rules::rounding_of(data::rules::bill_of(100))));
  // 750.13 - 75.01 + 112.52 + 37.51 is 825.15; the total is 825.14.
  EXPECT_EQ(data::cents_text(data::rules::rounding_of(data::rules::bill_of(750.125))), "-0.01");
}

struct shown_case {
  double value;
  const char* shown;
};

TEST(ScreenMoney, SixDigitsWhereTheyShowEveryCentElseToTheCent) {
  const std::array cases{
      // The six-digit form shows every cent: unchanged.
      shown_case{825.1374999999999, "825.137"},
      shown_case{75.0125, "75.0125"},
      shown_case{112.51875, "112.519"},
      shown_case{37.50625, "37.5063"},
      shown_case{450, "450"},
      shown_case{67.5, "67.5"},
      shown_case{-110, "-110"},
      shown_case{0.001, "0.001"},
      shown_case{999999, "999999"},
      shown_case{9999.99, "9999.99"},
      // It would drop a cent or turn to an exponent.
      shown_case{19999.98, "19999.98"},
      shown_case{20699.91, "20699.91"},
      shown_case{300000.9, "300000.9"},
      shown_case{1234567.5, "1234567.5"},
      shown_case{1000000, "1000000"},
      shown_case{10000.25, "10000.25"},
      shown_case{-20699.91, "-20699.91"},
      // Rounded on its 15 stored digits; from 1e15 on no double holds cents,
      // and the six-digit form stays.
      shown_case{999999999999999.9, "1000000000000000"},
      shown_case{1e15, "1e+15"},
      shown_case{1.7e308, "1.7e+308"},
  };
  for (const auto& c : cases) EXPECT_EQ(data::format_shown_money(c.value), c.shown) << c.shown;
}

}  // namespace
