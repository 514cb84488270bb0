#pragma once

// Runs the plain program once in a directory of its own, its input given
// whole through a file on standard input (the program then reads key waits as
// one character of that input), with the fault injection library preloaded.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scoped_temp_dir.h"

#ifndef HOTEL_PLAIN_BINARY
#error "HOTEL_PLAIN_BINARY must name the program built without sanitizers"
#endif
#ifndef HOTEL_FAULT_SHIM
#error "HOTEL_FAULT_SHIM must name the fault injection library"
#endif

namespace reliability {

/// What the shim is told to do for one run.
enum class fault { none, count, crash, fail, full };

/// Exit status of a run that the shim ended at its crash point.
inline constexpr int crashed = 77;

struct run_result {
  /// Exit status; 128 + signal number when a signal ended it; nullopt when the
  /// run had to be killed after the time limit.
  std::optional<int> status;
  /// Everything written to the standard output and the standard error.
  std::string output;
  /// The shim's report: the count in count mode, "k kind name" of the call it
  /// acted on otherwise, "" when it acted on none.
  std::string report;
};

/// A fresh temporary working directory, removed with its content at the end.
class work_dir {
 public:
  [[nodiscard]] const std::filesystem::path& path() const noexcept { return dir_.path(); }
  void write(std::string_view name, std::string_view content) const;
  /// The whole file, nullopt when it is missing.
  [[nodiscard]] std::optional<std::string> read(std::string_view name) const;
  [[nodiscard]] bool exists(std::string_view name) const;
  /// Removes every file in the directory.
  void clear() const;

 private:
  support::scoped_temp_dir dir_{"hotel-rel-"};
};

/// Runs the program in `dir` on `input` (with the command-line arguments
/// `args`, none for the menu), with the shim in mode `how` acting at call
/// `at`. Killed after a few seconds.
run_result run_program(const work_dir& dir, std::string_view input, fault how = fault::none, long at = 0,
                       const std::vector<std::string>& args = {});

/// Runs the program in `dir` on `input` with the command-line arguments
/// `args`, the shim preloaded when `shim_env` is not empty, its settings then
/// being `shim_env` ("HOTEL_FAULT_...=value"). Killed after a few seconds.
run_result run_with(const work_dir& dir, std::string_view input, const std::vector<std::string>& args,
                    const std::vector<std::string>& shim_env);

/// The counted calls of a clean run: the shim's count.
long count_calls(const work_dir& dir, std::string_view input, const std::vector<std::string>& args = {});

}  // namespace reliability
