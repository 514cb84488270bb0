#pragma once

// A house's folder for the server tests: its journal made by the program
// itself, through the screens on piped input and the correction commands,
// as a clerk makes it; and the export of it, run as the clerk runs it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "command_run.h"
#include "files.h"

namespace db_test {

/// Runs the menu on each of `visits`, one run each, as a clerk's visits to the screens.
inline void visit_screens(const std::filesystem::path& folder, const std::vector<std::string>& visits) {
  for (std::size_t i = 0; i < visits.size(); ++i) {
    const std::filesystem::path input = folder / ("visit-" + std::to_string(i));
    support::write_file(input, visits[i]);
    (void)support::run_in(folder, {}, HOTEL_BINARY, input.string());
    std::filesystem::remove(input);
  }
}

/// Runs a command in `folder` that must succeed.
inline void command(const std::filesystem::path& folder, const std::vector<std::string>& words) {
  const support::run_result run = support::run_in(folder, words);
  ASSERT_EQ(run.status, 0) << run.out << run.err;
}

inline support::run_result export_house(const std::filesystem::path& folder, const std::string& conninfo,
                                        const std::string& house) {
  return support::run_in(folder, {"export", "--db", conninfo, "--house", house});
}

/// The line `hotel export` ends with.
inline std::string sent_line(long sent, const std::string& house, long held) {
  return "Sent " + std::to_string(sent) + " journal lines of house " + house +
         "; the server holds the journal up to line " + std::to_string(held) + ".\n";
}

/// The journal's lines.
inline long journal_lines(const std::filesystem::path& folder) {
  const std::string text = support::read_file(folder / "journal.txt");
  long lines = 0;
  for (const char c : text) lines += c == '\n' ? 1 : 0;
  return lines;
}

/// A journal of `lines` branch charges, each of its own amount, as the
/// program writes them.
inline void write_charges(const std::filesystem::path& folder, long lines) {
  std::string text;
  for (long i = 1; i <= lines; ++i) {
    text += "2027-01-04T10:00:00+01:00 ann pts/1 charge Taxi " + std::to_string(i) + ' ' +
            std::to_string(i / 10) + '.' + std::to_string(i % 10) + '\n';
  }
  support::write_file(folder / "journal.txt", text);
}

/// `hotel export` started in the background, to be killed at a moment the
/// test chooses; killed at the end if still running.
class running_export {
 public:
  running_export(const std::filesystem::path& folder, const std::string& conninfo, const std::string& house) {
    std::vector<std::string> words{HOTEL_BINARY, "export", "--db", conninfo, "--house", house};
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const std::string where = folder.string();
    pid_ = ::fork();
    if (pid_ == 0) {
      const int quiet = ::open("/dev/null", O_RDWR);
      ::dup2(quiet, 0);
      ::dup2(quiet, 1);
      ::dup2(quiet, 2);
      if (::chdir(where.c_str()) == 0) ::execv(argv[0], argv.data());
      ::_exit(127);
    }
  }
  running_export(const running_export&) = delete;
  running_export& operator=(const running_export&) = delete;
  ~running_export() {
    if (!ended_) {
      kill();
      (void)wait();
    }
  }

  void kill() const { ::kill(pid_, SIGKILL); }
  /// True once it has ended.
  bool ended() {
    if (!ended_ && ::waitpid(pid_, &status_, WNOHANG) == pid_) ended_ = true;
    return ended_;
  }
  /// Its exit status once it ended; 128 + the signal when one ended it.
  int wait() {
    if (!ended_ && ::waitpid(pid_, &status_, 0) == pid_) ended_ = true;
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_);
  }

 private:
  pid_t pid_ = -1;
  int status_ = 0;
  bool ended_ = false;
};

}  // namespace db_test
