#pragma once

#include <optional>
#include <ostream>
#include <string>

// The day close: one journalled change that closes the period since the last
// close, with its number, the lines and receipts it covers and the period's
// takings, which no later change alters: a correction made after a close
// belongs to the next one.

namespace report {

/// Closes the period since the last close, with the clerk's words if given.
/// Returns the exit status: 0 when the close is made (also over a period of
/// no lines, which it says), 1 when it is refused (a line of the period that
/// does not read) or the files could not be read or written.
int close_period(const std::optional<std::string>& reason, std::ostream& out, std::ostream& err);

}  // namespace report
