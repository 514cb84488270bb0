#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

// The hotel's rules: every amount of money the program computes, from the
// bill's tiers to the branches' fees. The screens, the receipts and the
// reports all call these and compute no amount of their own, so that one
// amount has one figure wherever it appears.

namespace data::rules {

/// A discount tier of the bill: for a sub total S above `above` and up to
/// `up_to`, the discount is S * discount and the total S * total.
struct tier {
  double above;
  double up_to;
  double discount;
  double total;
};

// Tried from the top; a sub total of 0 or less takes the second tier.
inline constexpr std::array<tier, 4> tiers{{
    {0, 500, 0, 1.2},
    // Deliberately 1.0999999999999999, the double just below 1.1: 750.125 totals 825.137, not 825.138.
    {std::numeric_limits<double>::lowest(), 1000, 0.1, 1.0999999999999999},
    {std::numeric_limits<double>::lowest(), 5000, 0.15, 1.05},
    {std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max(), 0.2, 1},
}};

inline constexpr double tax_rate = 0.15;
inline constexpr double service_tax_rate = 0.05;

/// The five amounts of a bill. Each is the sub total times its factor; the
/// total is not the sum of the others.
struct bill_amounts {
  double sub_total, discount, tax, service_tax, total;
};

/// Amounts of money are kept below this in size: 13 digits before the point
/// and 2 after are the 15 significant digits that a stored real keeps, so an
/// amount below it is stored, read back and rounded with every cent.
inline constexpr double amount_limit = 1e13;

/// True when `amount` is a number below amount_limit in size, whose cents
/// the files, the receipts and the reports keep exactly.
[[nodiscard]] constexpr bool amount_kept(double amount) {
  return -amount_limit < amount && amount < amount_limit;
}

/// What one room's stay adds to a bill: days x charge per day.
[[nodiscard]] double stay_charge(double charge_per_day, std::int32_t days);

/// The bill of a sub total, by the tier it falls in.
[[nodiscard]] bill_amounts bill_of(double sub_total);

/// True when every amount of the bill of `sub_total` is a finite number.
[[nodiscard]] bool bill_finite(double sub_total);

/// What a receipt prints as "Rounding": the rounded total less the sum of
/// the other rounded amounts (sub total - discount + tax + service tax), so
/// that what it prints adds up; a cent or two, or 0.
[[nodiscard]] double rounding_of(const bill_amounts& a);

inline constexpr double salon_factor = 1.05;

/// The salon's total: duration x price per hour, that times 1.05.
[[nodiscard]] double salon_total(double duration, double price_per_hour);

/// A job type's fixed hourly rate, by its letter.
struct job_rate {
  char job;
  double hourly_rate;
};

inline constexpr std::array<job_rate, 3> job_rates{{{'S', 8}, {'C', 6.75}, {'M', 10}}};

// Deliberately two factors of hours x rate: the pay roll is not that product
// minus the deduction, which may differ from it in the last bit.
inline constexpr double deduction_factor = 0.2;
inline constexpr double pay_roll_factor = 0.8;

/// The hourly rate of a job letter ('S', 'C' or 'M'); none for another.
[[nodiscard]] std::optional<double> hourly_rate(char job);

struct pay {
  double deduction, pay_roll;
};

/// The deduction and pay roll of `hours` worked at `rate` an hour.
[[nodiscard]] pay pay_of(double hours, double rate);

/// The hotel's share of a branch's charges, by the branch's stored word.
struct branch_rate {
  std::string_view branch;
  double fee_factor;
};

inline constexpr std::array<branch_rate, 2> branch_rates{{
    {"Taxi", 0.1},
    // Deliberately 1.1, not 0.1: the hotel's fee on a shipping charge is 110 % of it.
    {"Shipper", 1.1},
}};

/// The fee factor of a branch word; none for another.
[[nodiscard]] std::optional<double> fee_factor(std::string_view branch);

/// The hotel's fee on `amount` charged at `factor`.
[[nodiscard]] double fee_of(double amount, double factor);

}  // namespace data::rules
