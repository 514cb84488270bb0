// Runs every benchmark in a fresh directory of its own, on the disk the
// caller names in HOTEL_BENCH_DIR (a file system that syncs, as the clerk's
// does; a RAM disk would make every fsync free) or else in the temporary
// directory. The data files are written there, once per size, when first used.

#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "bench_files.h"
#include "scoped_temp_dir.h"

namespace bench {
void register_read_benchmarks();
void register_replacement_benchmarks();
void register_program_benchmarks();
void register_memory_benchmarks();
void register_report_benchmarks();
void register_screen_benchmarks();
void register_commit_benchmarks();
void register_scale_benchmarks();
void register_calendar_benchmarks();
}  // namespace bench

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  // A program that ends early must fail its benchmark, not end the run.
  std::signal(SIGPIPE, SIG_IGN);
  const char* base = std::getenv("HOTEL_BENCH_DIR");
  std::optional<support::scoped_temp_dir> dir;
  try {
    dir.emplace("hotel-bench-",
                (base != nullptr && *base != '\0') ? fs::path(base) : fs::temp_directory_path());
    dir->enter();
  } catch (const std::exception& e) {
    std::cerr << "cannot make the benchmarks' directory: " << e.what() << '\n';
    return 2;
  }

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  bench::register_read_benchmarks();
  bench::register_replacement_benchmarks();
  bench::register_program_benchmarks();
  bench::register_memory_benchmarks();
  bench::register_report_benchmarks();
  bench::register_screen_benchmarks();
  bench::register_commit_benchmarks();
  bench::register_scale_benchmarks();
  bench::register_calendar_benchmarks();
  benchmark::AddCustomContext("work_dir", dir->path().string());
  benchmark::AddCustomContext("few_records", std::to_string(bench::few_records));
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
