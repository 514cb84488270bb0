// Many records of the same text cost what as many distinct ones cost: `hotel
// check` over ten thousand identical charges against ten thousand distinct
// ones, each matched with the journal's line for it. The two folders are
// checked in turns in the same test and the medians compared, so a loaded
// machine slows both alike. A correction over the same folders is measured
// by the instructions it runs, counted by valgrind's callgrind, which no
// other load changes. The program is the plain build (hotel_plain), so
// that the sanitizers' own cost does not hide the program's.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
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

constexpr std::string_view at = "2026-12-24T10:00:00+01:00 ann pts/1 ";
constexpr std::string_view agrees = "Every data file is whole and agrees with journal.txt.\n";
constexpr int charges = 10'000;
constexpr int runs = 7;
constexpr double allowed_ratio = 2.0;

/// A folder of `charges` charges, each the journal's charge line names, all
/// of one amount or each of its own.
void write_charges(const support::scoped_temp_dir& dir, bool identical) {
  std::string shipping;
  std::string journal;
  for (int i = 0; i < charges; ++i) {
    const std::string charge = "Taxi " + std::to_string(identical ? 100 : 100 + i) + " 10";
    shipping += charge + '\n';
    journal += std::string(at) + "charge " + charge + '\n';
  }
  support::write_file(dir.path() / "shipping.txt", shipping);
  support::write_file(dir.path() / "journal.txt", journal);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

TEST(SameRecords, CheckOfIdenticalChargesTakesWithinTwiceTheTimeOfDistinctOnes) {
  const support::scoped_temp_dir identical{"hotel-same-"};
  const support::scoped_temp_dir distinct{"hotel-distinct-"};
  write_charges(identical, true);
  write_charges(distinct, false);
  std::array<std::vector<double>, 2> took;
  for (int run = 0; run < runs; ++run) {
    // Which goes first alternates.
    for (const std::size_t which :
         run % 2 == 0 ? std::array<std::size_t, 2>{0, 1} : std::array<std::size_t, 2>{1, 0}) {
      const auto& dir = which == 0 ? identical : distinct;
      const auto start = std::chrono::steady_clock::now();
      const support::run_result r = support::run_in(dir.path(), {"check"}, HOTEL_PLAIN_BINARY);
      const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
      ASSERT_EQ(r.status, 0) << r.out << r.err;
      ASSERT_EQ(r.out, agrees);
      took[which].push_back(spent.count());
    }
  }
  const double same = median(took[0]);
  const double apart = median(took[1]);
  EXPECT_LE(same, apart * allowed_ratio)
      << same << " ms over identical charges, " << apart << " ms over distinct ones";
}

constexpr std::string_view valgrind = "/usr/bin/valgrind";

/// The instructions that `words` run in `dir` take, as callgrind counts
/// them; the run's output in `run`.
long long instructions(const support::scoped_temp_dir& dir, const std::vector<std::string>& words,
                       support::run_result& run) {
  const std::filesystem::path counts = dir.path() / ".callgrind";
  std::vector<std::string> args{"--tool=callgrind", "--callgrind-out-file=" + counts.string(),
                                HOTEL_PLAIN_BINARY};
  args.insert(args.end(), words.begin(), words.end());
  run = support::run(dir.path(), args, {.program = std::string(valgrind)});
  const std::string text = support::read_file(counts);
  constexpr std::string_view summary = "\nsummary: ";
  const std::size_t found = text.find(summary);
  return found == std::string::npos ? -1 : std::atoll(text.c_str() + found + summary.size());
}

TEST(SameRecords, ReversalOverIdenticalChargesRunsWithinTwiceTheInstructionsOfDistinctOnes) {
  const support::scoped_temp_dir identical{"hotel-same-"};
  const support::scoped_temp_dir distinct{"hotel-distinct-"};
  write_charges(identical, true);
  write_charges(distinct, false);
  // The last charge: every record is read before it, and the journal's every line.
  const std::vector<std::string> words{"reverse", "charge", std::to_string(charges), "--reason", "not ours"};
  std::array<long long, 2> counted{};
  for (const std::size_t which : {0U, 1U}) {
    support::run_result r;
    counted.at(which) = instructions(which == 0 ? identical : distinct, words, r);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    ASSERT_TRUE(r.out.starts_with("Charge " + std::to_string(charges) + " (Taxi ")) << r.out;
    ASSERT_GT(counted.at(which), 0) << "no count from " << valgrind << ": " << r.err;
  }
  EXPECT_LE(static_cast<double>(counted[0]), static_cast<double>(counted[1]) * allowed_ratio)
      << counted[0] << " instructions over identical charges, " << counted[1] << " over distinct ones";
}

}  // namespace
