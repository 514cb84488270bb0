// `hotel check` and `hotel report salon` run whole by the built program over
// a year's journal and more (10k, 1M and 3M lines), each against an awk
// program doing the same work over the same journal in the same run. The
// check's folder: a booking, its checkout and a payroll entry in turn,
// chained as the program chains them, so that the check links every line
// again, with the data files that agree with them, so that only the journal
// grows. The
// salon's: one line in five a salon booking, the rest payroll entries, with
// party.txt holding every booking. Each command's peak resident memory is
// kept as a counter, to compare across the sizes. And each correction's hold
// of the exclusive lock over the same folders and an empty one, its syncs
// made to return at once, so that what is timed is its own work in the lock.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "data/books/journal.h"
#include "data/books/journal_chain.h"
#include "run_program.h"

#ifndef HOTEL_BINARY
#error "HOTEL_BINARY must name the built program"
#endif
#ifndef HOTEL_SYNC_NONE_PRELOAD
#error "HOTEL_SYNC_NONE_PRELOAD must name the library that makes every sync return at once"
#endif

namespace {

constexpr std::array<std::int64_t, 3> scale_sizes{10'000, 1'000'000, 3'000'000};
constexpr std::string_view origin = "2026-12-24T10:00:00+01:00 ann pts/1 ";
constexpr std::string_view payroll_line = "payroll S 8 12.8 51.2 S 8 12.8 51.2\n";

enum class scale_kind { check, salon };

/// Writes `text` to `path`.
void write_text(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::out | std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

/// Journal lines chained as the program chains them, from a journal begun
/// empty: the first line added is the chain line.
class chained_lines {
 public:
  /// Adds `line` (ended by a line feed) to `text` with its hash.
  void add(std::string& text, const std::string& line) {
    if (previous_.empty()) {
      previous_ = std::string(data::empty_journal_hash);
      add(text, std::string(origin) + "chain " + previous_ + '\n');
    }
    if (!data::append_chained(text, line, previous_, links_)) std::abort();
  }
  /// The hash of the last line added; empty before the first.
  [[nodiscard]] const std::string& last() const noexcept { return previous_; }
  void go_on_from(std::string hash) { previous_ = std::move(hash); }

 private:
  data::chain_links links_;
  std::string previous_;
};

/// The journal of a booking, its checkout and a payroll entry in turn,
/// chained, and the files that agree with it; the chain's last hash.
std::string write_check_folder(const std::string& folder, std::int64_t lines) {
  std::ofstream journal(folder + "/journal.txt", std::ios::out | std::ios::binary | std::ios::trunc);
  std::string chunk;
  std::int64_t receipt = 0;
  chained_lines chain;
  for (std::int64_t i = 0; i < lines; ++i) {
    switch (i % 3) {
      case 0:
        chain.add(chunk, std::string(origin) + "booking 101 Ann Lee Rome 555 S 150 3\n");
        break;
      case 1:
        chain.add(chunk, std::string(origin) + "checkout " + std::to_string(++receipt) +
                             " 1 101 Ann Lee Rome 555 S 150 3 450 0 67.5 22.5 540\n");
        break;
      default:
        chain.add(chunk, std::string(origin) + std::string(payroll_line));
        break;
    }
    if (chunk.size() >= std::size_t{1} << 16) {
      journal.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
      chunk.clear();
    }
  }
  journal.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
  write_text(folder + "/information.txt", lines % 3 == 1 ? "101 Ann Lee Rome 555 S 150 3\n" : "");
  write_text(folder + "/accounting.txt", lines >= 3 ? "S 8 12.8 51.2\n" : "");
  return chain.last();
}

/// The journal of a salon booking in five lines, and party.txt of every booking.
void write_salon_folder(const std::string& folder, std::int64_t lines) {
  std::ofstream journal(folder + "/journal.txt", std::ios::out | std::ios::binary | std::ios::trunc);
  std::ofstream party(folder + "/party.txt", std::ios::out | std::ios::binary | std::ios::trunc);
  std::string chunk;
  std::string records;
  for (std::int64_t i = 0; i < lines; ++i) {
    chunk += origin;
    if (i % 5 == 0) {
      std::array<char, 32> date{};
      std::snprintf(date.data(), date.size(), "%02d/%02d/2027", static_cast<int>(1 + i / 5 % 28),
                    static_cast<int>(1 + i / 140 % 12));
      const std::string record = "4 50 " + std::string(date.data());
      chunk += "salon " + record + '\n';
      records += record + '\n';
    } else {
      chunk += payroll_line;
    }
    if (chunk.size() >= std::size_t{1} << 16) {
      journal.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
      party.write(records.data(), static_cast<std::streamsize>(records.size()));
      chunk.clear();
      records.clear();
    }
  }
  journal.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
  party.write(records.data(), static_cast<std::streamsize>(records.size()));
  write_text(folder + "/accounting.txt", "S 8 12.8 51.2\n");
}

/// The folder of `kind` at `lines` journal lines, written on first use.
const std::string& scale_folder(scale_kind kind, std::int64_t lines) {
  static std::map<std::pair<scale_kind, std::int64_t>, std::string> folders;
  std::string& folder = folders[{kind, lines}];
  if (folder.empty()) {
    folder = std::string(kind == scale_kind::check ? "check-" : "salon-") + std::to_string(lines);
    std::filesystem::create_directories(folder);
    if (kind == scale_kind::check) {
      write_check_folder(folder, lines);
    } else {
      write_salon_folder(folder, lines);
    }
  }
  return folder;
}

std::vector<std::string> program_words(scale_kind kind) {
  if (kind == scale_kind::check) return {HOTEL_BINARY, "check"};
  return {HOTEL_BINARY, "report", "salon"};
}

/// The floor: the rooms booked and not checked out and each job's last line,
/// printed at the end; or each salon line's record and time.
std::vector<std::string> awk_words(scale_kind kind) {
  if (kind == scale_kind::check) {
    return {"awk",
            R"($4 == "booking" { r[$5] = $0; next } $4 == "checkout" { delete r[$7]; next })"
            R"($4 == "payroll" { p[$5] = $0 } END { for (k in r) print r[k]; for (k in p) print p[k] })",
            "journal.txt"};
  }
  return {"awk", R"($4 == "salon" { print $5, $6, $7, $1 })", "journal.txt"};
}

void measure(benchmark::State& state, scale_kind kind, const std::vector<std::string>& words,
             std::int64_t lines) {
  const std::string& folder = scale_folder(kind, lines);
  std::int64_t peak = 0;
  for (auto _ : state) {
    const bench::run_end end = bench::run_in(folder, words);
    if (!end.ok) return state.SkipWithError("the command did not end with status 0");
    peak = std::max(peak, end.peak_kib);
  }
  state.counters["peak_kib"] = static_cast<double>(peak);
}

void command(benchmark::State& state, scale_kind kind, std::int64_t lines) {
  measure(state, kind, program_words(kind), lines);
}

void awk_floor(benchmark::State& state, scale_kind kind, std::int64_t lines) {
  measure(state, kind, awk_words(kind), lines);
}

// ---- a correction's hold of the exclusive lock ------------------------------

constexpr std::array<std::int64_t, 4> hold_sizes{0, 10'000, 1'000'000, 3'000'000};
/// The records each correction has of its own, one for each run.
constexpr int corrected_records = 300;

enum class correction { refund, cancel_salon, reverse_charge };

/// The check's folder of `lines` lines, with charges, salon bookings and
/// checkouts of their own after it, a record for each correction to take.
const std::string& hold_folder(std::int64_t lines) {
  static std::map<std::int64_t, std::string> folders;
  std::string& folder = folders[lines];
  if (folder.empty()) {
    folder = "hold-" + std::to_string(lines);
    std::filesystem::create_directories(folder);
    chained_lines chain;
    chain.go_on_from(write_check_folder(folder, lines));
    std::ofstream journal(folder + "/journal.txt", std::ios::out | std::ios::binary | std::ios::app);
    std::string shipping;
    std::string party;
    std::string added;
    for (int i = 0; i < corrected_records; ++i) {
      const std::string charge = "Taxi " + std::to_string(100 + i) + " 10";
      shipping += charge + '\n';
      chain.add(added, std::string(origin) + "charge " + charge + '\n');
      std::array<char, 32> date{};
      std::snprintf(date.data(), date.size(), "%02d/%02d/2028", 1 + i % 28, 1 + i / 28);
      const std::string record = "4 50 " + std::string(date.data());
      party += record + '\n';
      chain.add(added, std::string(origin) + "salon " + record + '\n');
    }
    // The receipts to refund: the journal's own checkouts, or as many of their own.
    for (std::int64_t i = lines / 3; i < corrected_records; ++i) {
      chain.add(added, std::string(origin) + "checkout " + std::to_string(i + 1) +
                           " 1 101 Ann Lee Rome 555 S 150 3 450 0 67.5 22.5 540\n");
    }
    journal.write(added.data(), static_cast<std::streamsize>(added.size()));
    write_text(folder + "/shipping.txt", shipping);
    write_text(folder + "/party.txt", party);
  }
  return folder;
}

/// The words of the `n`-th correction of `kind`, 1-based.
std::vector<std::string> correction_words(correction kind, int n) {
  switch (kind) {
    case correction::refund:
      return {"refund", std::to_string(n), "--reason", "bench"};
    case correction::cancel_salon: {
      std::array<char, 32> date{};
      std::snprintf(date.data(), date.size(), "%02d/%02d/2028", 1 + (n - 1) % 28, 1 + (n - 1) / 28);
      return {"cancel", "salon", date.data(), "--reason", "bench"};
    }
    default:
      return {"reverse", "charge", std::to_string(n), "--reason", "bench"};
  }
}

/// The hold of the exclusive lock in strace's log at `path`, in seconds: from
/// the return of the fcntl that takes the write lock to the one that
/// releases it; a negative value when the log has none.
double exclusive_hold(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  double taken = -1;
  while (std::getline(in, line)) {
    if (line.find("fcntl(") == std::string::npos) continue;
    // The time of the call is the line's first item, or its second after the process's number.
    std::size_t time_at = 0;
    if (const std::size_t blank = line.find(' '); line.substr(0, blank).find('.') == std::string::npos) {
      time_at = blank;
    }
    const double start = std::strtod(line.c_str() + time_at, nullptr);
    if (line.find("F_WRLCK") != std::string::npos && line.find(" = 0 <") != std::string::npos) {
      taken = start + std::strtod(line.c_str() + line.rfind('<') + 1, nullptr);
    } else if (taken >= 0 && line.find("F_UNLCK") != std::string::npos) {
      return start - taken;
    }
  }
  return -1;
}

/// One correction after another over the folder, each run under strace with
/// its syncs made to return at once, timed by its hold of the lock.
void hold(benchmark::State& state, correction kind, std::int64_t lines) {
  const std::string& folder = hold_folder(lines);
  static std::map<std::pair<correction, std::int64_t>, int> made;
  int& n = made[{kind, lines}];
  for (auto _ : state) {
    if (++n > corrected_records) return state.SkipWithError("no record is left to correct");
    std::vector<std::string> words{"strace",
                                   "--seccomp-bpf",
                                   "-f",
                                   "-ttt",
                                   "-T",
                                   "-e",
                                   "trace=fcntl",
                                   "-E",
                                   std::string("LD_PRELOAD=") + HOTEL_SYNC_NONE_PRELOAD,
                                   "-o",
                                   ".strace",
                                   HOTEL_BINARY};
    const std::vector<std::string> correcting = correction_words(kind, n);
    words.insert(words.end(), correcting.begin(), correcting.end());
    if (!bench::run_in(folder, words).ok) {
      return state.SkipWithError("the correction did not end with status 0");
    }
    const double held = exclusive_hold(folder + "/.strace");
    if (held < 0) return state.SkipWithError("the correction took no write lock");
    state.SetIterationTime(held);
  }
}

}  // namespace

namespace bench {

void register_scale_benchmarks() {
  const std::array<std::pair<const char*, scale_kind>, 2> kinds{
      {{"check", scale_kind::check}, {"salon", scale_kind::salon}}};
  for (const std::int64_t lines : scale_sizes) {
    for (const auto& [kind_name, kind] : kinds) {
      const std::string size = std::string("/") + kind_name + "/" + std::to_string(lines);
      benchmark::RegisterBenchmark(("scale_run" + size).c_str(), command, kind, lines)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
      benchmark::RegisterBenchmark(("scale_awk" + size).c_str(), awk_floor, kind, lines)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
    }
  }
  const std::array<std::pair<const char*, correction>, 3> corrections{
      {{"refund", correction::refund},
       {"cancel_salon", correction::cancel_salon},
       {"reverse_charge", correction::reverse_charge}}};
  for (const std::int64_t lines : hold_sizes) {
    for (const auto& [name, kind] : corrections) {
      benchmark::RegisterBenchmark(("scale_hold/" + std::string(name) + "/" + std::to_string(lines)).c_str(),
                                   hold, kind, lines)
          ->Unit(benchmark::kMillisecond)
          ->UseManualTime()
          ->Iterations(5);
    }
  }
}

}  // namespace bench
