// Fault injection for the reliability tests, loaded into the program with
// LD_PRELOAD. It sees every call that touches the program's data files and
// counts it, ends the process at one of them, or makes one of them fail.
//
// Counted calls, all on information.txt, rooms.txt, accounting.txt,
// shipping.txt, party.txt, journal.txt or journal.pending (matched by the
// last part of the path), or on a
// descriptor opened on one of them:
//   open   open, open64, openat, openat64, their fortified __open_2 forms,
//          fopen, fopen64 (the file streams open through fopen, and glibc's
//          fopen calls its own open internally, out of reach of a preload);
//   write  write, writev, pwrite, pwrite64 on such a descriptor;
//   fsync  fsync, fdatasync on such a descriptor;
//   rename rename, renameat, renameat2 when either name is a data file;
//   unlink unlink, unlinkat, remove.
// The working directory "." counts as a data file too: the program opens it
// only to fsync it after a rename or a removal, and that sync is a step of
// making the new name durable, so its open and its fsync are crash points
// and fault points like any other.
// Not counted: reads, stats, close (a close only drops the descriptor from
// the table) and truncate (the program truncates only to undo a failed
// append or to settle an interrupted change, neither of which a clean run does).
//
// Controlled by the environment:
//   HOTEL_FAULT_MODE    count | crash | fail | full (anything else: pass through)
//   HOTEL_FAULT_AT      k, the counted call to act on (1-based)
//   HOTEL_FAULT_ERRNO   overrides the errno of fail mode (a number)
//   HOTEL_FAULT_REPORT  file the shim writes its report to
//   HOTEL_FAULT_LOG     file to which every counted call adds "k kind name"
// count: at exit, the report holds the number of counted calls.
// crash: the k-th counted call is not made; the report names it, and the
//        process ends with _exit(77), as abruptly as a kill.
// fail:  the k-th counted call alone fails: ENOSPC for write and fsync, EIO
//        for rename and unlink, EACCES for open; the report names it.
// full:  the disk fills up at the k-th counted write: that write stores the
//        first half of its bytes and says so, every later write on a data
//        file fails with ENOSPC. Only writes are counted in this mode.
// The report of crash, fail and full mode is one line: "k kind name".

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

enum class kind { open, write, fsync, rename, unlink };

const char* kind_name(kind k) {
  switch (k) {
    case kind::open:
      return "open";
    case kind::write:
      return "write";
    case kind::fsync:
      return "fsync";
    case kind::rename:
      return "rename";
    case kind::unlink:
      return "unlink";
  }
  return "?";
}

enum class mode { pass, count, crash, fail, full };

constexpr int crash_status = 77;

// ---- the real functions -----------------------------------------------------

template <typename F>
F real(const char* name) {
  // dlsym hands back an object pointer; this is the documented way to turn it
  // into the function it names.
  void* symbol = ::dlsym(RTLD_NEXT, name);
  F function = nullptr;
  static_assert(sizeof function == sizeof symbol);
  std::memcpy(&function, &symbol, sizeof function);
  return function;
}

using open_fn = int (*)(const char*, int, ...);
using openat_fn = int (*)(int, const char*, int, ...);
using fopen_fn = FILE* (*)(const char*, const char*);
using write_fn = ssize_t (*)(int, const void*, size_t);
using writev_fn = ssize_t (*)(int, const iovec*, int);
using pwrite_fn = ssize_t (*)(int, const void*, size_t, off_t);
using fsync_fn = int (*)(int);
using rename_fn = int (*)(const char*, const char*);
using renameat_fn = int (*)(int, const char*, int, const char*);
using renameat2_fn = int (*)(int, const char*, int, const char*, unsigned);
using unlink_fn = int (*)(const char*);
using unlinkat_fn = int (*)(int, const char*, int);
using close_fn = int (*)(int);
using fclose_fn = int (*)(FILE*);

// ---- settings ---------------------------------------------------------------

struct settings {
  mode how = mode::pass;
  long at = 0;
  int error = 0;  // 0: the kind's own errno
  char report[4096] = {};
  char log[4096] = {};
};

