// A full rewrite through data::replacement, keeping every record, against
// its floor: copying the same file and syncing the copy once.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

#include "bench_files.h"
#include "data/records/file_procedures.h"
#include "data/records/records.h"

namespace {

constexpr std::string_view copy_name = "copy.txt";

/// The floor: read(2) and write(2) in 64 KiB chunks, one fsync at the end.
bool copy_and_sync(const std::string& from) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  const int out = ::open(copy_name.data(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  bool ok = out >= 0;
  std::array<char, 1 << 16> chunk{};
  while (ok) {
    const ssize_t got = ::read(in, chunk.data(), chunk.size());
    if (got <= 0) {
      ok = got == 0;
      break;
    }
    ok = ::write(out, chunk.data(), static_cast<std::size_t>(got)) == got;
  }
  ok = ok && ::fsync(out) == 0;
  if (out >= 0) ::close(out);
  ::close(in);
  return ok;
}

template <data::record R>
void replace_floor(benchmark::State& state, std::int64_t records) {
  const std::string& name = bench::data_file<R>(records);
  for (auto _ : state) {
    if (!copy_and_sync(name)) {
      state.SkipWithError("the copy failed");
      break;
    }
  }
  ::unlink(copy_name.data());
}

template <data::record R>
void replacement(benchmark::State& state, std::int64_t records) {
  const std::string& name = bench::data_file<R>(records);
  std::ifstream in;
  std::ofstream scratch;
  for (auto _ : state) {
    data::replacement rewrite(scratch, name);
    const auto pass = data::read_pass<R>(in, name, [&rewrite](const R& r) { rewrite.keep(r); });
    if (pass.ended != data::outcome::done || rewrite.commit(pass) != data::outcome::done) {
      state.SkipWithError("the replacement failed");
      break;
    }
  }
}

template <data::record R>
void register_kind() {
  for (const std::int64_t records : bench::record_counts) {
    const std::string suffix = std::string(bench::kind_name<R>()) + "/" + std::to_string(records);
    benchmark::RegisterBenchmark(("replace_floor/" + suffix).c_str(), replace_floor<R>, records)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(("replacement/" + suffix).c_str(), replacement<R>, records)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
}

}  // namespace

namespace bench {

// The two kinds of file the program rewrites: information.txt at checkout
// and accounting.txt at every payroll entry.
void register_replacement_benchmarks() {
  register_kind<data::guest_record>();
  register_kind<data::payroll_record>();
}

}  // namespace bench
