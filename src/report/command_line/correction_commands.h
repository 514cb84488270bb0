#pragma once

#include <ostream>
#include <string>

#include "report/command_line/command_list.h"

// The corrections on the command line: cancel room, cancel salon, refund,
// reverse charge and correct payroll, each a row of the command list. Each
// checks its words and --reason after the parse, so that --help needs
// neither, and then makes its change.

namespace report {

int cancel_room_command(const command_input& in, std::ostream& out, std::ostream& err);
int cancel_salon_command(const command_input& in, std::ostream& out, std::ostream& err);
int refund_command(const command_input& in, std::ostream& out, std::ostream& err);
int reverse_charge_command(const command_input& in, std::ostream& out, std::ostream& err);
int correct_payroll_command(const command_input& in, std::ostream& out, std::ostream& err);

/// `hotel close [--reason TEXT]`: the reason, when given, as a correction's.
int close_command(const command_input& in, std::ostream& out, std::ostream& err);
/// The close's --help below its synopsis.
[[nodiscard]] std::string close_details(const command& c);

/// A correction's --help below its synopsis: what it does and its statuses.
[[nodiscard]] std::string correction_details(const command& c);

/// `hotel reseal --reason TEXT`, and its --help below its synopsis.
int reseal_command(const command_input& in, std::ostream& out, std::ostream& err);
[[nodiscard]] std::string reseal_details(const command& c);

}  // namespace report
