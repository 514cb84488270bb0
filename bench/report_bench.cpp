// `hotel report day` over a journal of a million lines against the floor of
// that file: reading it with read(2) and splitting it into items, converting
// nothing. The program run is the whole command: its start, the snapshot,
// the pass over the journal and the report of one day.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_files.h"
#include "data/files.h"

#ifndef HOTEL_BINARY
#error "HOTEL_BINARY must name the built program"
#endif

namespace {

/// The folder of a journal of `lines` lines, written on first use.
const std::string& journal_folder(std::int64_t lines) {
  static std::string folder;
  if (folder.empty()) {
    folder = "journal-" + std::to_string(lines);
    std::filesystem::create_directories(folder);
    std::ofstream out(folder + "/" + std::string(data::journal_file), std::ios::out | std::ios::binary);
    bench::write_journal(out, lines);
  }
  return folder;
}

void journal_floor(benchmark::State& state, std::int64_t lines) {
  const std::string name = journal_folder(lines) + "/" + std::string(data::journal_file);
  for (auto _ : state) {
    const bench::split_count count = bench::split_items(name);
    benchmark::DoNotOptimize(count);
    if (count.items == 0) return state.SkipWithError("the journal holds no item");
  }
}

/// Runs `hotel report day DATE` in `folder`, its output to /dev/null; true
/// when it ended with status 0.
bool report_day(const std::string& folder, const std::string& date) {
  std::string program = HOTEL_BINARY;
  std::string report = "report";
  std::string day = "day";
  std::string when = date;
  char* argv[] = {program.data(), report.data(), day.data(), when.data(), nullptr};
  const pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    if (null < 0 || ::chdir(folder.c_str()) != 0 || ::dup2(null, 0) < 0 || ::dup2(null, 1) < 0 ||
        ::dup2(null, 2) < 0) {
      ::_exit(126);
    }
    ::execv(argv[0], argv);
    ::_exit(127);
  }
  int status = 0;
  return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void day_report(benchmark::State& state, std::int64_t lines) {
  const std::string& folder = journal_folder(lines);
  const std::string date = bench::journal_date(lines - 1);
  for (auto _ : state) {
    if (!report_day(folder, date)) return state.SkipWithError("the report did not end with status 0");
  }
}

}  // namespace

namespace bench {

void register_report_benchmarks() {
  const std::string suffix = "journal/" + std::to_string(many_journal_lines);
  benchmark::RegisterBenchmark(("report_floor/" + suffix).c_str(), journal_floor, many_journal_lines)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark(("report_day/" + suffix).c_str(), day_report, many_journal_lines)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
}

}  // namespace bench
