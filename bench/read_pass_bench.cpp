// The read pass of each record kind against its floor: reading the same file
// and splitting it into whitespace-delimited items, converting nothing.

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
#include "data/records/record_io.h"
#include "data/records/records.h"

namespace {

template <data::record R>
void read_floor(benchmark::State& state, std::int64_t records) {
  const std::string& name = bench::data_file<R>(records);
  for (auto _ : state) {
    const bench::split_count count = bench::split_items(name);
    benchmark::DoNotOptimize(count);
    if (count.items == 0) {
      state.SkipWithError("the file holds no item");
      break;
    }
  }
}

template <data::record R>
void read_pass(benchmark::State& state, std::int64_t records) {
  const std::string& name = bench::data_file<R>(records);
  std::ifstream in;
  for (auto _ : state) {
    std::int64_t seen = 0;
    const auto pass = data::read_pass<R>(in, name, [&seen](const R& r) {
      benchmark::DoNotOptimize(&r);
      ++seen;
    });
    if (pass.ended != data::outcome::done || seen != records) {
      state.SkipWithError("the pass did not read every record");
      break;
    }
  }
}

template <data::record R>
void register_kind() {
  for (const std::int64_t records : bench::record_counts) {
    const std::string suffix = std::string(bench::kind_name<R>()) + "/" + std::to_string(records);
    benchmark::RegisterBenchmark(("read_floor/" + suffix).c_str(), read_floor<R>, records)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(("read_pass/" + suffix).c_str(), read_pass<R>, records)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
}

}  // namespace

namespace bench {

/// The floor: read(2) in 64 KiB chunks, each item seen once as a view into
/// the chunk (an item cut by a chunk's end is joined in a string first).
split_count split_items(const std::string& name) {
  split_count count;
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return count;
  std::array<char, 1 << 16> chunk{};
  std::string cut;  // the start of an item that the chunk's end cut
  const auto take = [&count](std::string_view item) {
    benchmark::DoNotOptimize(item.data());
    ++count.items;
    count.item_bytes += static_cast<std::int64_t>(item.size());
  };
  for (;;) {
    const ssize_t got = ::read(fd, chunk.data(), chunk.size());
    if (got <= 0) break;
    const char* p = chunk.data();
    const char* const end = p + got;
    while (p < end) {
      const char* const start = p;
      while (p < end && !data::is_blank(*p)) ++p;
      if (p == end) {
        cut.append(start, p);
        break;
      }
      if (cut.empty()) {
        if (p > start) take({start, static_cast<std::size_t>(p - start)});
      } else {
        cut.append(start, p);
        take(cut);
        cut.clear();
      }
      while (p < end && data::is_blank(*p)) ++p;
    }
  }
  if (!cut.empty()) take(cut);
  ::close(fd);
  return count;
}

void register_read_benchmarks() {
  register_kind<data::guest_record>();
  register_kind<data::party_record>();
  register_kind<data::payroll_record>();
  register_kind<data::charge_record>();
}

}  // namespace bench
