#pragma once

#include <ostream>
#include <string>

namespace report {

/// What `hotel check --help` says it checks, below its usage.
[[nodiscard]] std::string check_details();

/// `hotel check`: writes to `out` every finding in the current folder, one
/// per line ("information.txt line 3: a field is missing", "information.txt
/// line 5: room 204 is booked twice (first on line 2)"), then its notes, which
/// are not findings ("note: ..."), or that all is whole and agrees; a file
/// that cannot be read is said on `err`. Returns the exit status: 0 when
/// nothing was found (a missing file holds no record), 1 otherwise.
[[nodiscard]] int run_check(std::ostream& out, std::ostream& err);

}  // namespace report
