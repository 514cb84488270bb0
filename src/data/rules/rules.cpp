/*
 * Computes bills, salon totals, pay and fees from the header's tables and factors. The functions
 * share no state, and only rounding_of rounds, so the others return unrounded doubles. The
 * optional rates that the two lookups find are what pay_of and fee_of take.
 */
#include "data/rules/rules.h"

#include <algorithm>
#include <cmath>

#include "data/records/record_io.h"

namespace data::rules {

double stay_charge(double charge_per_day, std::int32_t days) { return days * charge_per_day; }

bill_amounts bill_of(double sub_total) {
  // The first match wins, so the order of the tiers matters: the later ones reach down to the
  // lowest double. 600 is past the first tier's 500 and takes the second, with a discount of 60.
  const auto* found = std::find_if(tiers.begin(), tiers.end(), [sub_total](const tier& t) {
    return t.above < sub_total && sub_total <= t.up_to;
  });
  // Only a sub total that is not a number passes every tier.
  const tier& t = found != tiers.end() ? *found : tiers.back();
  return {sub_total, sub_total * t.discount, sub_total * tax_rate, sub_total * service_tax_rate,
          sub_total * t.total};
}

bool bill_finite(double sub_total) {
  const bill_amounts a = bill_of(sub_total);
  return std::isfinite(a.sub_total) && std::isfinite(a.discount) && std::isfinite(a.tax) &&
         std::isfinite(a.service_tax) && std::isfinite(a.total);
}

double rounding_of(const bill_amounts& a) {
  const double lines = to_cent(a.sub_total) - to_cent(a.discount) + to_cent(a.tax) + to_cent(a.service_tax);
  // The sum of cents carries the binary noise of each; the difference is cents.
  const double rounding = to_cent(to_cent(a.total) - lines);
  // Negative zero equals 0 too, so this turns it into plain 0, which prints without a minus sign.
  return rounding == 0 ? 0 : rounding;
}

double salon_total(double duration, double price_per_hour) {
  return duration * price_per_hour * salon_factor;
}

std::optional<double> hourly_rate(char job) {
  const auto* found =
      std::find_if(job_rates.begin(), job_rates.end(), [job](const job_rate& r) { return r.job == job; });
  if (found == job_rates.end()) return std::nullopt;
  return found->hourly_rate;
}

pay pay_of(double hours, double rate) {
  const double earned = hours * rate;
  return {earned * deduction_factor, earned * pay_roll_factor};
}

// The match is exact, case included: "taxi" finds no factor.
std::optional<double> fee_factor(std::string_view branch) {
  const auto* found = std::find_if(branch_rates.begin(), branch_rates.end(),
                                   [branch](const branch_rate& r) { return r.branch == branch; });
  if (found == branch_rates.end()) return std::nullopt;
  return found->fee_factor;
}

double fee_of(double amount, double factor) { return amount * factor; }

}  // namespace data::rules
