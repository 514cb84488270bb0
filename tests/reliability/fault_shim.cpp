// Fault injection for the reliability tests, loaded into the program with
// LD_PRELOAD. It sees every call that touches the program's data files and
// counts it, ends the process at one of them, or makes one of them fail.
//
// Counted calls, all on information.txt, rooms.txt, accounting.txt,
// shipping.txt, party.txt, reservations.txt, journal.txt or journal.pending (matched by the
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
// append, to settle an interrupted change or to cut away a last journal line
// a crash cut short, none of which a clean run does).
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
//
// Independent of the mode, for the reads in place (pread, pread64) of a data
// file, which are not counted:
//   HOTEL_FAULT_READS     interrupt: every other such read, the first of
//                         each two, fails with EINTR having read nothing, as
//                         a read that a signal cuts short;
//                         short: every such read reads one byte at most, as
//                         a read may.
//
// Independent of the mode, for the power-cut test:
//   HOTEL_FAULT_TRACE     file to which every change the program makes on its
//                         files is added, with its bytes (see below);
//   HOTEL_FAULT_DROP_SYNC k: the k-th sync of a data file or of the folder
//                         (1-based, in the order made) is not made, though the
//                         program is told it was;
//   HOTEL_FAULT_DROP_SYNC_OF  a name ("." for the folder): none of the syncs of
//                         that file is made.
// Independent of the mode, for the tests of a read error and of a lock the
// system refuses:
//   HOTEL_FAULT_READ_OF     a data file's name: its reads (read, pread,
//                           pread64) are counted apart from the calls above;
//   HOTEL_FAULT_READ_FAILS  k: the k-th of those reads fails with EIO;
//   HOTEL_FAULT_LOCK_ERRNO  a number: every lock that fcntl is asked to set
//                           (F_SETLK, F_SETLKW and their open file
//                           description forms) fails with that errno; an
//                           unlock goes through.
// Independent of the mode, for the test of a change that cannot be cut back:
//   HOTEL_FAULT_CUT_FAILS   a data file's name: every truncate and ftruncate
//                           of it fails with EIO.
//
// The trace has one line an event, the bytes in hexadecimal, the file named
// by its inode number so that a rename does not lose it:
//   open ino name c t      a data file opened; c "c" when the open created
//                          it, t "t" when it cut an existing file to nothing
//                          (else "-");
//   write ino offset hex   bytes stored at an offset (write, writev, pwrite);
//   trunc ino size         truncate, ftruncate;
//   rename from to         unlink name;
//   sync ino name          a data file synced; dsync: the folder synced;
//   drop ino name          a sync left out by the settings above;
//   out hex                bytes written to the standard output (the screen).

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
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

enum class reads { as_asked, interrupted, short_ones };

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
using pread_fn = ssize_t (*)(int, void*, size_t, off_t);
using fsync_fn = int (*)(int);
using rename_fn = int (*)(const char*, const char*);
using renameat_fn = int (*)(int, const char*, int, const char*);
using renameat2_fn = int (*)(int, const char*, int, const char*, unsigned);
using unlink_fn = int (*)(const char*);
using unlinkat_fn = int (*)(int, const char*, int);
using close_fn = int (*)(int);
using fclose_fn = int (*)(FILE*);
using truncate_fn = int (*)(const char*, off_t);
using ftruncate_fn = int (*)(int, off_t);
using read_fn = ssize_t (*)(int, void*, size_t);
using fcntl_fn = int (*)(int, int, ...);

// ---- settings ---------------------------------------------------------------

