#pragma once

namespace screens {

/// True when every amount of a bill of this sub total (the sub total, its
/// discount, tax, service tax and total) is a finite number. The Bill screen
/// refuses a room that would make one of them infinite, and the Reservation
/// screen a stay whose bill could not be paid.
[[nodiscard]] bool bill_amounts_finite(double sub_total);

}  // namespace screens
