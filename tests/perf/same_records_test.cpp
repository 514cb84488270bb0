// Many records of the same text cost what as many distinct ones cost: `hotel
// check` over ten thousand identical charges against ten thousand distinct
// ones, each matched with the journal's line for it. The two folders are
// checked in turns in the same test and the medians compared, so a loaded
// machine slows both alike. The program is the plain build (hotel_plain), so
// that the sanitizers' own cost does not hide the program's.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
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

}  // namespace