struct settings {
  mode how = mode::pass;
  long at = 0;
  int error = 0;  // 0: the kind's own errno
  char report[4096] = {};
  char log[4096] = {};
  char trace[4096] = {};
  long drop_sync = 0;
  char drop_sync_of[64] = {};
  reads read_faults = reads::as_asked;
  char read_of[64] = {};
  long read_fails = 0;
  int lock_errno = 0;
  char cut_fails[64] = {};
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
  if (const char* trace = std::getenv("HOTEL_FAULT_TRACE")) std::strncpy(s.trace, trace, sizeof s.trace - 1);
  if (const char* drop = std::getenv("HOTEL_FAULT_DROP_SYNC")) s.drop_sync = std::strtol(drop, nullptr, 10);
  if (const char* of = std::getenv("HOTEL_FAULT_DROP_SYNC_OF")) {
    std::strncpy(s.drop_sync_of, of, sizeof s.drop_sync_of - 1);
  }
  if (const char* faults = std::getenv("HOTEL_FAULT_READS")) {
    if (std::strcmp(faults, "interrupt") == 0) s.read_faults = reads::interrupted;
    if (std::strcmp(faults, "short") == 0) s.read_faults = reads::short_ones;
  }
  if (const char* of = std::getenv("HOTEL_FAULT_READ_OF")) std::strncpy(s.read_of, of, sizeof s.read_of - 1);
  if (const char* k = std::getenv("HOTEL_FAULT_READ_FAILS")) s.read_fails = std::strtol(k, nullptr, 10);
  if (const char* error = std::getenv("HOTEL_FAULT_LOCK_ERRNO")) {
    s.lock_errno = static_cast<int>(std::strtol(error, nullptr, 10));
  }
  if (const char* of = std::getenv("HOTEL_FAULT_CUT_FAILS")) {
    std::strncpy(s.cut_fails, of, sizeof s.cut_fails - 1);
  }
  return s;
}

const settings& config() {
  static const settings s = read_settings();
  return s;
}

// ---- which names and descriptors are the program's --------------------------

constexpr const char* data_names[] = {"information.txt", "rooms.txt",       "accounting.txt",
                                      "shipping.txt",    "party.txt",       "journal.txt",
                                      "journal.pending", "reservations.txt"};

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

// ---- the trace of a power-cut run ------------------------------------------

bool tracing() { return config().trace[0] != '\0'; }