settings read_settings() {
  settings s;
  const char* how = std::getenv("HOTEL_FAULT_MODE");
  if (how != nullptr) {
    if (std::strcmp(how, "count") == 0) s.how = mode::count;
    if (std::strcmp(how, "crash") == 0) s.how = mode::crash;
    if (std::strcmp(how, "fail") == 0) s.how = mode::fail;
    if (std::strcmp(how, "full") == 0) s.how = mode::full;
  }
  if (const char* at = std::getenv("HOTEL_FAULT_AT")) s.at = std::strtol(at, nullptr, 10);
  if (const char* error = std::getenv("HOTEL_FAULT_ERRNO")) {
    s.error = static_cast<int>(std::strtol(error, nullptr, 10));
  }
  if (const char* report = std::getenv("HOTEL_FAULT_REPORT")) {
    std::strncpy(s.report, report, sizeof s.report - 1);
  }
  if (const char* log = std::getenv("HOTEL_FAULT_LOG")) std::strncpy(s.log, log, sizeof s.log - 1);
  return s;
}

const settings& config() {
  static const settings s = read_settings();
  return s;
}

// ---- which names and descriptors are the program's --------------------------

constexpr const char* data_names[] = {"information.txt", "rooms.txt",   "accounting.txt", "shipping.txt",
                                      "party.txt",       "journal.txt", "journal.pending"};

const char* last_part(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash == nullptr ? path : slash + 1;
}

bool is_data_name(const char* path) {
  if (path == nullptr) return false;
  if (std::strcmp(path, ".") == 0 || std::strcmp(path, "./") == 0) return true;
  const char* base = last_part(path);
  for (const char* name : data_names) {
    if (std::strcmp(base, name) == 0) return true;
  }
  return false;
}

constexpr int table_size = 1024;
constexpr int name_size = 64;
struct tracked_fd {
  bool data = false;
  char name[name_size] = {};
};
tracked_fd fds[table_size];

void track(int fd, const char* path) {
  if (fd < 0 || fd >= table_size) return;
  fds[fd].data = true;
  std::strncpy(fds[fd].name, last_part(path), name_size - 1);
  fds[fd].name[name_size - 1] = '\0';
}

void forget(int fd) {
  if (fd >= 0 && fd < table_size) fds[fd] = tracked_fd{};
}

bool is_data_fd(int fd) { return fd >= 0 && fd < table_size && fds[fd].data; }

const char* fd_name(int fd) { return is_data_fd(fd) ? fds[fd].name : "?"; }

// ---- counting and acting ----------------------------------------------------

long counted = 0;
long writes_counted = 0;
bool disk_full = false;

void write_text(const char* path, int flags, const char* text) {
  if (path[0] == '\0') return;
  static const auto real_open = real<open_fn>("open");
  static const auto real_write = real<write_fn>("write");
  static const auto real_close = real<close_fn>("close");
  const int fd = real_open(path, O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0644);
  if (fd < 0) return;
  const ssize_t written = real_write(fd, text, std::strlen(text));
  static_cast<void>(written);
  real_close(fd);
}

void write_report(const char* text) { write_text(config().report, O_TRUNC, text); }

void log_call(long k, kind what, const char* name) {
  if (config().log[0] == '\0') return;
  char line[256];
  std::snprintf(line, sizeof line, "%ld %s %s\n", k, kind_name(what), name);
  write_text(config().log, O_APPEND, line);
}

void report_hit(long k, kind what, const char* name) {
  char line[256];
  std::snprintf(line, sizeof line, "%ld %s %s\n", k, kind_name(what), name);
  write_report(line);
}

void report_count() {
  if (config().how != mode::count) return;
  char line[64];
  std::snprintf(line, sizeof line, "%ld\n", counted);
  write_report(line);
}

struct count_at_exit {
  count_at_exit() = default;
  count_at_exit(const count_at_exit&) = delete;
  count_at_exit& operator=(const count_at_exit&) = delete;
  ~count_at_exit() { report_count(); }
};
count_at_exit reporter;

int default_errno(kind what) {
  switch (what) {
    case kind::open:
      return EACCES;
    case kind::write:
    case kind::fsync:
      return ENOSPC;
    case kind::rename:
    case kind::unlink:
      return EIO;
  }
  return EIO;
}

/// What the wrapper must do with the call it is about to make.
enum class verdict { go, refuse, half };

