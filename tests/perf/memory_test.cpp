// The program's peak resident memory does not grow with its files: a
// shipping visit and the income report over a million stored charges, a
// bill of three rooms over a hundred thousand guests, and the period report
// and the close over a journal of a million lines, each against the same
// visit over ten records. The program is the plain build (hotel_plain): the sanitizers'
// shadow memory would hide its own. Its input is a file, so the key wait
// takes one character of it, and the input's end closes the program.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "command_run.h"
#include "files.h"
#include "scoped_temp_dir.h"

#ifndef HOTEL_PLAIN_BINARY
#error "HOTEL_PLAIN_BINARY must name the program built without sanitizers"
#endif

namespace {

namespace fs = std::filesystem;

constexpr std::string_view time_program = "/usr/bin/time";
constexpr double allowed_growth = 1.10;

using work_dir = support::scoped_temp_dir;

using support::read_file;
using support::write_file;

std::int64_t line_count(std::string_view text) { return std::count(text.begin(), text.end(), '\n'); }

/// One run of the plain program under /usr/bin/time.
struct visit {
  int status = -1;
  long peak_kib = 0;  ///< maximum resident set size, KiB
  std::uintmax_t output_bytes = 0;
  std::string output_tail;  ///< the last bytes it wrote
};

/// Runs the program with `args` in `dir` on `input`, reading all it writes.
visit run_visit(const work_dir& dir, std::string_view input, const std::vector<std::string>& args) {
  const fs::path input_file = dir / "input.keys";
  const fs::path peak_file = dir / "peak.kib";
  write_file(input_file, input);
  std::vector<std::string> words{"-f", "%M", "-o", peak_file.string(), HOTEL_PLAIN_BINARY};
  words.insert(words.end(), args.begin(), args.end());
  const support::run_result run =
      support::run(dir.path(), words, {.program = std::string(time_program), .input = input_file});
  constexpr std::size_t tail = 4096;
  visit result;
  result.status = run.status;
  result.output_bytes = run.out.size();
  result.output_tail = run.out.substr(run.out.size() - std::min(run.out.size(), tail));
  result.peak_kib = std::atol(read_file(peak_file).c_str());
  return result;
}

/// `count` charge lines of both branches.
std::string charges(std::int64_t count) {
  std::string text;
  for (std::int64_t i = 0; i < count; ++i) {
    text += i % 2 == 0 ? "Taxi 123.457 12.3457\n" : "Shipper 100 110\n";
  }
  return text;
}

/// `count` salon bookings, each of a day of its own.
std::string parties(std::int64_t count) {
  std::string text;
  for (std::int64_t i = 0; i < count; ++i) text += "4 50 soon" + std::to_string(i) + '\n';
  return text;
}

/// `count` guest lines, the last three of rooms 101, 202 and 403, the others
/// of rooms no bill pays.
std::string guests(std::int64_t count) {
  std::string text;
  for (std::int64_t i = 0; i + 3 < count; ++i) {
    text += std::to_string(1000 + i) + " Anna Berg Oslo 555 D 150 3\n";
  }
  text +=
      "101 Ole Lund Bergen 556 S 87.5 2\n202 Kari Holm Tromso 557 D 120 4\n403 Per Dahl Bodo 558 T 99.9 1\n";
  return text;
}

/// `count` journal lines over four weeks, in the order of their days: a
/// booking, its checkout, a salon booking and a taxi charge in turn.
std::string journal_lines(std::int64_t count) {
  std::string text;
  constexpr std::int64_t days = 28;
  for (std::int64_t i = 0; i < count; ++i) {
    const std::int64_t day = 1 + i * days / count;
    text +=
        "2026-12-" + std::string(day < 10 ? "0" : "") + std::to_string(day) + "T10:00:00+01:00 ann pts/1 ";
    switch (i % 4) {
      case 0:
        text += "booking 500 Anna Berg Oslo 555 D 150 3\n";
        break;
      case 1:
        text += "checkout " + std::to_string(i / 4 + 1) +
                " 1 500 Anna Berg Oslo 555 D 150 3 450 0 67.5 22.5 540\n";
        break;
      case 2:
        text += "salon 4 50 2026-12-31\n";
        break;
      default:
        text += "charge Taxi 100 10\n";
        break;
    }
  }
  return text;
}

struct memory_case {
  std::string_view name;
  std::string_view file;
  std::string (*content)(std::int64_t);
  std::int64_t few;
  std::int64_t many;
  std::string_view keys;
  /// Lines the visit adds to the file (removes, when negative).
  std::int64_t lines_after;
  /// Output bytes a visit writes at least per stored record.
  std::uintmax_t bytes_per_record;
  /// The command's words; none for the menu.
  std::vector<std::string> args;
  /// What the visit's output ends with.
  std::string_view ending = "Press any key to return main menu.";
};

void PrintTo(const memory_case& c, std::ostream* out) { *out << c.name; }

class PeakMemory : public ::testing::TestWithParam<memory_case> {};

// The kernel counts a process's resident pages in batches, so one run's peak
// may read a few hundred KiB above what the program touched. A pair of visits
// over the bound is measured again, up to three runs of each in all, and the
// least of each is the program's own figure: a program whose memory grows
// with its file grows in every run.
constexpr int runs_at_most = 3;

TEST_P(PeakMemory, StaysWithinTenPercentOfTheVisitOverTenRecords) {
  const memory_case& c = GetParam();
  std::array<long, 2> least{};
  for (int run = 0; run < runs_at_most; ++run) {
    std::size_t at = 0;
    for (const std::int64_t records : {c.few, c.many}) {
      const work_dir dir("hotel-perf-");
      write_file(dir / c.file, c.content(records));
      const visit v = run_visit(dir, c.keys, c.args);
      ASSERT_EQ(v.status, 0) << c.name << " over " << records << " records";
      ASSERT_GT(v.peak_kib, 0) << "no figure from " << time_program;
      EXPECT_NE(v.output_tail.find(c.ending), std::string::npos) << v.output_tail;
      // A table of every record shows that the visit read the whole file.
      EXPECT_GE(v.output_bytes, static_cast<std::uintmax_t>(records) * c.bytes_per_record);
      EXPECT_EQ(line_count(read_file(dir / c.file)), records + c.lines_after);
      least[at] = run == 0 ? v.peak_kib : std::min(least[at], v.peak_kib);
      ++at;
    }
    if (static_cast<double>(least[1]) <= static_cast<double>(least[0]) * allowed_growth) break;
  }
  const long few = least[0];
  const long many = least[1];
  EXPECT_LE(static_cast<double>(many), static_cast<double>(few) * allowed_growth)
      << c.name << ": " << many << " KiB over " << c.many << " records, " << few << " KiB over " << c.few;
}

INSTANTIATE_TEST_SUITE_P(
    Visits, PeakMemory,
    ::testing::Values(
        // A taxi charge of 100, the key, and the end of input at the main menu.
        memory_case{"shipping", "shipping.txt", charges, 10, 1'000'000, "s\nt\n100\n", 1, 100, {}},
        // Rooms 101, 202 and 403 paid; the key is the line break after 403.
        memory_case{"bill", "information.txt", guests, 10, 100'000, "b\n3\n101\n202\n403\n", -3, 0, {}},
        // A row of every charge, then the fees of each branch.
        memory_case{"income_report",
                    "shipping.txt",
                    charges,
                    10,
                    1'000'000,
                    "",
                    0,
                    30,
                    {"report", "income"},
                    "Hotel fees by branch"},
        // A row of every salon booking.
        memory_case{
            "salon_report", "party.txt", parties, 10, 1'000'000, "", 0, 30, {"report", "salon"}, "-\n"},
        // The period's sums by day and by source, its corrections last.
        memory_case{"period_report",
                    "journal.txt",
                    journal_lines,
                    10,
                    1'000'000,
                    "",
                    0,
                    0,
                    {"report", "period", "--from", "2026-12-01", "--to", "2026-12-31"},
                    "Corrections from 2026-12-01 to 2026-12-31"},
        // The close of every line, its own appended.
        memory_case{"close",
                    "journal.txt",
                    journal_lines,
                    10,
                    1'000'000,
                    "",
                    1,
                    0,
                    {"close"},
                    "Print it with: hotel report close 1"}),
    [](const auto& visit_case) { return std::string(visit_case.param.name); });

}  // namespace