int open_trace() {
  static const auto real_open = real<open_fn>("open");
  return real_open(config().trace, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
}

void trace_out(const char* text, size_t size) {
  static const int fd = open_trace();
  static const auto real_write = real<write_fn>("write");
  while (fd >= 0 && size > 0) {
    const ssize_t n = real_write(fd, text, size);
    if (n <= 0) return;
    text += n;
    size -= static_cast<size_t>(n);
  }
}

void trace_text(const char* text) { trace_out(text, std::strlen(text)); }

/// Adds " " and `size` bytes in hexadecimal to the line under way.
void trace_hex(const void* bytes, size_t size) {
  constexpr const char* digits = "0123456789abcdef";
  char chunk[512];
  size_t used = 0;
  const auto* from = static_cast<const unsigned char*>(bytes);
  for (size_t i = 0; i < size; ++i) {
    if (used + 2 > sizeof chunk) {
      trace_out(chunk, used);
      used = 0;
    }
    chunk[used++] = digits[from[i] >> 4];
    chunk[used++] = digits[from[i] & 15];
  }
  trace_out(chunk, used);
}

unsigned long long inode_of(int fd) {
  struct stat info {};
  return ::fstat(fd, &info) == 0 ? static_cast<unsigned long long>(info.st_ino) : 0;
}

bool is_folder_fd(int fd) {
  struct stat info {};
  return ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
}

bool exists(const char* path) {
  struct stat info {};
  return ::stat(path, &info) == 0;
}

void trace_open(int fd, const char* path, bool created, bool truncated) {
  if (!tracing() || fd < 0 || is_folder_fd(fd)) return;
  char line[256];
  std::snprintf(line, sizeof line, "open %llu %s %c %c\n", inode_of(fd), last_part(path), created ? 'c' : '-',
                truncated ? 't' : '-');
  trace_text(line);
}

/// The first `size` bytes of `parts` stored at the descriptor's position, or
/// written to the screen.
void trace_write(int fd, const iovec* parts, int count, size_t size, long long offset) {
  if (!tracing() || (!is_data_fd(fd) && fd != STDOUT_FILENO)) return;
  char head[128];
  if (fd == STDOUT_FILENO) {
    std::snprintf(head, sizeof head, "out");
  } else {
    if (offset < 0) offset = static_cast<long long>(::lseek(fd, 0, SEEK_CUR)) - static_cast<long long>(size);
    std::snprintf(head, sizeof head, "write %llu %lld", inode_of(fd), offset);
  }
  trace_text(head);
  trace_text(" ");
  for (int i = 0; i < count && size > 0; ++i) {
    const size_t piece = parts[i].iov_len < size ? parts[i].iov_len : size;
    trace_hex(parts[i].iov_base, piece);
    size -= piece;
  }
  trace_text("\n");
}

void trace_one_write(int fd, const void* bytes, ssize_t written, long long offset) {
  if (written <= 0) return;
  iovec part{const_cast<void*>(bytes), static_cast<size_t>(written)};
  trace_write(fd, &part, 1, static_cast<size_t>(written), offset);
}

void trace_names(const char* what, const char* from, const char* to) {
  if (!tracing()) return;
  char line[256];
  std::snprintf(line, sizeof line, "%s %s%s%s\n", what, last_part(from), to != nullptr ? " " : "",
                to != nullptr ? last_part(to) : "");
  trace_text(line);
}

void trace_truncate(int fd, off_t size) {
  if (!tracing() || !is_data_fd(fd)) return;
  char line[128];
  std::snprintf(line, sizeof line, "trunc %llu %lld\n", inode_of(fd), static_cast<long long>(size));
  trace_text(line);
}

long syncs_seen = 0;

/// Whether the sync about to be made on `fd` is one the settings leave out.
bool sync_dropped(int fd) {
  ++syncs_seen;
  const settings& s = config();
  return syncs_seen == s.drop_sync || std::strcmp(fd_name(fd), s.drop_sync_of) == 0;
}

void trace_sync(int fd, bool dropped) {
  if (!tracing()) return;
  char line[128];
  if (!dropped && is_folder_fd(fd)) {
    std::snprintf(line, sizeof line, "dsync\n");
  } else {
    std::snprintf(line, sizeof line, "%s %llu %s\n", dropped ? "drop" : "sync", inode_of(fd), fd_name(fd));
  }
  trace_text(line);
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
  const bool existed = data && tracing() && (flags & O_CREAT) != 0 && exists(path);
  int fd = -1;
  if (with_dir) {
    static const auto real_openat = real<openat_fn>("openat");
    fd = real_openat(dirfd, path, flags, perms);
  } else {
    const auto real_open = real<open_fn>(real_name);
    fd = real_open(path, flags, perms);
  }
  if (data) trace_open(fd, path, (flags & O_CREAT) != 0 && !existed, (flags & O_TRUNC) != 0 && existed);
  return opened(fd, path, data);
}

FILE* fopen_as(const char* real_name, const char* path, const char* how) {
  const bool data = is_data_name(path);
  if (data && judge(kind::open, last_part(path)) == verdict::refuse) {
    errno = refused_errno(kind::open);
    return nullptr;
  }
  const bool creates = how[0] == 'w' || how[0] == 'a';
  const bool existed = data && tracing() && creates && exists(path);
  const auto real_fopen = real<fopen_fn>(real_name);
  FILE* file = real_fopen(path, how);
  if (data && file != nullptr) {
    track(::fileno(file), path);
    trace_open(::fileno(file), path, creates && !existed, how[0] == 'w' && existed);
  }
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

long reads_seen = 0;

/// Judges a read in place of up to `size` bytes on `fd`; shortens `size` to
/// what may be read. False when the call must fail with EINTR.
bool admit_read(int fd, size_t& size) {
  if (!is_data_fd(fd)) return true;
  switch (config().read_faults) {
    case reads::as_asked:
      return true;
    case reads::interrupted:
      if (++reads_seen % 2 == 0) return true;
      errno = EINTR;
      return false;
    case reads::short_ones:
      if (size > 1) size = 1;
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
  if (!is_data_fd(fd)) return std::strcmp(real_name, "fsync") == 0 ? real_fsync(fd) : real_fdatasync(fd);
  if (sync_dropped(fd)) {
    trace_sync(fd, true);
    return 0;
  }
  const int synced = std::strcmp(real_name, "fsync") == 0 ? real_fsync(fd) : real_fdatasync(fd);
  if (synced == 0) trace_sync(fd, false);
  return synced;
}

long reads_of_named = 0;

/// Whether the read about to be made on `fd` is the one the settings fail.
bool read_fails(int fd) {
  const settings& s = config();
  if (s.read_of[0] == '\0' || !is_data_fd(fd) || std::strcmp(fd_name(fd), s.read_of) != 0) return false;
  return ++reads_of_named == s.read_fails;
}

/// A read in place, as the settings let it be made: the named read that
/// fails with EIO, or one interrupted or shortened.
ssize_t pread_as(pread_fn real_pread, int fd, void* to, size_t size, off_t at) {
  if (read_fails(fd)) {
    errno = EIO;
    return -1;
  }
  size_t asked = size;
  if (!admit_read(fd, asked)) return -1;
  return real_pread(fd, to, asked, at);
}

bool is_lock_set(int command) {
  bool set = command == F_SETLK || command == F_SETLKW;
#ifdef F_OFD_SETLK
  set = set || command == F_OFD_SETLK || command == F_OFD_SETLKW;
#endif
  return set;
}

// The third argument, when there is one, is passed on as a pointer, as the
// C library's own fcntl reads it.
int fcntl_as(const char* real_name, int fd, int command, void* argument) {
  if (config().lock_errno != 0 && is_lock_set(command) &&
      static_cast<const struct flock*>(argument)->l_type != F_UNLCK) {
    errno = config().lock_errno;
    return -1;
  }
  const auto real_fcntl = real<fcntl_fn>(real_name);
  return real_fcntl(fd, command, argument);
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

/// True when cuts of the file `name` are to fail (HOTEL_FAULT_CUT_FAILS).
bool cut_refused(const char* name) {
  return config().cut_fails[0] != '\0' && std::strcmp(last_part(name), config().cut_fails) == 0;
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

ssize_t read(int fd, void* to, size_t size) {
  static const auto real_read = real<read_fn>("read");
  if (read_fails(fd)) {
    errno = EIO;
    return -1;
  }
  return real_read(fd, to, size);
}

ssize_t pread(int fd, void* to, size_t size, off_t at) {
  static const auto real_pread = real<pread_fn>("pread");
  return pread_as(real_pread, fd, to, size, at);
}

ssize_t pread64(int fd, void* to, size_t size, off_t at) {
  static const auto real_pread = real<pread_fn>("pread64");
  return pread_as(real_pread, fd, to, size, at);
}

int fcntl(int fd, int command, ...) {
  va_list args;
  va_start(args, command);
  void* const argument = va_arg(args, void*);
  va_end(args);
  return fcntl_as("fcntl", fd, command, argument);
}

int fcntl64(int fd, int command, ...) {
  va_list args;
  va_start(args, command);
  void* const argument = va_arg(args, void*);
  va_end(args);
  return fcntl_as("fcntl64", fd, command, argument);
}

ssize_t write(int fd, const void* bytes, size_t size) {
  static const auto real_write = real<write_fn>("write");
  size_t allowed = size;
  if (!admit_write(fd, size, allowed)) return -1;
  const ssize_t written = real_write(fd, bytes, allowed);
  trace_one_write(fd, bytes, written, -1);
  return written;
}

ssize_t pwrite(int fd, const void* bytes, size_t size, off_t at) {
  static const auto real_pwrite = real<pwrite_fn>("pwrite");
  size_t allowed = size;
  if (!admit_write(fd, size, allowed)) return -1;
  const ssize_t written = real_pwrite(fd, bytes, allowed, at);
  trace_one_write(fd, bytes, written, at);
  return written;
}

ssize_t pwrite64(int fd, const void* bytes, size_t size, off_t at) {
  static const auto real_pwrite64 = real<pwrite_fn>("pwrite64");
  size_t allowed = size;
  if (!admit_write(fd, size, allowed)) return -1;
  const ssize_t written = real_pwrite64(fd, bytes, allowed, at);
  trace_one_write(fd, bytes, written, at);
  return written;
}

ssize_t writev(int fd, const iovec* parts, int count) {
  static const auto real_writev = real<writev_fn>("writev");
  static const auto real_write = real<write_fn>("write");
  if (!is_data_fd(fd) || count <= 0) {
    const ssize_t written = real_writev(fd, parts, count);
    if (written > 0) trace_write(fd, parts, count, static_cast<size_t>(written), -1);
    return written;
  }
  size_t size = 0;
  for (int i = 0; i < count; ++i) size += parts[i].iov_len;
  size_t allowed = size;
  if (!admit_write(fd, size, allowed)) return -1;
  if (allowed == size) {
    const ssize_t written = real_writev(fd, parts, count);
    if (written > 0) trace_write(fd, parts, count, static_cast<size_t>(written), -1);
    return written;
  }
  // A short write: only the first `allowed` bytes, part by part.
  ssize_t done = 0;
  for (int i = 0; i < count && allowed > 0; ++i) {
    const size_t piece = parts[i].iov_len < allowed ? parts[i].iov_len : allowed;
    const ssize_t n = real_write(fd, parts[i].iov_base, piece);
    if (n < 0) return done > 0 ? done : -1;
    trace_one_write(fd, parts[i].iov_base, n, -1);
    done += n;
    allowed -= static_cast<size_t>(n);
    if (static_cast<size_t>(n) < piece) break;
  }
  return done;
}

int creat(const char* path, mode_t perms) {
  return open_at(AT_FDCWD, path, O_CREAT | O_WRONLY | O_TRUNC, perms, "open", false);
}

int creat64(const char* path, mode_t perms) {
  return open_at(AT_FDCWD, path, O_CREAT | O_WRONLY | O_TRUNC, perms, "open64", false);
}

// Truncation is traced, never counted; it fails only as HOTEL_FAULT_CUT_FAILS asks.
int truncate(const char* path, off_t size) {
  static const auto real_truncate = real<truncate_fn>("truncate");
  if (cut_refused(path)) {
    errno = EIO;
    return -1;
  }
  if (!tracing() || !is_data_name(path)) return real_truncate(path, size);
  // Named by its inode, as every change of a file's bytes is.
  static const auto real_open = real<open_fn>("open");
  static const auto real_close = real<close_fn>("close");
  const int fd = real_open(path, O_RDONLY | O_CLOEXEC);
  const int done = real_truncate(path, size);
  if (fd >= 0) {
    track(fd, path);
    if (done == 0) trace_truncate(fd, size);
    forget(fd);
    real_close(fd);
  }
  return done;
}

int truncate64(const char* path, off_t size) { return truncate(path, size); }

int ftruncate(int fd, off_t size) {
  static const auto real_ftruncate = real<ftruncate_fn>("ftruncate");
  if (is_data_fd(fd) && cut_refused(fd_name(fd))) {
    errno = EIO;
    return -1;
  }
  const int done = real_ftruncate(fd, size);
  if (done == 0) trace_truncate(fd, size);
  return done;
}

int ftruncate64(int fd, off_t size) { return ftruncate(fd, size); }

int fsync(int fd) { return sync_as("fsync", fd); }

int fdatasync(int fd) { return sync_as("fdatasync", fd); }

int rename(const char* from, const char* to) {
  static const auto real_rename = real<rename_fn>("rename");
  if (refuse_names(kind::rename, from, to)) return -1;
  const int done = real_rename(from, to);
  if (done == 0 && (is_data_name(from) || is_data_name(to))) trace_names("rename", from, to);
  return done;
}

int renameat(int from_dir, const char* from, int to_dir, const char* to) {
  static const auto real_renameat = real<renameat_fn>("renameat");
  if (refuse_names(kind::rename, from, to)) return -1;
  const int done = real_renameat(from_dir, from, to_dir, to);
  if (done == 0 && (is_data_name(from) || is_data_name(to))) trace_names("rename", from, to);
  return done;
}

int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned flags) {
  static const auto real_renameat2 = real<renameat2_fn>("renameat2");
  if (refuse_names(kind::rename, from, to)) return -1;
  const int done = real_renameat2(from_dir, from, to_dir, to, flags);
  if (done == 0 && (is_data_name(from) || is_data_name(to))) trace_names("rename", from, to);
  return done;
}

int unlink(const char* path) {
  static const auto real_unlink = real<unlink_fn>("unlink");
  if (refuse_names(kind::unlink, path, nullptr)) return -1;
  const int done = real_unlink(path);
  if (done == 0 && is_data_name(path)) trace_names("unlink", path, nullptr);
  return done;
}

int unlinkat(int dirfd, const char* path, int flags) {
  static const auto real_unlinkat = real<unlinkat_fn>("unlinkat");
  if (refuse_names(kind::unlink, path, nullptr)) return -1;
  const int done = real_unlinkat(dirfd, path, flags);
  if (done == 0 && is_data_name(path)) trace_names("unlink", path, nullptr);
  return done;
}

int remove(const char* path) {
  static const auto real_remove = real<unlink_fn>("remove");
  if (refuse_names(kind::unlink, path, nullptr)) return -1;
  const int done = real_remove(path);
  if (done == 0 && is_data_name(path)) trace_names("unlink", path, nullptr);
  return done;
}

}  // extern "C"
