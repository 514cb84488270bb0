#pragma once

#include <ostream>
#include <string>
#include <string_view>

// What `hotel --help` writes, and the line of a bad command line.

namespace report {

/// The usage: the program's options, each command with what it does, and
/// the forms of the reports.
[[nodiscard]] std::string usage();

/// A bad command line: what is wrong, and where the usage is, on `err`.
/// Returns the exit status of a bad command line.
int usage_error(std::ostream& err, std::string_view what);

}  // namespace report
