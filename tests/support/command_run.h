#pragma once

// Runs a built program with no terminal, as a script or a cron job runs its
// commands: in a given folder, with the given words, its standard input from
// a file or written on a pipe, its standard output and error read back whole.
// Every test that starts the program without a terminal starts it here; the
// terminal sessions (tests/e2e) start it under a pseudo-terminal of their own.
// HOTEL_BINARY names the program unless told.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "files.h"

#ifndef HOTEL_BINARY
#error "HOTEL_BINARY must name the built program (a string literal)"
#endif

// NOLINTNEXTLINE(readability-redundant-declaration): POSIX has the program declare it
extern char** environ;

namespace support {

struct run_result {
  /// The exit status; 128 + the signal's number when a signal ended the run;
  /// -1 when it was killed at its time limit.
  int status = -1;
  std::string out;
  /// The standard error; empty when it went into `out`.
  std::string err;
  /// Whether the run was killed at its time limit.
  bool timed_out = false;
  /// From the start to the end of the run, the writing of a piped input included.
  std::chrono::milliseconds took{};
};

/// How a run starts the program, beyond its folder and its words.
struct run_options {
  /// The program to run: its path, or a name looked up in PATH.
  std::string program = HOTEL_BINARY;
  /// The standard input: the file named, unless `piped` is set.
  std::filesystem::path input = "/dev/null";
  /// The standard input written on a pipe, then closed; what the program
  /// leaves unread when it ends is dropped.
  std::optional<std::string> piped{};
  /// Entries of the environment that start with one of these are left out
  /// ("NAME=" for one variable, "NAME_" for a family).
  std::vector<std::string> unset{};
  /// Entries added to the environment, "NAME=value", after those left out.
  std::vector<std::string> env{};
  /// The standard error written into the standard output, in the order the
  /// program wrote the two.
  bool merge_error = false;
  /// False: the standard output goes to /dev/null unread, for a run that
  /// draws a screen hundreds of thousands of times.
  bool keep_output = true;
  /// The run is killed (SIGKILL) once it has taken this long; zero: never.
  std::chrono::milliseconds limit{0};
};

/// The word quoted for the shell, whatever it holds.
inline std::string shell_word(std::string_view word) {
  std::string q = "'";
  for (const char c : word) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

namespace run_detail {

using clock_type = std::chrono::steady_clock;

[[noreturn]] inline void throw_errno(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

/// Owns a descriptor of the parent's side of a run.
class fd_owner {
 public:
  explicit fd_owner(int fd = -1) noexcept : fd_(fd) {}
  fd_owner(const fd_owner&) = delete;
  fd_owner& operator=(const fd_owner&) = delete;
  ~fd_owner() { reset(); }
  [[nodiscard]] int get() const noexcept { return fd_; }
  /// Closes the descriptor owned, if any, and owns `fd` in its place.
  void reset(int fd = -1) noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

/// Our environment less the entries `how` leaves out, plus those it adds.
inline std::vector<std::string> environment_of(const run_options& how) {
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view item(*entry);
    bool dropped = false;
    for (const std::string& prefix : how.unset) dropped = dropped || item.starts_with(prefix);
    if (!dropped) env.emplace_back(item);
  }
  env.insert(env.end(), how.env.begin(), how.env.end());
  return env;
}

/// `program` as a path: as given when it names a folder, else the first
/// match in PATH that may be run, as the shell finds a command.
inline std::string program_path(const std::string& program) {
  if (program.find('/') != std::string::npos) return program;
  const char* path = std::getenv("PATH");
  std::string_view folders = path != nullptr ? path : "/usr/bin:/bin";
  for (;;) {
    const std::size_t colon = folders.find(':');
    const std::string_view folder = folders.substr(0, colon);
    std::string candidate = (folder.empty() ? std::string(".") : std::string(folder)) + '/' + program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    if (colon == std::string_view::npos) return program;
    folders.remove_prefix(colon + 1);
  }
}

/// The array of C strings execve takes, pointing into `words`.
inline std::vector<char*> c_strings(std::vector<std::string>& words) {
  std::vector<char*> pointers;
  pointers.reserve(words.size() + 1);
  for (std::string& word : words) pointers.push_back(word.data());
  pointers.push_back(nullptr);
  return pointers;
}

/// Writes `input` on the pipe `fd` until it is all written, the reader has
/// gone, or `deadline` has passed.
inline void write_until(int fd, std::string_view input, clock_type::time_point deadline) {
  while (!input.empty() && clock_type::now() < deadline) {
    pollfd ready{fd, POLLOUT, 0};
    if (::poll(&ready, 1, 50) <= 0) continue;
    const ssize_t n = ::write(fd, input.data(), input.size());
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (n <= 0) return;  // the program is gone (EPIPE)
    input.remove_prefix(static_cast<std::size_t>(n));
  }
}

/// Waits for `pid` to end, killing it at `deadline` when there is one.
/// The raw status, or nothing when it was killed at the deadline.
inline std::optional<int> wait_until(pid_t pid, std::optional<clock_type::time_point> deadline) {
  int status = 0;
  if (!deadline) {
    while (::waitpid(pid, &status, 0) < 0) {
      if (errno != EINTR) throw_errno("waitpid");
    }
    return status;
  }
  for (;;) {
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) return status;
    if (done < 0 && errno != EINTR) throw_errno("waitpid");
    if (clock_type::now() >= *deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Puts `fd` at `target`, open across the exec (the two may be one already,
// when the test runs with a standard descriptor closed).
inline bool onto(int fd, int target) {
  return fd == target ? ::fcntl(fd, F_SETFD, 0) == 0 : ::dup2(fd, target) == target;
}

// Runs in the child between fork and exec: only async-signal-safe calls.
[[noreturn]] inline void become(const char* folder, int input, const char* out, const char* err, bool merge,
                                char* const argv[], char* const envp[]) {
  const int out_fd = ::open(out, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const int err_fd = merge ? out_fd : ::open(err, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (input < 0 || out_fd < 0 || err_fd < 0 || ::chdir(folder) != 0) ::_exit(126);
  if (!onto(input, STDIN_FILENO) || !onto(out_fd, STDOUT_FILENO) || !onto(err_fd, STDERR_FILENO)) {
    ::_exit(126);
  }
  ::execve(argv[0], argv, envp);
  ::_exit(127);
}

}  // namespace run_detail

/// Runs `how.program` with `args` in `folder` and reads back what it wrote.
/// The output and the error go through files of their own in the temporary
/// folder, so a program that writes much never waits for its reader.
inline run_result run(const std::filesystem::path& folder, const std::vector<std::string>& args,
                      const run_options& how = {}) {
  using run_detail::clock_type;
  static std::atomic<int> runs{0};
  const std::string name = "hotel-run-" + std::to_string(::getpid()) + '-' + std::to_string(runs++);
  const std::filesystem::path out = std::filesystem::temp_directory_path() / (name + ".out");
  const std::filesystem::path err = std::filesystem::temp_directory_path() / (name + ".err");
  const std::string out_path = how.keep_output ? out.string() : std::string("/dev/null");
  const std::string err_path = err.string();
  const std::string folder_path = folder.string();

  std::vector<std::string> words{run_detail::program_path(how.program)};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<std::string> env = run_detail::environment_of(how);
  const std::vector<char*> argv = run_detail::c_strings(words);
  const std::vector<char*> envp = run_detail::c_strings(env);

  run_detail::fd_owner input;
  run_detail::fd_owner feed;
  if (how.piped) {
    // A program that ends before it has read all its input must not end
    // the test with the write's SIGPIPE.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, nullptr);
    std::array<int, 2> ends{};
    if (::pipe2(ends.data(), O_CLOEXEC) != 0) run_detail::throw_errno("pipe");
    input.reset(ends[0]);
    feed.reset(ends[1]);
    ::fcntl(feed.get(), F_SETFL, O_NONBLOCK);
  } else {
    input.reset(::open(how.input.c_str(), O_RDONLY | O_CLOEXEC));
    if (input.get() < 0) run_detail::throw_errno("open the input");
  }

  const auto started = clock_type::now();
  const std::optional<clock_type::time_point> deadline =
      how.limit.count() > 0 ? std::optional(started + how.limit) : std::nullopt;
  const pid_t pid = ::fork();
  if (pid < 0) run_detail::throw_errno("fork");
  if (pid == 0) {
    run_detail::become(folder_path.c_str(), input.get(), out_path.c_str(), err_path.c_str(), how.merge_error,
                       argv.data(), envp.data());
  }
  input.reset();
  if (how.piped) {
    run_detail::write_until(feed.get(), *how.piped, deadline.value_or(clock_type::time_point::max()));
    feed.reset();
  }
  const std::optional<int> raw = run_detail::wait_until(pid, deadline);

  run_result result;
  result.took = std::chrono::duration_cast<std::chrono::milliseconds>(clock_type::now() - started);
  result.timed_out = !raw;
  if (raw && WIFEXITED(*raw)) result.status = WEXITSTATUS(*raw);
  if (raw && WIFSIGNALED(*raw)) result.status = 128 + WTERMSIG(*raw);
  if (how.keep_output) result.out = support::read_file(out);
  if (!how.merge_error) result.err = support::read_file(err);
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return result;
}

/// Runs `program` with `args` in `folder`, standard input from /dev/null (or
/// `input`, a file), its output and error through files of its own.
inline run_result run_in(const std::filesystem::path& folder, const std::vector<std::string>& args,
                         const std::string& program = HOTEL_BINARY, const std::string& input = "/dev/null") {
  return run(folder, args, {.program = program, .input = input});
}

}  // namespace support
