#include "data/file_procedures.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>

#include "data/files.h"

namespace data {

namespace {

/// Owns one POSIX file descriptor; the file code needs one only to sync.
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

 private:
  int fd_;
};

const std::string& rooms_path() {
  static const std::string path(rooms_file);
  return path;
}

bool sync_path(const std::string& path, int flags) {
  const unique_fd fd(::open(path.c_str(), flags | O_CLOEXEC));
  return fd.valid() && ::fsync(fd.get()) == 0;
}

/// Makes a rename or removal in the directory of `name` durable.
bool sync_directory(const std::string& name) {
  const auto slash = name.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : name.substr(0, slash + 1);
  if (sync_path(dir, O_RDONLY | O_DIRECTORY)) return true;
  // A file system that cannot sync directories says EINVAL; the rename is
  // then as durable as that file system makes it.
  return errno == EINVAL;
}

/// Closes `stream` and clears its state, whatever it did before, then opens
/// `name` with `mode`; a failed open leaves the state clean again.
template <typename Stream>
bool reopen(Stream& stream, std::string_view name, std::ios::openmode mode) {
  stream.close();
  stream.clear();
  stream.open(std::string(name), mode | std::ios::binary);
  if (stream.is_open()) return true;
  stream.clear();
  return false;
}

bool open_append(std::ofstream& out, std::string_view name) {
  return reopen(out, name, std::ios::out | std::ios::app);
}

/// Closes `out` and clears its state; false when the close failed.
bool close_checked(std::ofstream& out) {
  out.close();
  const bool closed = !out.fail();
  out.clear();
  return closed;
}

/// The size of the regular file `name`, or -1 when it is missing or not a
/// regular file.
off_t regular_file_size(const std::string& name) {
  struct stat info {};
  return ::stat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode) ? info.st_size : -1;
}

/// True when `name` is a non-empty file whose last byte is not a line feed.
bool ends_without_line_break(const std::string& name) {
  std::ifstream in(name, std::ios::in | std::ios::binary);
  if (!in.seekg(-1, std::ios::end)) return false;
  char last = '\n';
  return in.get(last) && last != '\n';
}

}  // namespace

bool touch(std::ofstream& out, std::string_view name) { return open_append(out, name) && close_checked(out); }

namespace detail {

bool append_line(std::ofstream& out, std::string_view name, std::string_view line) {
  const std::string path(name);
  const off_t size_before = regular_file_size(path);
  const bool needs_break = size_before > 0 && ends_without_line_break(path);
  if (!open_append(out, name)) return false;
  if (needs_break) out.put('\n');
  out.write(line.data(), static_cast<std::streamsize>(line.size()));
  out.flush();
  const bool written = out.good();
  if (close_checked(out) && written) return true;
  // Part of the line may have reached the file (a disk that filled up
  // midway); left there it would end every later read pass, so the file is
  // cut back to the records it held.
  // Should the cut fail too, the failure is still the one to report.
  if (size_before >= 0) {
    const int cut = ::truncate(path.c_str(), size_before);
    static_cast<void>(cut);
  }
  return false;
}

bool open_for_pass(std::ifstream& in, std::string_view name) { return reopen(in, name, std::ios::in); }

bool may_exist(std::string_view name) {
  struct stat info {};
  return ::stat(std::string(name).c_str(), &info) == 0 || errno != ENOENT;
}

void end_pass(std::ifstream& in) {
  in.close();
  in.clear();
}

}  // namespace detail

replacement::replacement(std::ofstream& scratch, std::string_view name) : scratch_(scratch), name_(name) {
  scratch_.close();
  // unlink, not remove: a directory of that name is not ours to delete, and
  // opening it below fails, which makes the replacement refuse.
  ::unlink(rooms_path().c_str());
  writing_ = reopen(scratch_, rooms_file, std::ios::out | std::ios::trunc);
}

replacement::~replacement() {
  if (!finished_) abandon();
}

void replacement::write_line(std::string_view line) {
  if (!writing_) return;
  scratch_.write(line.data(), static_cast<std::streamsize>(line.size()));
  writing_ = scratch_.good();
  written_ = true;
}

bool replacement::commit(const pass_result& pass) {
  if (finished_) return false;
  finished_ = true;
  const bool ready = writing_ && (pass.opened ? copy_rest(pass.stopped_at) : !detail::may_exist(name_));
  if (!ready) {
    abandon();
    return false;
  }
  if (!written_) {
    abandon();
    return remove_data_file();
  }
  if (!install()) {
    abandon();
    return false;
  }
  return sync_directory(name_);
}

bool replacement::copy_rest(std::streamoff from) {
  std::ifstream in(name_, std::ios::in | std::ios::binary);
  // A rest that begins past the end means the file is not the one the pass read.
  if (!in.seekg(0, std::ios::end) || in.tellg() < from || !in.seekg(from)) return false;
  std::array<char, 16384> chunk{};
  for (;;) {
    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    const std::streamsize got = in.gcount();
    if (got > 0) {
      scratch_.write(chunk.data(), got);
      written_ = true;
    }
    if (!in) break;
  }
  return in.eof() && !in.bad() && scratch_.good();
}

bool replacement::install() {
  scratch_.flush();
  const bool flushed = scratch_.good();
  if (!close_checked(scratch_) || !flushed) return false;
  // The lines must be on disk before the name points at them; otherwise a
  // power cut right after the rename could leave an empty data file.
  return sync_path(rooms_path(), O_RDONLY) && std::rename(rooms_path().c_str(), name_.c_str()) == 0;
}

bool replacement::remove_data_file() {
  if (::unlink(name_.c_str()) != 0 && errno != ENOENT) return false;
  return sync_directory(name_);
}

void replacement::abandon() {
  scratch_.close();
  scratch_.clear();
  ::unlink(rooms_path().c_str());
}

}  // namespace data
