// A correction holds the folder's exclusive lock as long over a long journal
// as over a short one: it reads the journal before it takes the lock, and
// under it only the lines written since. Each correction is made over a
// journal of a few lines and over one of a hundred thousand, in turns in the
// same test, under strace, which logs each fcntl(2) and read(2): what counts
// is the bytes read from the return of the call that takes the write lock to
// the call that releases it. Bytes, not milliseconds: the hold's time, which
// is printed too, is mostly its syncs, and a machine busy with other tests'
// syncs makes it vary by more than a read of the whole journal would add. The
// program is the plain build (hotel_plain).

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <ostream>
#include <sstream>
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

constexpr std::string_view strace = "/usr/bin/strace";
constexpr std::string_view at = "2026-12-24T10:00:00+01:00 ann pts/1 ";
constexpr int long_journal = 100'000;
constexpr int runs = 3;
// Over the long journal, a look at its last block may read one block (64 KiB)
// where the short journal is read whole; the whole long journal is some 5 MB.
constexpr long allowed_more = 2L << 16;

struct correction_case {
  std::string_view name;
  /// The folder's files but the journal, and the journal's lines after the filler.
  std::string (*files)(const support::scoped_temp_dir&);
  /// The words of the `run`-th correction, each of a record of its own.
  std::vector<std::string> (*words)(int run);
  std::string_view done;  ///< what its output starts with
};

void PrintTo(const correction_case& c, std::ostream* out) { *out << c.name; }

std::string charges(const support::scoped_temp_dir& dir) {
  std::string shipping;
  for (int i = 0; i < runs; ++i) shipping += "Taxi " + std::to_string(100 + i) + " 10\n";
  support::write_file(dir.path() / "shipping.txt", shipping);
  return {};
}

std::string checkouts(const support::scoped_temp_dir& /*dir*/) {
  std::string lines;
  for (int i = 1; i <= runs; ++i) {
    lines += std::string(at) + "checkout " + std::to_string(i) +
             " 1 101 Ann Lee Rome 555 S 150 3 450 0 67.5 22.5 540\n";
  }
  return lines;
}

/// The salon booked on the first days of March 2027, each by its line.
std::string salon_days(const support::scoped_temp_dir& dir) {
  std::string party;
  std::string lines;
  for (int i = 1; i <= runs; ++i) {
    const std::string record = "4 50 0" + std::to_string(i) + "/03/2027";
    party += record + '\n';
    lines += std::string(at) + "salon " + record + '\n';
  }
  support::write_file(dir.path() / "party.txt", party);
  return lines;
}

/// Nothing but the journal: each run reserves a room of its own.
std::string no_files(const support::scoped_temp_dir& /*dir*/) { return {}; }

/// Reservations 1 to 3 in 2099, each by its line.
std::string reservations(const support::scoped_temp_dir& dir) {
  std::string file;
  std::string lines;
  for (int i = 1; i <= runs; ++i) {
    const std::string record = std::to_string(i) + " 1" + std::to_string(10 + i) +
                               " Ann Lee Rome 555 S 150 2099-03-0" + std::to_string(i) + " 2";
    file += record + '\n';
    lines += std::string(at) + "reserve " + record + '\n';
  }
  support::write_file(dir.path() / "reservations.txt", file);
  return lines;
}

struct lock_hold {
  double ms = 0;   ///< from the write lock taken to its release
  long bytes = 0;  ///< read in between
};

/// The hold of the exclusive lock in strace's log `log`; nothing when none is there.
std::optional<lock_hold> exclusive_hold(const std::string& log) {
  std::istringstream in(log);
  std::string line;
  std::optional<double> taken;
  long bytes = 0;
  while (std::getline(in, line)) {
    // "<seconds> <call>(<arguments>) = <result> <<duration>>"
    const std::size_t call = line.find(' ') + 1;
    const std::size_t result = line.rfind(" = ");
    if (call == 0 || result == std::string::npos) continue;
    const std::string_view name = std::string_view(line).substr(call);
    const double start = std::strtod(line.c_str(), nullptr);
    if (name.starts_with("fcntl(")) {
      if (line.find("F_WRLCK") != std::string::npos && line.compare(result, 5, " = 0 ") == 0) {
        taken = start + std::strtod(line.c_str() + line.rfind('<') + 1, nullptr);
      } else if (taken && line.find("F_UNLCK") != std::string::npos) {
        return lock_hold{(start - *taken) * 1000, bytes};
      }
    } else if (taken && (name.starts_with("read(") || name.starts_with("pread64("))) {
      bytes += std::max(0L, std::strtol(line.c_str() + result + 3, nullptr, 10));
    }
  }
  return std::nullopt;
}

