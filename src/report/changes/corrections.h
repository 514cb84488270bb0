#pragma once

#include <cstdint>
#include <ostream>
#include <string>

// The corrections of the books, each a command of the program and one
// journalled change under the exclusive folder lock: a mistake is undone by a
// change of its own, never by an edit of a data file. Each takes the clerk's
// reason, stored in its journal line, and returns the exit status: 0 when the
// change is made, 1 when it is refused (the line on `err` says why; nothing
// was changed) or the files could not be read or written.

namespace report {

/// Removes the booking of `room`, never paid, from information.txt: its first
/// record, the one a bill would charge.
int cancel_room(std::int32_t room, const std::string& reason, std::ostream& out, std::ostream& err);

/// Removes the salon booking of the evening `date` names, compared as the
/// salon compares dates, from party.txt.
int cancel_salon(const std::string& date, const std::string& reason, std::ostream& out, std::ostream& err);

/// A credit note for receipt `receipt`: the next receipt number, its rooms
/// and every amount negated. Refused for a receipt not taken, a void one, a
/// credit note, or one refunded already.
int refund(std::int32_t receipt, const std::string& reason, std::ostream& out, std::ostream& err);

/// Undoes branch charge `charge` (counted from 1 as the income report counts
/// them) by a line with its amount and fee negated. Refused for a charge not
/// there, or one reversed already.
int reverse_charge(std::int32_t charge, const std::string& reason, std::ostream& out, std::ostream& err);

/// Adds `hours` (negative to take hours back) to the payroll totals of job
/// `job`, its figures by the Accounting screen's rule. Refused when the job's
/// hours would go below 0.
int correct_payroll(char job, double hours, const std::string& reason, std::ostream& out, std::ostream& err);

}  // namespace report