/// Counts one call on a data file and decides its fate. Ends the process in
/// crash mode at the chosen call.
verdict judge(kind what, const char* name) {
  const settings& s = config();
  if (s.how == mode::pass) return verdict::go;
  if (s.how == mode::full) {
    if (what != kind::write) return verdict::go;
    if (disk_full) return verdict::refuse;
    if (++writes_counted != s.at) return verdict::go;
    report_hit(writes_counted, what, name);
    disk_full = true;
    return verdict::half;
  }
  ++counted;
  log_call(counted, what, name);
  if (counted != s.at) return verdict::go;
  if (s.how == mode::crash) {
    report_hit(counted, what, name);
    ::_exit(crash_status);
  }
  if (s.how == mode::fail) {
    report_hit(counted, what, name);
    return verdict::refuse;
  }
  return verdict::go;
}

int refused_errno(kind what) {
  if (config().how == mode::full) return ENOSPC;
  return config().error != 0 ? config().error : default_errno(what);
}

/// The mode argument of an open, present only when the flags create a file.
mode_t open_mode(int flags, va_list args) {
  if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
    return static_cast<mode_t>(va_arg(args, unsigned int));
  }
  return 0;
}

int opened(int fd, const char* path, bool data) {
  if (data && fd >= 0) track(fd, path);
  return fd;
}

int open_at(int dirfd, const char* path, int flags, mode_t perms, const char* real_name, bool with_dir) {
  const bool data = is_data_name(path);
  if (data && judge(kind::open, last_part(path)) == verdict::refuse) {
    errno = refused_errno(kind::open);
    return -1;
  }
  int fd = -1;
  if (with_dir) {
    static const auto real_openat = real<openat_fn>("openat");
    fd = real_openat(dirfd, path, flags, perms);
  } else {
    const auto real_open = real<open_fn>(real_name);
    fd = real_open(path, flags, perms);
  }
  return opened(fd, path, data);
}

FILE* fopen_as(const char* real_name, const char* path, const char* how) {
  const bool data = is_data_name(path);
  if (data && judge(kind::open, last_part(path)) == verdict::refuse) {
    errno = refused_errno(kind::open);
    return nullptr;
  }
  const auto real_fopen = real<fopen_fn>(real_name);
  FILE* file = real_fopen(path, how);
  if (data && file != nullptr) track(::fileno(file), path);
  return file;
}

/// Judges a write of `size` bytes on `fd`; sets `allowed` to what may be
/// written. False when the call must fail.
bool admit_write(int fd, size_t size, size_t& allowed) {
  allowed = size;
  if (!is_data_fd(fd)) return true;
  switch (judge(kind::write, fd_name(fd))) {
    case verdict::go:
      return true;
    case verdict::refuse:
      errno = refused_errno(kind::write);
      return false;
    case verdict::half:
      allowed = size / 2;
      if (allowed == 0) {
        errno = ENOSPC;
        return false;
      }
      return true;
  }
  return true;
}

int sync_as(const char* real_name, int fd) {
  if (is_data_fd(fd) && judge(kind::fsync, fd_name(fd)) == verdict::refuse) {
    errno = refused_errno(kind::fsync);
    return -1;
  }
  static const auto real_fsync = real<fsync_fn>("fsync");
  static const auto real_fdatasync = real<fsync_fn>("fdatasync");
  return std::strcmp(real_name, "fsync") == 0 ? real_fsync(fd) : real_fdatasync(fd);
}

bool refuse_names(kind what, const char* from, const char* to) {
  const bool data = is_data_name(from) || is_data_name(to);
  const char* name = is_data_name(from) ? last_part(from) : (to != nullptr ? last_part(to) : "?");
  if (data && judge(what, name) == verdict::refuse) {
    errno = refused_errno(what);
    return true;
  }
  return false;
}

}  // namespace

// ---- the wrappers -----------------------------------------------------------

extern "C" {

int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t perms = open_mode(flags, args);
  va_end(args);
  return open_at(AT_FDCWD, path, flags, perms, "open", false);
}

int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t perms = open_mode(flags, args);
  va_end(args);
  return open_at(AT_FDCWD, path, flags, perms, "open64", false);
}

int openat(int dirfd, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t perms = open_mode(flags, args);
  va_end(args);
  return open_at(dirfd, path, flags, perms, "openat", true);
}

