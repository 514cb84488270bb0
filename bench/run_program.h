#pragma once

// One run of a program by the benchmarks that time whole commands: in a
// folder of its own, its output to /dev/null, with its peak memory.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

/// How a run of a program ended: true for status 0, with its peak resident set.
struct run_end {
  bool ok = false;
  std::int64_t peak_kib = 0;
};

/// Runs `words` (a program and its arguments) in `folder`, its input and
/// output /dev/null.
inline run_end run_in(const std::string& folder, std::vector<std::string> words) {
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) return {};
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    if (null < 0 || ::chdir(folder.c_str()) != 0 || ::dup2(null, 0) < 0 || ::dup2(null, 1) < 0 ||
        ::dup2(null, 2) < 0) {
      ::_exit(126);
    }
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  const bool ended = ::wait4(pid, &status, 0, &usage) == pid;
  return {ended && WIFEXITED(status) && WEXITSTATUS(status) == 0, usage.ru_maxrss};
}

}  // namespace bench
