#include "data/books/folder_lock.h"

#include <chrono>
#include <thread>

#include "data/books/invariant.h"

namespace data {

namespace {

// A lock is normally held for a few milliseconds: short polls take it soon
// after it is free, and the clerk hears of the wait only past the long wait.
constexpr auto poll_interval = std::chrono::milliseconds(2);

std::uint64_t holds_taken = 0;
std::uint64_t hold_now = 0;
/// Whether a folder_lock of this process holds the lock: a second one would
/// change the lock's mode under the first, and release it with its own end.
bool lock_held = false;

}  // namespace

folder_lock::folder_lock(lock_mode mode, const std::function<void()>& on_long_wait,
                         std::chrono::milliseconds long_wait)
    : folder_lock(mode, lock_wait_notice{on_long_wait, {}}, long_wait) {}

folder_lock::folder_lock(lock_mode mode, const lock_wait_notice& notice,
                         std::chrono::milliseconds long_wait) {
  check_invariant(!lock_held, "the folder lock's steps do not nest");
  outcome result = fs::lock_folder(mode, false);
  const auto give_notice = std::chrono::steady_clock::now() + long_wait;
  while (result == outcome::busy && std::chrono::steady_clock::now() < give_notice) {
    std::this_thread::sleep_for(poll_interval);
    result = fs::lock_folder(mode, false);
  }
  if (result == outcome::busy) {
    if (notice.show) notice.show();
    result = fs::lock_folder(mode, true);
    if (notice.end) notice.end();
  }
  held_ = result == outcome::done;
  lock_held = held_;
  exclusive_ = held_ && mode == lock_mode::exclusive;
  if (exclusive_) hold_now = ++holds_taken;
}

folder_lock::~folder_lock() {
  if (exclusive_) hold_now = 0;
  if (!held_) return;
  lock_held = false;
  fs::unlock_folder();
}

std::uint64_t folder_lock::exclusive_hold() noexcept { return hold_now; }

}  // namespace data
