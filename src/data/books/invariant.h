#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

// A check of what the program's own code guarantees, made in every build (it
// costs a comparison): the commit path's states (journalled_change.h) are
// checked where they change. A check that fails is a fault of the program,
// not of the disk, and no step may go on past it to write the books: it says
// which, on the standard error, and ends the program at once. A disk that
// fails is no such fault; the file code tells it as an outcome.

namespace data {

/// Says that the invariant `what` failed and ends the program.
[[noreturn]] inline void invariant_failed(std::string_view what) noexcept {
  std::fprintf(stderr, "hotel: a fault in the program: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

/// Ends the program, saying `what`, unless `holds`.
inline void check_invariant(bool holds, std::string_view what) noexcept {
  if (!holds) invariant_failed(what);
}

}  // namespace data
