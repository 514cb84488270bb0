// The journal's reports run whole by the built program (its start, the
// snapshot, the passes over the journal, the report to /dev/null) over
// journals of 10k, 100k and 1M lines, each against floors run in the same
// process: cat of the journal to /dev/null, and an awk program that does the
// same filtering over the same file. Each report's peak resident memory is
// kept as a counter, to compare across the sizes.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench_files.h"
#include "data/records/files.h"
#include "run_program.h"

#ifndef HOTEL_BINARY
#error "HOTEL_BINARY must name the built program"
#endif

namespace {

constexpr std::array<std::int64_t, 3> journal_sizes{10'000, 100'000, 1'000'000};

/// The folder of a journal of `lines` lines, written on first use.
const std::string& journal_folder(std::int64_t lines) {
  static std::map<std::int64_t, std::string> folders;
  std::string& folder = folders[lines];
  if (folder.empty()) {
    folder = "journal-" + std::to_string(lines);
    std::filesystem::create_directories(folder);
    std::ofstream out(folder + "/" + std::string(data::journal_file), std::ios::out | std::ios::binary);
    bench::write_journal(out, lines);
  }
  return folder;
}

using bench::run_end;
using bench::run_in;

/// A middle line's date, room and receipt number: what each report looks for.
struct wanted {
  std::string date;
  std::string room;
  std::string receipt;
};

wanted middle_of(std::int64_t lines) {
  const std::int64_t middle = lines / 2 / 6 * 6;  // a booking line: its room is booked once
  const data::journal_entry booking = bench::journal_sample(middle);
  return {bench::journal_date(middle), std::to_string(std::get<data::booking_entry>(booking.body).guest.room),
          std::to_string(1 + middle / 6)};
}

/// Each measured command and its floor, the same filtering in awk.
enum class report_kind { receipts, day, room, receipt };

std::vector<std::string> program_words(report_kind kind, const wanted& w) {
  switch (kind) {
    case report_kind::receipts:
      return {HOTEL_BINARY, "report", "receipts"};
    case report_kind::day:
      return {HOTEL_BINARY, "report", "day", w.date};
    case report_kind::room:
      return {HOTEL_BINARY, "report", "journal", "--room", w.room};
    default:
      return {HOTEL_BINARY, "receipt", w.receipt};
  }
}

std::vector<std::string> awk_words(report_kind kind, const wanted& w) {
  const std::string file(data::journal_file);
  switch (kind) {
    case report_kind::receipts:
      return {"awk", R"($4 == "checkout" || $4 == "void" { print $5, $1, $2, $NF })", file};
    case report_kind::day:
      return {"awk", "-v", "d=" + w.date, R"(substr($1, 1, 10) == d { print })", file};
    case report_kind::room:
      return {
          "awk", "-v", "r=" + w.room,
          R"($4 == "booking" || $4 == "checkout" { for (i = 5; i <= NF; i++) if ($i == r) { print; next } })",
          file};
    default:
      return {"awk", "-v", "n=" + w.receipt, R"(($4 == "checkout" || $4 == "void") && $5 == n { print })",
              file};
  }
}

void measure(benchmark::State& state, const std::vector<std::string>& words, std::int64_t lines) {
  const std::string& folder = journal_folder(lines);
  std::int64_t peak = 0;
  for (auto _ : state) {
    const run_end end = run_in(folder, words);
    if (!end.ok) return state.SkipWithError("the command did not end with status 0");
    peak = std::max(peak, end.peak_kib);
  }
  state.counters["peak_kib"] = static_cast<double>(peak);
}

void command(benchmark::State& state, report_kind kind, std::int64_t lines) {
  measure(state, program_words(kind, middle_of(lines)), lines);
}

void awk_floor(benchmark::State& state, report_kind kind, std::int64_t lines) {
  measure(state, awk_words(kind, middle_of(lines)), lines);
}

void cat_floor(benchmark::State& state, std::int64_t lines) {
  measure(state, {"cat", std::string(data::journal_file)}, lines);
}

}  // namespace

namespace bench {

void register_report_benchmarks() {
  const std::array<std::pair<const char*, report_kind>, 4> kinds{{{"receipts", report_kind::receipts},
                                                                  {"day", report_kind::day},
                                                                  {"room", report_kind::room},
                                                                  {"receipt", report_kind::receipt}}};
  const auto name = [](std::string_view measured, std::string_view kind, std::int64_t lines) {
    std::string text(measured);
    text.append("/").append(kind).append("/").append(std::to_string(lines));
    return text;
  };
  for (const std::int64_t lines : journal_sizes) {
    for (const auto& [kind_name, kind] : kinds) {
      benchmark::RegisterBenchmark(name("report_run", kind_name, lines).c_str(), command, kind, lines)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
      benchmark::RegisterBenchmark(name("report_awk", kind_name, lines).c_str(), awk_floor, kind, lines)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
    }
    benchmark::RegisterBenchmark(name("report_cat", "all", lines).c_str(), cat_floor, lines)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
}

}  // namespace bench
