#pragma once

// Runs the built program with no terminal, as a script or a cron job runs its
// commands: in a given folder, with the given words, its standard output and
// error read back whole. HOTEL_BINARY names the program unless told.

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "files.h"

namespace support {

struct run_result {
  int status = -1;
  std::string out;
  std::string err;
};

/// The word quoted for the shell, whatever it holds.
inline std::string shell_word(std::string_view word) {
  std::string q = "'";
  for (const char c : word) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

/// Runs `program` with `args` in `folder`, standard input from /dev/null (or
/// `input`, a file), its output and error through files of its own.
inline run_result run_in(const std::filesystem::path& folder, const std::vector<std::string>& args,
                         const std::string& program = HOTEL_BINARY, const std::string& input = "/dev/null") {
  static std::atomic<int> runs{0};
  const std::string name = "hotel-run-" + std::to_string(::getpid()) + '-' + std::to_string(runs++);
  const std::filesystem::path out = std::filesystem::temp_directory_path() / (name + ".out");
  const std::filesystem::path err = std::filesystem::temp_directory_path() / (name + ".err");
  std::string command = "cd " + shell_word(folder.string()) + " && exec " + shell_word(program);
  for (const std::string& arg : args) command += ' ' + shell_word(arg);
  command += " <" + shell_word(input) + " >" + shell_word(out.string()) + " 2>" + shell_word(err.string());
  const int raw = std::system(command.c_str());
  run_result result;
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  result.out = support::read_file(out);
  result.err = support::read_file(err);
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return result;
}

}  // namespace support
