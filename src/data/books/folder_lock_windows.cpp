#include <windows.h>

#include <string>

#include "data/books/folder_lock.h"
#include "data/platform/file_system_windows.h"
#include "data/records/files.h"

namespace data::fs {

namespace {

/// The lock file, opened for each lock and closed when it is released, so
/// that it is always the lock file of the working folder and nothing holds it
/// between two steps. Windows drops the locks of a handle when it is closed,
/// also when the process ends however it ends, and LockFileEx works on a
/// shared network folder as on a local disk (the server keeps the lock).
class lock_file_handle {
 public:
  lock_file_handle() = default;
  ~lock_file_handle() { close(); }
  lock_file_handle(const lock_file_handle&) = delete;
  lock_file_handle& operator=(const lock_file_handle&) = delete;

  /// The handle, opened if need be; INVALID_HANDLE_VALUE when the lock file
  /// can be neither opened nor made.
  HANDLE open() {
    if (handle_ == INVALID_HANDLE_VALUE) {
      const std::wstring name = wide_path(std::string(lock_file));
      constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
      handle_ = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, share_all, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
      // A folder the clerk may only read still allows shared locks.
      if (handle_ == INVALID_HANDLE_VALUE) {
        handle_ = CreateFileW(name.c_str(), GENERIC_READ, share_all, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
      }
    }
    return handle_;
  }

  [[nodiscard]] bool is_open() const { return handle_ != INVALID_HANDLE_VALUE; }
  [[nodiscard]] HANDLE get() const { return handle_; }

  void close() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

lock_file_handle lock_handle;

// The whole range a file can have: the lock does not depend on what the lock
// file holds (nothing). A Windows lock bars others from reading or writing the
// locked bytes, which nobody does with this file.
constexpr DWORD whole_range = MAXDWORD;

}  // namespace

// Windows has no job-control stops, so nothing is held back while the lock is
// held.
outcome lock_folder(lock_mode mode, bool wait) {
  const HANDLE handle = lock_handle.open();
  if (handle == INVALID_HANDLE_VALUE) return outcome::lock_failed;
  DWORD flags = mode == lock_mode::exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0;
  if (!wait) flags |= LOCKFILE_FAIL_IMMEDIATELY;
  OVERLAPPED from_start{};
  if (LockFileEx(handle, flags, 0, whole_range, whole_range, &from_start) != 0) return outcome::done;
  const DWORD error = GetLastError();
  const bool busy = error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING;
  // A busy lock file stays open for the next try.
  if (!busy || wait) lock_handle.close();
  return busy && !wait ? outcome::busy : outcome::lock_failed;
}

// Closing the handle would release the lock too; the unlock says so plainly.
void unlock_folder() {
  if (!lock_handle.is_open()) return;
  OVERLAPPED from_start{};
  static_cast<void>(UnlockFileEx(lock_handle.get(), 0, whole_range, whole_range, &from_start));
  lock_handle.close();
}

}  // namespace data::fs
