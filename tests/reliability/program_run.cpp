/*
 * Runs the tested program once in a work folder, feeding its input from a file and, when asked,
 * preloading a shim that injects a fault. run_program turns the fault into environment settings
 * and hands them to run_with, which does the launch and gathers status, output and the shim's
 * report. count_calls is such a run in count mode, its report read as a number. Input and report
 * lie among the data files only while a run lasts.
 */
#include "program_run.h"

#include <chrono>

#include "command_run.h"
#include "files.h"

namespace reliability {

namespace {

constexpr auto time_limit = std::chrono::seconds(10);
constexpr std::string_view input_name = ".input";
constexpr std::string_view report_name = ".report";

// Null for fault::none is what keeps run_program from setting any shim variable.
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

}  // namespace

void work_dir::write(std::string_view name, std::string_view content) const {
  support::write_file(path() / name, content);
}

// A missing file gives nullopt and an empty one "", so callers can tell them apart.
std::optional<std::string> work_dir::read(std::string_view name) const {
  if (!exists(name)) return std::nullopt;
  return support::read_file(path() / name);
}

bool work_dir::exists(std::string_view name) const { return std::filesystem::exists(path() / name); }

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
  // The run's input lives beside the data files; its name is none of the
  // program's, so the shim leaves it alone.
  dir.write(input_name, input);
  const auto report = dir.path() / report_name;
  // A report left from an earlier run would otherwise be taken for this one's.
  std::filesystem::remove(report);
  support::run_options how{.program = HOTEL_PLAIN_BINARY,
                           .input = dir.path() / input_name,
                           // Nothing of ours steers the shim or the console.
                           .unset = {"HOTEL_FAULT_", "LD_PRELOAD=", "ASAN_OPTIONS=", "NO_COLOR="},
                           .env = {"NO_COLOR=1"},
                           .merge_error = true,
                           .limit = time_limit};
  // With no settings the shim is not loaded at all, so a plain run goes without it.
  if (!shim_env.empty()) how.env.emplace_back(std::string("LD_PRELOAD=") + HOTEL_FAULT_SHIM);
  how.env.insert(how.env.end(), shim_env.begin(), shim_env.end());
  const support::run_result run = support::run(dir.path(), args, how);
  run_result result;
  // A run stopped at the time limit keeps an empty status, which equals no expected exit code.
  if (!run.timed_out) result.status = run.status;
  result.output = run.out;
  result.report = support::read_file(report);
  std::filesystem::remove(dir.path() / input_name);
  std::filesystem::remove(report);
  return result;
}

// Gives -1 when the run left no report; a report of "12" gives 12.
long count_calls(const work_dir& dir, std::string_view input, const std::vector<std::string>& args) {
  const auto result = run_program(dir, input, fault::count, 0, args);
  return result.report.empty() ? -1 : std::stol(result.report);
}

}  // namespace reliability
