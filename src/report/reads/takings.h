#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "data/books/journal.h"

// What some lines of the journal took, by source, in whole cents: each
// amount as its receipt, booking or charge printed it, rounded to the cent,
// and then summed, so that a sum of any number of lines has every cent and
// the sums of two periods add up to the sum of both. The close, the period
// report and the closes' reports all sum through this one accumulator.

namespace report {

/// An amount of money in whole cents.
using cents = std::int64_t;

/// The cents of data::rules::amount_limit: an amount of as many or more has
/// cents a stored real does not keep.
inline constexpr cents cents_limit = 1'000'000'000'000'000;

/// `amount` rounded to the cent as the reports print it, in cents; one of
/// cents_limit or more in size (or not a number) as +-cents_limit.
[[nodiscard]] cents cents_of(double amount);

/// Whole cents as an amount of money.
[[nodiscard]] double amount_of(cents c);

/// True when `c` is an amount whose every cent a stored real keeps.
[[nodiscard]] bool cents_kept(cents c);

struct takings {
  cents rooms = 0;    ///< the checkouts' totals
  cents salon = 0;    ///< the salon bookings' totals less the cancelled ones'
  cents refunds = 0;  ///< the credit notes' totals, negative
  cents no_shows = 0;
  /// The rooms' lines, checkouts and credit notes together: sub total -
  /// discount + tax + service tax + rounding is rooms + refunds.
  cents sub_total = 0, discount = 0, tax = 0, service_tax = 0, rounding = 0;
  std::int64_t checkouts = 0;     ///< checkouts, void ones left out
  std::int64_t credit_notes = 0;  ///< credit notes
  /// The hotel's fees by branch, less the reversed ones, each branch once in
  /// the order it first appears.
  std::vector<std::pair<std::string, cents>> fees;

  /// Adds what `body` takes or pays back: a checkout (never one whose
  /// receipt is void), a credit note, a salon booking or its cancel, a
  /// branch charge or its reversal. Any other kind takes nothing.
  void add(const data::entry_body& body);
  /// Adds the sums of another period.
  void add(const takings& other);

  [[nodiscard]] cents branch_fees() const;
  /// rooms + refunds + salon + no-shows + branch fees.
  [[nodiscard]] cents total() const;
};

}  // namespace report
