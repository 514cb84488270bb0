#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>

#include "data/books/folder_lock.h"
#include "data/records/files.h"

namespace data::fs {

namespace {

// An open file description lock where the system has one: it belongs to the
// open lock file, not to the process, so nothing else the process opens or
// closes can drop it. Elsewhere a classic record lock, the same here since
// the program opens the lock file once and is single-threaded. Both work on
// a network file system that supports POSIX locks (NFSv4, NFSv3 with its
// lock manager).
#ifdef F_OFD_SETLK
constexpr int set_lock = F_OFD_SETLK;
constexpr int set_lock_wait = F_OFD_SETLKW;
#else
constexpr int set_lock = F_SETLK;
constexpr int set_lock_wait = F_SETLKW;
#endif

/// The lock file, opened on the first lock and kept open until the process
/// ends, when the system closes it and drops any lock on it.
class lock_file_descriptor {
 public:
  lock_file_descriptor() = default;
  ~lock_file_descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  lock_file_descriptor(const lock_file_descriptor&) = delete;
  lock_file_descriptor& operator=(const lock_file_descriptor&) = delete;

  /// The descriptor, or -1 when the lock file can be neither opened nor made.
  int get() {
    if (fd_ < 0) {
      const std::string name(lock_file);
      fd_ = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
      // A folder the clerk may only read still allows shared locks.
      if (fd_ < 0) fd_ = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    }
    return fd_;
  }

 private:
  int fd_ = -1;
};

lock_file_descriptor lock_fd;

/// Ctrl-Z, and the stops of a background copy that reads or writes the
/// terminal: held back while the lock is held.
sigset_t stop_signals() {
  sigset_t stops{};
  sigemptyset(&stops);
  sigaddset(&stops, SIGTSTP);
  sigaddset(&stops, SIGTTIN);
  sigaddset(&stops, SIGTTOU);
  return stops;
}

sigset_t mask_before_lock{};

bool set(int fd, int command, short type) {
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = 0;
  range.l_len = 0;  // the whole file
  int result = 0;
  do {
    result = ::fcntl(fd, command, &range);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

}  // namespace

outcome lock_folder(lock_mode mode, bool wait) {
  const int fd = lock_fd.get();
  if (fd < 0) return outcome::lock_failed;
  // The stops are held back before the lock is taken, so that none can fall
  // between taking it and holding them back.
  const sigset_t stops = stop_signals();
  sigprocmask(SIG_BLOCK, &stops, &mask_before_lock);
  const short type = mode == lock_mode::exclusive ? F_WRLCK : F_RDLCK;
  if (set(fd, wait ? set_lock_wait : set_lock, type)) return outcome::done;
  const bool busy = errno == EAGAIN || errno == EACCES;
  sigprocmask(SIG_SETMASK, &mask_before_lock, nullptr);
  return busy && !wait ? outcome::busy : outcome::lock_failed;
}

void unlock_folder() {
  static_cast<void>(set(lock_fd.get(), set_lock, F_UNLCK));
  // A stop that came meanwhile takes effect here.
  sigprocmask(SIG_SETMASK, &mask_before_lock, nullptr);
}

}  // namespace data::fs
