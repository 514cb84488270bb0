/*
 * Runs the hotel program as a child process in a work folder and gives back its exit status, its
 * output and the shim's report. run_program turns a fault into environment settings for the shim
 * and hands them to run_with, which writes the input file, forks, waits with a limit, then gathers
 * and removes the run's own files. The data files stay behind, so a second run on the same folder
 * starts from what the first one left, unless clear comes between.
 */
#include "program_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

#include "files.h"

namespace reliability {

namespace {

constexpr auto time_limit = std::chrono::seconds(10);
constexpr std::string_view input_name = ".input";
constexpr std::string_view output_name = ".output";
constexpr std::string_view report_name = ".report";

// Null stands for a run with no fault: run_program then passes no settings, and child_environment
// preloads no shim.
const char* mode_name(fault how) {
  switch (how) {
    case fault::none:
      return nullptr;
    case fault::count:
      return "count";
    case fault::crash:
      return "crash";
    case fault::fail:
      return "fail";
    case fault::full:
      return "full";
  }
  return nullptr;
}

/// The environment of the child: ours, less anything that steers the shim or
/// the console, plus the shim's settings.
std::vector<std::string> child_environment(const std::vector<std::string>& shim_env) {
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view item(*entry);
    // Inherited copies must go, or the child could hold the same name twice, with the parent's
    // value ahead of the one added below.
    if (item.starts_with("HOTEL_FAULT_") || item.starts_with("LD_PRELOAD=") ||
        item.starts_with("ASAN_OPTIONS=") || item.starts_with("NO_COLOR=")) {
      continue;
    }
    env.emplace_back(item);
  }
  env.emplace_back("NO_COLOR=1");
  if (!shim_env.empty()) env.emplace_back(std::string("LD_PRELOAD=") + HOTEL_FAULT_SHIM);
  env.insert(env.end(), shim_env.begin(), shim_env.end());
  return env;
}

// Runs in the child between fork and exec: no allocation from here on.
[[noreturn]] void become_program(const char* dir, const char* input, const char* output, char* const argv[],
                                 char* const envp[]) {
  // Both files are opened before the chdir, so their paths still resolve from the parent's folder;
  // argv[0] is resolved after it.
  const int in = ::open(input, O_RDONLY);
  const int out = ::open(output, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // _exit skips the exit handlers and the stdio buffers copied from the parent, which exit would
  // run and flush a second time.
  if (in < 0 || out < 0 || ::chdir(dir) != 0) ::_exit(126);
  ::dup2(in, STDIN_FILENO);
  ::dup2(out, STDOUT_FILENO);
  ::dup2(out, STDERR_FILENO);
  ::close(in);
  ::close(out);
  ::execve(argv[0], argv, envp);
  ::_exit(127);
}

// Polls for the child's end; nullopt means it was killed at the time limit, so a hung program
// cannot hang the tests.
std::optional<int> wait_limited(pid_t pid) {
  const auto deadline = std::chrono::steady_clock::now() + time_limit;
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      if (WIFEXITED(status)) return WEXITSTATUS(status);
      // A death by signal is told apart as shells do it: SIGABRT, 6, gives 134.
      if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
      return std::nullopt;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace

void work_dir::write(std::string_view name, std::string_view content) const {
  support::write_file(path() / name, content);
}

std::optional<std::string> work_dir::read(std::string_view name) const {
  // A missing file gives nullopt, an empty one "".
  if (!exists(name)) return std::nullopt;
  return support::read_file(path() / name);
}

bool work_dir::exists(std::string_view name) const { return std::filesystem::exists(path() / name); }

// Empties the folder but keeps the folder itself, so path() stays valid.
void work_dir::clear() const {
  for (const auto& entry : std::filesystem::directory_iterator(path())) {
    std::filesystem::remove_all(entry.path());
  }
}

run_result run_program(const work_dir& dir, std::string_view input, fault how, long at,
                       const std::vector<std::string>& args) {
  std::vector<std::string> shim_env;
  if (const char* name = mode_name(how)) {
    shim_env.emplace_back(std::string("HOTEL_FAULT_MODE=") + name);
    shim_env.emplace_back("HOTEL_FAULT_AT=" + std::to_string(at));
    shim_env.emplace_back("HOTEL_FAULT_REPORT=" + (dir.path() / report_name).string());
  }
  return run_with(dir, input, args, shim_env);
}

run_result run_with(const work_dir& dir, std::string_view input, const std::vector<std::string>& args,
                    const std::vector<std::string>& shim_env) {
  // The run's own files live beside the data files; their names are none of
  // the program's, so the shim leaves them alone.
  dir.write(input_name, input);
  const auto report = dir.path() / report_name;
  std::filesystem::remove(report);
  auto env = child_environment(shim_env);
  // execve wants null-ended arrays of pointers. These point into the strings of env, which must
  // not change or go before the fork.
  std::vector<char*> envp;
  envp.reserve(env.size() + 1);
  for (auto& item : env) envp.push_back(item.data());
  envp.push_back(nullptr);
  std::vector<std::string> words{HOTEL_PLAIN_BINARY};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  // The paths are built before the fork because the child may not allocate.
  const std::string dir_path = dir.path().string();
  const std::string input_path = (dir.path() / input_name).string();
  const std::string output_path = (dir.path() / output_name).string();
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    become_program(dir_path.c_str(), input_path.c_str(), output_path.c_str(), argv.data(), envp.data());
  }
  run_result result;
  // The output is read only after the wait, when the child has finished writing it.
  result.status = wait_limited(pid);
  result.output = support::read_file(dir.path() / output_name);
  result.report = support::read_file(report);
  for (const auto name : {input_name, output_name, report_name}) {
    std::filesystem::remove(dir.path() / name);
  }
  return result;
}

long count_calls(const work_dir& dir, std::string_view input, const std::vector<std::string>& args) {
  const auto result = run_program(dir, input, fault::count, 0, args);
  // -1 marks a run that left no report, apart from a count of 0.
  return result.report.empty() ? -1 : std::stol(result.report);
}

}  // namespace reliability
