#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "data/records/outcome.h"

// The lock through which the running copies of the program take turns on the
// data files of one folder: exclusive for a step that reads and then writes,
// shared for a step that only reads. It lies on the lock file (files.h), which
// is created when first needed and never removed; the system drops the lock
// when the process ends, however it ends, so a crash leaves nothing behind.

namespace data {

enum class lock_mode { shared, exclusive };

/// How a step tells of a long wait for the folder lock, through the caller's
/// own output (the console's notice row, a command's error stream): `show` is
/// called once, when the wait passes the long wait; `end`, when given, once
/// the lock is made (or could not be had) after a notice was shown, so that
/// the notice is gone as the step goes on.
struct lock_wait_notice {
  std::function<void()> show;
  std::function<void()> end;
};

/// Holds the folder lock for one step, while it lives. Never hold one while
/// the program waits for the keyboard. Steps do not nest: a second lock taken
/// while one is held would change its mode and release it with its own end,
/// so it is a fault of the program, which ends it (invariant.h).
class folder_lock {
 public:
  /// How long a wait for the lock goes on before the clerk hears of it.
  static constexpr std::chrono::milliseconds usual_long_wait{1000};

  /// Takes the lock in `mode`, waiting as long as another copy holds it in a
  /// conflicting mode. Should the wait pass `long_wait`, the notice is shown
  /// and the wait goes on; it ends once the lock is made. While the lock is
  /// held, job-control stops (Ctrl-Z) are held back; they take effect when it
  /// is released.
  explicit folder_lock(lock_mode mode, const lock_wait_notice& notice = {},
                       std::chrono::milliseconds long_wait = usual_long_wait);
  /// As above, with a notice that `on_long_wait` shows and nothing ends.
  folder_lock(lock_mode mode, const std::function<void()>& on_long_wait,
              std::chrono::milliseconds long_wait = usual_long_wait);
  /// Releases the lock, if held.
  ~folder_lock();
  folder_lock(const folder_lock&) = delete;
  folder_lock& operator=(const folder_lock&) = delete;

  /// False when the lock file could not be opened or locked: a step that
  /// writes must then not write, and says so as for a failed write.
  [[nodiscard]] bool held() const noexcept { return held_; }

  /// The number of the exclusive hold this process is in, each hold's own;
  /// 0 while it holds none. What a step looked at under one hold stands as
  /// it saw it until that hold ends, for no other copy writes meanwhile.
  [[nodiscard]] static std::uint64_t exclusive_hold() noexcept;

 private:
  bool held_ = false;
  bool exclusive_ = false;
};

namespace fs {

/// The platform's part of folder_lock, one file per platform
/// (folder_lock_posix.cpp, folder_lock_windows.cpp). Takes the lock on the
/// lock file of the working folder in `mode`: with `wait` false at once or
/// `busy`, with `wait` true however long it takes. Taken is `done`; a lock
/// that could not be taken at all is `lock_failed`. The lock file is created
/// when first needed; whether it stays open between steps is the platform's
/// choice (POSIX keeps it open until the process ends, Windows closes it at
/// each release). Where the platform has job control, its stops are held
/// back while the lock is held.
[[nodiscard]] outcome lock_folder(lock_mode mode, bool wait);

/// Releases the lock that lock_folder took, then lets held-back stops act.
void unlock_folder();

}  // namespace fs

}  // namespace data