int openat64(int dirfd, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t perms = open_mode(flags, args);
  va_end(args);
  return open_at(dirfd, path, flags, perms, "openat", true);
}

int __open_2(const char* path, int flags) { return open_at(AT_FDCWD, path, flags, 0, "open", false); }

int __open64_2(const char* path, int flags) { return open_at(AT_FDCWD, path, flags, 0, "open64", false); }

FILE* fopen(const char* path, const char* how) { return fopen_as("fopen", path, how); }

FILE* fopen64(const char* path, const char* how) { return fopen_as("fopen64", path, how); }

int close(int fd) {
  static const auto real_close = real<close_fn>("close");
  forget(fd);
  return real_close(fd);
}

int fclose(FILE* file) {
  static const auto real_fclose = real<fclose_fn>("fclose");
  if (file != nullptr) forget(::fileno(file));
  return real_fclose(file);
}

ssize_t write(int fd, const void* bytes, size_t size) {
  static const auto real_write = real<write_fn>("write");
  size_t allowed = size;
  if (!admit_write(fd, size, allowed)) return -1;
  return real_write(fd, bytes, allowed);
}

ssize_t pwrite(int fd, const void* bytes, size_t size, off_t at) {
  static const auto real_pwrite = real<pwrite_fn>("pwrite");
  size_t allowed = size;
  if (!admit_write(fd, size, allowed)) return -1;
  return real_pwrite(fd, bytes, allowed, at);
}

ssize_t pwrite64(int fd, const void* bytes, size_t size, off_t at) {
  static const auto real_pwrite64 = real<pwrite_fn>("pwrite64");
  size_t allowed = size;
  if (!admit_write(fd, size, allowed)) return -1;
  return real_pwrite64(fd, bytes, allowed, at);
}

ssize_t writev(int fd, const iovec* parts, int count) {
  static const auto real_writev = real<writev_fn>("writev");
  static const auto real_write = real<write_fn>("write");
  if (!is_data_fd(fd) || count <= 0) return real_writev(fd, parts, count);
  size_t size = 0;
  for (int i = 0; i < count; ++i) size += parts[i].iov_len;
  size_t allowed = size;
  if (!admit_write(fd, size, allowed)) return -1;
  if (allowed == size) return real_writev(fd, parts, count);
  // A short write: only the first `allowed` bytes, part by part.
  ssize_t done = 0;
  for (int i = 0; i < count && allowed > 0; ++i) {
    const size_t piece = parts[i].iov_len < allowed ? parts[i].iov_len : allowed;
    const ssize_t n = real_write(fd, parts[i].iov_base, piece);
    if (n < 0) return done > 0 ? done : -1;
    done += n;
    allowed -= static_cast<size_t>(n);
    if (static_cast<size_t>(n) < piece) break;
  }
  return done;
}

int fsync(int fd) { return sync_as("fsync", fd); }

int fdatasync(int fd) { return sync_as("fdatasync", fd); }

int rename(const char* from, const char* to) {
  static const auto real_rename = real<rename_fn>("rename");
  if (refuse_names(kind::rename, from, to)) return -1;
  return real_rename(from, to);
}

int renameat(int from_dir, const char* from, int to_dir, const char* to) {
  static const auto real_renameat = real<renameat_fn>("renameat");
  if (refuse_names(kind::rename, from, to)) return -1;
  return real_renameat(from_dir, from, to_dir, to);
}

int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned flags) {
  static const auto real_renameat2 = real<renameat2_fn>("renameat2");
  if (refuse_names(kind::rename, from, to)) return -1;
  return real_renameat2(from_dir, from, to_dir, to, flags);
}

int unlink(const char* path) {
  static const auto real_unlink = real<unlink_fn>("unlink");
  if (refuse_names(kind::unlink, path, nullptr)) return -1;
  return real_unlink(path);
}

int unlinkat(int dirfd, const char* path, int flags) {
  static const auto real_unlinkat = real<unlinkat_fn>("unlinkat");
  if (refuse_names(kind::unlink, path, nullptr)) return -1;
  return real_unlinkat(dirfd, path, flags);
}

int remove(const char* path) {
  static const auto real_remove = real<unlink_fn>("remove");
  if (refuse_names(kind::unlink, path, nullptr)) return -1;
  return real_remove(path);
}

}  // extern "C"
