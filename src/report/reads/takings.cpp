/*
 * Sums journal entries by source in whole cents. Each amount passes through cents_of once, on its
 * way into a sum, and from there on the arithmetic is on integers, so the order of adding does not
 * change a sum. One add sorts an entry into its fields, the other merges two finished sums, and
 * both keep the fees through add_fee.
 */
#include "report/reads/takings.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "data/records/record_io.h"
#include "data/rules/rules.h"

namespace report {

namespace {

constexpr double cents_in_one = 100;

void add_fee(std::vector<std::pair<std::string, cents>>& fees, const std::string& branch, cents fee) {
  auto found = std::find_if(fees.begin(), fees.end(), [&branch](const auto& f) { return f.first == branch; });
  // insert may move the vector's elements, so `found` is taken anew from its result.
  if (found == fees.end()) found = fees.insert(fees.end(), {branch, 0});
  found->second += fee;
}

}  // namespace

cents cents_of(double amount) {
  const double rounded = data::to_cent(amount);
  // Amounts are kept below amount_limit, whose cents a 64-bit count holds
  // many times over; a figure past it is not one the books can hold.
  if (!data::rules::amount_kept(rounded)) return rounded < 0 ? -cents_limit : cents_limit;
  // The product can fall just short of a whole number: 0.29 * 100 is 28.999999999999996, which a
  // plain cast would cut to 28.
  return std::llround(rounded * cents_in_one);
}

double amount_of(cents c) { return static_cast<double>(c) / cents_in_one; }

// Both ends are left out, so the +-cents_limit that cents_of gives for an amount too large fails
// this test.
bool cents_kept(cents c) { return -cents_limit < c && c < cents_limit; }

void takings::add(const data::entry_body& body) {
  const auto add_bill = [this](const data::rules::bill_amounts& a) {
    sub_total += cents_of(a.sub_total);
    discount += cents_of(a.discount);
    tax += cents_of(a.tax);
    service_tax += cents_of(a.service_tax);
    rounding += cents_of(data::rules::rounding_of(a));
  };
  if (const auto* c = std::get_if<data::checkout_entry>(&body)) {
    ++checkouts;
    rooms += cents_of(c->bill.total);
    add_bill(c->bill);
  } else if (const auto* r = std::get_if<data::refund_entry>(&body)) {
    ++credit_notes;
    // Added, not subtracted: the credit note's total carries its own minus sign, as does the fee
    // of a reversal below.
    refunds += cents_of(r->bill.total);
    add_bill(r->bill);
  } else if (const auto* s = std::get_if<data::salon_entry>(&body)) {
    salon += cents_of(data::rules::salon_total(s->party.duration, s->party.price_per_hour));
  } else if (const auto* x = std::get_if<data::cancel_salon_entry>(&body)) {
    // The same formula as for the booking, so cancelling a party with the same hours and price
    // takes off exactly the cents it added.
    salon -= cents_of(data::rules::salon_total(x->party.duration, x->party.price_per_hour));
  } else if (const auto* h = std::get_if<data::charge_entry>(&body)) {
    add_fee(fees, h->charge.branch, cents_of(h->charge.fee));
  } else if (const auto* v = std::get_if<data::reverse_entry>(&body)) {
    add_fee(fees, v->reversal.branch, cents_of(v->reversal.fee));
  }
}

void takings::add(const takings& other) {
  rooms += other.rooms;
  salon += other.salon;
  refunds += other.refunds;
  no_shows += other.no_shows;
  sub_total += other.sub_total;
  discount += other.discount;
  tax += other.tax;
  service_tax += other.service_tax;
  rounding += other.rounding;
  checkouts += other.checkouts;
  credit_notes += other.credit_notes;
  // Fees {A 500, B 300} merged with {B 200, C 100} become {A 500, B 500, C 100}: branches new to
  // this sum go to the end.
  for (const auto& [branch, fee] : other.fees) add_fee(fees, branch, fee);
}

cents takings::branch_fees() const {
  cents sum = 0;
  for (const auto& f : fees) sum += f.second;
  return sum;
}

cents takings::total() const { return rooms + refunds + salon + no_shows + branch_fees(); }

}  // namespace report
