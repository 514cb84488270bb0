#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <utility>
#include <vector>

#include "data/platform/file_system.h"

namespace data::fs {

namespace {

/// Owns one file descriptor.
class unique_fd {
 public:
  explicit unique_fd(int fd) noexcept : fd_(fd) {}
  ~unique_fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  unique_fd(const unique_fd&) = delete;
  unique_fd& operator=(const unique_fd&) = delete;
  [[nodiscard]] int get() const noexcept { return fd_; }
  [[nodiscard]] bool valid() const noexcept { return fd_ >= 0; }
  /// Closes it now: false when the close reports a write that failed.
  [[nodiscard]] bool close() noexcept { return ::close(std::exchange(fd_, -1)) == 0; }

 private:
  int fd_;
};

/// What a look at a file tells: its kind, its links and its size.
struct file_look {
  int error = 0;  // errno when the look failed, 0 when it worked
  unsigned mode = 0;
  std::uint64_t links = 0;
  std::int64_t size = -1;
};

/// Looks at `path` (relative to the folder `dir`, or the open file `dir`
/// itself with AT_EMPTY_PATH in `flags`), asking the system for the file's
/// kind, links and size alone. Never for its times: where the system keeps
/// fine-grained file times, a look at them makes the next write to that file
/// take a time of its own and log its inode anew, which more than doubles
/// the cost of the small writes a change makes right after its looks. A
/// system without this call, or one that keeps it from the program, gets the
/// full look.
file_look look_at(int dir, const char* path, int flags) {
  constexpr unsigned wanted = STATX_TYPE | STATX_NLINK | STATX_SIZE;
  struct statx info {};
  if (::statx(dir, path, flags, wanted, &info) == 0) {
    if ((info.stx_mask & wanted) == wanted) {
      return {0, info.stx_mode, info.stx_nlink, static_cast<std::int64_t>(info.stx_size)};
    }
  } else if (errno != ENOSYS && errno != EPERM) {
    return {errno};
  }
  struct stat full {};
  if (::fstatat(dir, path, &full, flags) != 0) return {errno};
  return {0, full.st_mode, full.st_nlink, full.st_size};
}

file_look look_at(const std::string& path, int flags = 0) { return look_at(AT_FDCWD, path.c_str(), flags); }

file_look look_at_open(std::intptr_t handle) { return look_at(static_cast<int>(handle), "", AT_EMPTY_PATH); }

/// Opens `path` as ::open does, without stamping the file's access time on
/// its reads: where the folder keeps access times, the first read after a
/// write stamps the time and logs the file's inode anew, which costs more
/// than the small read itself. The system allows this only to the file's
/// owner; anyone else gets the plain open.
int open_unstamped(const std::string& path, int flags, mode_t mode = 0) {
  const int fd = ::open(path.c_str(), flags | O_NOATIME, mode);
  if (fd >= 0 || errno != EPERM) return fd;
  return ::open(path.c_str(), flags, mode);
}

bool sync_path(const std::string& path, int flags) {
  const unique_fd fd(::open(path.c_str(), flags | O_CLOEXEC));
  return fd.valid() && ::fsync(fd.get()) == 0;
}

}  // namespace

bool sync_file(const std::string& path) { return sync_path(path, O_RDONLY); }

bool sync_folder_of(const std::string& path) {
  const auto slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  if (sync_path(folder, O_RDONLY | O_DIRECTORY)) return true;
  // A file system that cannot sync directories says EINVAL.
  return errno == EINVAL;
}

bool rename_over(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

// unlink, not remove: a directory of that name is not ours to delete.
bool remove_file(const std::string& path) { return ::unlink(path.c_str()) == 0 || errno == ENOENT; }

namespace {

// The pieces of the copy where the kernel cannot copy between the two files
// itself: large, so a file of a year of the books takes some hundred calls.
constexpr std::size_t copy_piece = std::size_t{1} << 20;

/// The kernel's copy from `in` to `out` from their offsets on. Done: all of it
/// copied; unsupported: nothing or part copied, the rest to be copied by hand.
enum class kernel_copy { done, failed, unsupported };

kernel_copy copy_in_kernel(int in, int out) {
  for (;;) {
    const ssize_t copied = ::copy_file_range(in, nullptr, out, nullptr, copy_piece, 0);
    if (copied > 0) continue;
    if (copied == 0) return kernel_copy::done;
    if (errno == EINTR) continue;
    // Other file systems, no such call, or files it cannot copy between.
    if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP) {
      return kernel_copy::unsupported;
    }
    return kernel_copy::failed;
  }
}

bool write_whole(int fd, const char* bytes, std::size_t count) {
  while (count > 0) {
    const ssize_t wrote = ::write(fd, bytes, count);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    bytes += wrote;
    count -= static_cast<std::size_t>(wrote);
  }
  return true;
}

bool copy_by_hand(int in, int out) {
  std::vector<char> piece(copy_piece);
  for (;;) {
    const ssize_t got = ::read(in, piece.data(), piece.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    if (!write_whole(out, piece.data(), static_cast<std::size_t>(got))) return false;
  }
}

}  // namespace

bool copy_file(const std::string& from, const std::string& to) {
  const unique_fd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
  if (!in.valid()) return false;
  unique_fd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (!out.valid()) return false;
  const kernel_copy kernel = copy_in_kernel(in.get(), out.get());
  const bool copied = kernel == kernel_copy::done ||
                      (kernel == kernel_copy::unsupported && copy_by_hand(in.get(), out.get()));
  return out.close() && copied;
}

bool truncate_file(const std::string& path, std::int64_t size) {
  return ::truncate(path.c_str(), static_cast<off_t>(size)) == 0;
}

std::int64_t regular_file_size(const std::string& path) {
  const file_look look = look_at(path);
  return look.error == 0 && S_ISREG(look.mode) ? look.size : -1;
}

bool may_exist(const std::string& path) { return look_at(path).error != ENOENT; }

namespace {
constexpr std::intptr_t closed_fd = -1;
}  // namespace

// The open file keeps its contents whatever is renamed over its name, so
// both kinds of file are read in place.
reading_file::reading_file(const std::string& path, file_changes /*changes*/)
    : handle_(open_unstamped(path, O_RDONLY | O_CLOEXEC)) {}

reading_file::~reading_file() { close(); }

bool reading_file::is_open() const noexcept { return handle_ != closed_fd; }

std::int64_t reading_file::size() const {
  const file_look look = look_at_open(handle_);
  return look.error == 0 && S_ISREG(look.mode) ? look.size : -1;
}

std::int64_t reading_file::read(char* to, std::size_t count) {
  const std::size_t asked = std::min<std::size_t>(count, std::numeric_limits<ssize_t>::max());
  for (;;) {
    const ssize_t got = ::read(static_cast<int>(handle_), to, asked);
    if (got >= 0 || errno != EINTR) return got;
  }
}

bool reading_file::rewind() { return ::lseek(static_cast<int>(handle_), 0, SEEK_SET) == 0; }

void reading_file::close() noexcept {
  if (handle_ == closed_fd) return;
  ::close(static_cast<int>(handle_));
  handle_ = closed_fd;
}

bool make_folder(const std::string& path) { return ::mkdir(path.c_str(), 0777) == 0; }

bool remove_folder(const std::string& path) { return ::rmdir(path.c_str()) == 0 || errno == ENOENT; }

bool is_folder(const std::string& path) {
  const file_look look = look_at(path);
  return look.error == 0 && S_ISDIR(look.mode);
}

// rename would put a folder in the place of an empty folder of that name, so
// a name that is taken is refused first. The names are the program's own
// (time-stamped), so no other program races for them.
bool rename_folder(const std::string& from, const std::string& to) {
  if (look_at(to, AT_SYMLINK_NOFOLLOW).error != ENOENT) return false;
  return std::rename(from.c_str(), to.c_str()) == 0;
}

namespace {

/// Opens `path` for reading and writing, creating it when it is missing, and
/// tells whether it made it: an open of the file that is there, else the
/// creation of a new one, else (another program made it in between) the open
/// once more.
int open_or_create(const std::string& path, bool& created) {
  created = false;
  const int fd = open_unstamped(path, O_RDWR | O_CLOEXEC);
  if (fd >= 0 || errno != ENOENT) return fd;
  const int made = open_unstamped(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (made >= 0 || errno != EEXIST) {
    created = made >= 0;
    return made;
  }
  return open_unstamped(path, O_RDWR | O_CLOEXEC);
}

}  // namespace

in_place_file::in_place_file(const std::string& path) : handle_(open_or_create(path, created_)) {}

in_place_file::~in_place_file() {
  if (handle_ != closed_fd) ::close(static_cast<int>(handle_));
}

bool in_place_file::is_open() const noexcept { return handle_ != closed_fd; }

std::int64_t in_place_file::named_size() const {
  const file_look look = look_at_open(handle_);
  return look.error == 0 && look.links > 0 ? look.size : -1;
}

std::int64_t in_place_file::read_at(std::int64_t offset, char* to, std::size_t count) {
  const std::size_t asked = std::min<std::size_t>(count, std::numeric_limits<ssize_t>::max());
  for (;;) {
    const ssize_t got = ::pread(static_cast<int>(handle_), to, asked, static_cast<off_t>(offset));
    if (got >= 0 || errno != EINTR) return got;
  }
}

bool in_place_file::write_at(std::int64_t offset, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t wrote =
        ::pwrite(static_cast<int>(handle_), bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
    offset += wrote;
  }
  return true;
}

std::int64_t in_place_file::size() const {
  const file_look look = look_at_open(handle_);
  return look.error == 0 ? look.size : -1;
}

bool in_place_file::cut_to(std::int64_t size) {
  return ::ftruncate(static_cast<int>(handle_), static_cast<off_t>(size)) == 0;
}

bool in_place_file::sync() { return ::fdatasync(static_cast<int>(handle_)) == 0; }

}  // namespace data::fs
