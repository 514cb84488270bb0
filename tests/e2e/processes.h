// What the end-to-end tests read of a process in /proc: its state letter, the
// child a shell started for it, and a write it is held up in.

#pragma once

#include <sys/syscall.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace e2e {

/// The state letter of a process in /proc: 'T' while it is stopped.
inline char process_state(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const auto end_of_name = line.rfind(')');
  return end_of_name == std::string::npos || end_of_name + 2 >= line.size() ? '?' : line[end_of_name + 2];
}

/// The process whose parent is `parent` (the first one found), or -1.
inline pid_t child_of(pid_t parent) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    std::getline(stat, line);
    const auto end_of_name = line.rfind(')');
    if (end_of_name == std::string::npos) continue;
    std::istringstream rest(line.substr(end_of_name + 2));
    char state = 0;
    pid_t ppid = 0;
    if (rest >> state >> ppid && ppid == parent) return static_cast<pid_t>(std::stoi(name));
  }
  return -1;
}

/// True while `pid` sits in a write system call: the call that a terminal
/// which is not read holds up.
inline bool in_write(pid_t pid) {
  std::ifstream calls("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  return calls >> number && number == SYS_write;
}

/// Waits until `pid` has stayed in a write for `still`; false after `timeout`.
inline bool await_blocked_write(pid_t pid, std::chrono::milliseconds still = std::chrono::milliseconds(300),
                                std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
  using clock = std::chrono::steady_clock;
  const auto deadline = clock::now() + timeout;
  auto since = clock::now();
  bool writing = false;
  while (clock::now() < deadline) {
    if (!in_write(pid)) {
      writing = false;
    } else if (!writing) {
      writing = true;
      since = clock::now();
    } else if (clock::now() - since >= still) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

}  // namespace e2e