class CorrectionLock : public ::testing::TestWithParam<correction_case> {};

TEST_P(CorrectionLock, HoldsTheLockAsLongOverALongJournalAsOverAShortOne) {
  const correction_case& c = GetParam();
  const support::scoped_temp_dir short_journal{"hotel-lock-short-"};
  const support::scoped_temp_dir long_one{"hotel-lock-long-"};
  std::string filler;
  for (int i = 0; i < long_journal; ++i) filler += std::string(at) + "charge Shipper 100 110\n";
  support::write_file(short_journal.path() / "journal.txt", c.files(short_journal));
  support::write_file(long_one.path() / "journal.txt", filler + c.files(long_one));
  std::array<std::vector<lock_hold>, 2> held;
  for (int run = 0; run < runs; ++run) {
    // Which goes first alternates.
    for (const std::size_t which :
         run % 2 == 0 ? std::array<std::size_t, 2>{0, 1} : std::array<std::size_t, 2>{1, 0}) {
      const auto& dir = which == 0 ? short_journal : long_one;
      const std::filesystem::path log = dir.path() / ".strace";
      std::vector<std::string> words{
          "-ttt", "-T", "-e", "trace=fcntl,read,pread64", "-o", log.string(), HOTEL_PLAIN_BINARY};
      const std::vector<std::string> correction = c.words(run);
      words.insert(words.end(), correction.begin(), correction.end());
      const support::run_result r = support::run(dir.path(), words, {.program = std::string(strace)});
      ASSERT_EQ(r.status, 0) << r.out << r.err;
      ASSERT_TRUE(r.out.starts_with(c.done)) << r.out;
      const auto hold = exclusive_hold(support::read_file(log));
      ASSERT_TRUE(hold) << support::read_file(log);
      held[which].push_back(*hold);
    }
  }
  const auto fewest = [](const std::vector<lock_hold>& holds) {
    return std::ranges::min(holds, {}, &lock_hold::bytes);
  };
  const lock_hold over_short = fewest(held[0]);
  const lock_hold over_long = fewest(held[1]);
  std::cout << c.name << ": " << over_long.bytes << " bytes read in " << over_long.ms << " ms over "
            << long_journal << " journal lines, " << over_short.bytes << " bytes in " << over_short.ms
            << " ms over a few\n";
  EXPECT_LE(over_long.bytes, over_short.bytes + allowed_more)
      << c.name << ": " << over_long.bytes << " bytes read under the lock over " << long_journal
      << " journal lines, " << over_short.bytes << " over a few";
}

INSTANTIATE_TEST_SUITE_P(
    Corrections, CorrectionLock,
    ::testing::Values(
        correction_case{"reverse_charge", charges,
                        [](int run) {
                          return std::vector<std::string>{"reverse", "charge", std::to_string(run + 1),
                                                          "--reason", "not ours"};
                        },
                        "Charge "},
        correction_case{
            "refund", checkouts,
            [](int run) {
              return std::vector<std::string>{"refund", std::to_string(run + 1), "--reason", "unhappy"};
            },
            "Credit note "},
        correction_case{"cancel_salon", salon_days,
                        [](int run) {
                          return std::vector<std::string>{"cancel", "salon",
                                                          "0" + std::to_string(run + 1) + "/03/2027",
                                                          "--reason", "moved"};
                        },
                        "The salon booking of "},
        // A reservation's number is found from the journal, read ahead.
        correction_case{"reserve", no_files,
                        [](int run) {
                          return std::vector<std::string>{"reserve",  "--room",     std::to_string(150 + run),
                                                          "--arrive", "2099-01-01", "--nights",
                                                          "2",        "--first",    "Ann",
                                                          "--family", "Lee",        "--city",
                                                          "Rome",     "--phone",    "555",
                                                          "--charge", "150"};
                        },
                        "Reservation "},
        correction_case{"cancel_reservation", reservations,
                        [](int run) {
                          return std::vector<std::string>{"cancel", "reservation", std::to_string(run + 1),
                                                          "--reason", "ill"};
                        },
                        "Reservation "}),
    [](const auto& each) { return std::string(each.param.name); });

}  // namespace
