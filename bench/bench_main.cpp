// Runs every benchmark in a fresh directory of its own, on the disk the
// caller names in HOTEL_BENCH_DIR (a file system that syncs, as the clerk's
// does; a RAM disk would make every fsync free) or else in the temporary
// directory. The data files are written there, once per size, when first used.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

namespace bench {
void register_read_benchmarks();
void register_replacement_benchmarks();
void register_program_benchmarks();
}  // namespace bench

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  // A program that ends early must fail its benchmark, not end the run.
  std::signal(SIGPIPE, SIG_IGN);
  const char* base = std::getenv("HOTEL_BENCH_DIR");
  std::string pattern = ((base != nullptr && *base != '\0') ? fs::path(base) : fs::temp_directory_path()) /
                        "hotel-bench-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::cerr << "cannot create a directory from " << pattern << '\n';
    return 2;
  }
  const fs::path dir = pattern;
  fs::current_path(dir);

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  bench::register_read_benchmarks();
  bench::register_replacement_benchmarks();
  bench::register_program_benchmarks();
  benchmark::AddCustomContext("work_dir", dir.string());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  std::error_code ignored;
  fs::current_path(dir.parent_path(), ignored);
  fs::remove_all(dir, ignored);
  return 0;
}
