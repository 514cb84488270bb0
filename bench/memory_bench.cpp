// The program's peak resident memory for one visit over a large data file,
// against the same visit over a file of a few records: a file is read one
// record at a time, so the peak must not grow with it.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench_files.h"
#include "data/records/files.h"
#include "data/records/records.h"

#ifndef HOTEL_BINARY
#error "HOTEL_BINARY must name the built program"
#endif

namespace {

/// One visit: the data file it reads, how that file of `records` records is
/// written, and the keys that make the visit, after which the input ends.
struct visit {
  std::string_view file;
  void (*write)(std::ofstream& out, std::int64_t records);
  std::string_view keys;
  /// The program's arguments: none for a visit of the menu, a command's words.
  std::vector<std::string> (*args)(std::int64_t records) = nullptr;
};

/// A taxi charge, whose income table reads every stored charge.
const visit shipping_visit{data::shipping_file,
                           [](std::ofstream& out, std::int64_t records) {
                             bench::write_samples<data::charge_record>(out, 0, records);
                           },
                           "s\nt\n100\n"};

/// A bill of three rooms that stand last in the file, after the other guests.
const visit bill_visit{data::information_file,
                       [](std::ofstream& out, std::int64_t records) {
                         bench::write_samples<data::guest_record>(out, 0, records - 3);
                         out << "101 Ole Lund Bergen 556 S 87.5 2\n"
                                "202 Kari Holm Tromso 557 D 120 4\n"
                                "403 Per Dahl Bodo 558 T 99.9 1\n";
                       },
                       "b\n3\n101\n202\n403\n"};

/// The day report of the journal's last day.
const visit day_report_visit{
    data::journal_file, bench::write_journal, "", [](std::int64_t records) {
      return std::vector<std::string>{"report", "day", bench::journal_date(records - 1)};
    }};

/// The program's peak resident set in KiB for `v` over `records` records,
/// nullopt when it did not end with status 0.
std::optional<long> peak_kib(const visit& v, std::int64_t records) {
  const auto dir =
      std::filesystem::current_path() / ("memory-" + std::string(v.file) + "-" + std::to_string(records));
  std::filesystem::create_directories(dir);
  {
    std::ofstream out(dir / v.file, std::ios::out | std::ios::trunc | std::ios::binary);
    v.write(out, records);
    std::ofstream(dir / "keys", std::ios::binary) << v.keys;
  }
  const std::string where = dir.string();
  const std::string keys = (dir / "keys").string();
  std::vector<std::string> words{HOTEL_BINARY};
  if (v.args != nullptr) {
    for (std::string& word : v.args(records)) words.push_back(std::move(word));
  }
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) return std::nullopt;
  if (pid == 0) {
    // Only async-signal-safe calls until exec.
    const int in = ::open(keys.c_str(), O_RDONLY);
    const int null = ::open("/dev/null", O_WRONLY);
    if (in < 0 || null < 0 || ::chdir(where.c_str()) != 0 || ::dup2(in, 0) < 0 || ::dup2(null, 1) < 0 ||
        ::dup2(null, 2) < 0) {
      ::_exit(126);
    }
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  const bool ended = ::wait4(pid, &status, 0, &usage) == pid;
  std::filesystem::remove_all(dir);
  if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return usage.ru_maxrss;  // KiB on Linux
}

void peak_memory(benchmark::State& state, const visit& v, std::int64_t many) {
  for (auto _ : state) {
    const auto few_kib = peak_kib(v, bench::few_records);
    const auto many_kib = peak_kib(v, many);
    if (!few_kib || !many_kib || *few_kib <= 0) return state.SkipWithError("the visit did not end normally");
    state.counters["few_records"] = static_cast<double>(bench::few_records);
    state.counters["many_records"] = static_cast<double>(many);
    state.counters["few_kib"] = static_cast<double>(*few_kib);
    state.counters["many_kib"] = static_cast<double>(*many_kib);
  }
}

}  // namespace

namespace bench {

void register_memory_benchmarks() {
  benchmark::RegisterBenchmark("peak_memory/shipping", peak_memory, shipping_visit, many_charges)
      ->Iterations(1)
      ->Repetitions(1);
  benchmark::RegisterBenchmark("peak_memory/bill", peak_memory, bill_visit, many_guests)
      ->Iterations(1)
      ->Repetitions(1);
  benchmark::RegisterBenchmark("peak_memory/report_day", peak_memory, day_report_visit, many_journal_lines)
      ->Iterations(1)
      ->Repetitions(1);
}

}  // namespace bench
