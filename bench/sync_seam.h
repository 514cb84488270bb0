#pragma once

// The benchmark's own hold on every fsync and fdatasync the process makes:
// the linker hands each call, the data layer's and the benchmarks' own, to
// sync_seam.cpp (--wrap, bench/CMakeLists.txt), which counts it and passes it
// on to the system, or, while a syncs_skipped lives, returns at once as if it
// had reached the disk. The program itself is linked without it.

#include <cstdint>

namespace bench {

/// How many fsync and fdatasync calls the process has made so far, passed on
/// or skipped alike.
[[nodiscard]] std::int64_t syncs_counted();

/// While it lives, every sync returns success without reaching the disk.
class syncs_skipped {
 public:
  syncs_skipped();
  ~syncs_skipped();
  syncs_skipped(const syncs_skipped&) = delete;
  syncs_skipped& operator=(const syncs_skipped&) = delete;
};

}  // namespace bench
