#pragma once

#include <ostream>

/// `hotel check`: writes to `out` each damaged line of every data file in
/// the current folder, one per line ("information.txt line 3: a field is
/// missing"), or that all are whole; a file that cannot be read is said on
/// `err`. Returns the exit status: 0 when every file is whole (a missing
/// file is), 1 when a line is damaged or a file cannot be read.
[[nodiscard]] int run_check(std::ostream& out, std::ostream& err);
