#pragma once

/// The five amounts of a bill, each the sub total times its factor.
struct bill_amounts {
  double sub_total, discount, tax, service_tax, total;
};

/// The bill of this sub total by the hotel's tiers and taxes: what the Bill
/// screen shows and charges.
[[nodiscard]] bill_amounts bill_amounts_of(double sub_total);

/// True when every amount of a bill of this sub total (the sub total, its
/// discount, tax, service tax and total) is a finite number. The Bill screen
/// refuses a room that would make one of them infinite, and the Reservation
/// screen a stay whose bill could not be paid.
[[nodiscard]] bool bill_amounts_finite(double sub_total);
