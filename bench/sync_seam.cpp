// The wrapped fsync and fdatasync of the benchmark build (sync_seam.h). The
// __wrap_ and __real_ names are the ones the linker's --wrap option gives.

#include "sync_seam.h"

#include <atomic>

namespace {

std::atomic<std::int64_t> counted{0};
std::atomic<int> skipping{0};

}  // namespace

// NOLINTBEGIN(bugprone-reserved-identifier): the linker's names
extern "C" {
int __real_fsync(int fd);
int __real_fdatasync(int fd);

int __wrap_fsync(int fd) {
  counted.fetch_add(1, std::memory_order_relaxed);
  return skipping.load(std::memory_order_relaxed) > 0 ? 0 : __real_fsync(fd);
}

int __wrap_fdatasync(int fd) {
  counted.fetch_add(1, std::memory_order_relaxed);
  return skipping.load(std::memory_order_relaxed) > 0 ? 0 : __real_fdatasync(fd);
}
}
// NOLINTEND(bugprone-reserved-identifier)

namespace bench {

std::int64_t syncs_counted() { return counted.load(std::memory_order_relaxed); }

syncs_skipped::syncs_skipped() { skipping.fetch_add(1, std::memory_order_relaxed); }

syncs_skipped::~syncs_skipped() { skipping.fetch_sub(1, std::memory_order_relaxed); }

}  // namespace bench
