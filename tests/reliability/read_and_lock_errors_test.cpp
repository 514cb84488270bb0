// A read error on the journal and a lock the system refuses, as the shim
// makes them for the plain program: the receipts report says the journal
// could not be read and ends with 1, wherever the failed read falls; a
// correction whose lock the system refuses (not another terminal's hold)
// fails at once, without waiting for another terminal.

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

#include "program_run.h"

namespace {

using reliability::run_with;
using reliability::work_dir;

constexpr std::string_view at = "2026-12-24T10:00:00+01:00 ann pts/1 ";
constexpr int receipts = 3000;

/// A journal of `receipts` checkouts, some 300 kB: several reads in each
/// pass of the report.
std::string checkouts() {
  std::string text;
  for (int n = 1; n <= receipts; ++n) {
    text += std::string(at) + "checkout " + std::to_string(n) +
            " 1 101 Ann Lee Rome 555 S 150 3 450 0 67.5 22.5 540\n";
  }
  return text;
}

std::size_t count_of(const std::string& text, std::string_view part) {
  std::size_t count = 0;
  for (std::size_t found = text.find(part); found != std::string::npos; found = text.find(part, found + 1)) {
    ++count;
  }
  return count;
}

struct read_case {
  const char* name;
  int failed_read;  ///< the read of journal.txt that fails, 1-based
};

class ReceiptsOverAReadError : public ::testing::TestWithParam<read_case> {};

TEST_P(ReceiptsOverAReadError, SayTheJournalCouldNotBeReadAndEndWithOne) {
  const work_dir dir;
  dir.write("journal.txt", checkouts());
  const auto run = run_with(dir, "", {"report", "receipts", "--csv"},
                            {"HOTEL_FAULT_READ_OF=journal.txt",
                             "HOTEL_FAULT_READ_FAILS=" + std::to_string(GetParam().failed_read)});
  EXPECT_EQ(run.status, 1) << run.output.substr(0, 400);
  EXPECT_NE(run.output.find("hotel: journal.txt could not be read\n"), std::string::npos)
      << run.output.substr(0, 400);
  EXPECT_LT(count_of(run.output, ",540,false,"), static_cast<std::size_t>(receipts)) << "not every receipt";
}

// The first pass over the journal takes the first few reads, the second
// pass the rest.
INSTANTIATE_TEST_SUITE_P(Reads, ReceiptsOverAReadError,
                         ::testing::Values(read_case{"First", 1}, read_case{"Third", 3},
                                           read_case{"InTheSecondPass", 8}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(ReceiptsOverAReadError, WithoutOneListEveryReceiptAndEndWithZero) {
  const work_dir dir;
  dir.write("journal.txt", checkouts());
  const auto run = run_with(dir, "", {"report", "receipts", "--csv"}, {"HOTEL_FAULT_READ_OF=journal.txt"});
  EXPECT_EQ(run.status, 0) << run.output.substr(0, 400);
  EXPECT_EQ(count_of(run.output, ",540,false,"), static_cast<std::size_t>(receipts));
}

struct lock_case {
  const char* name;
  int error;  ///< what the system says to every lock asked for
  bool busy;  ///< the error says another process holds the lock
};

class RefusedLock : public ::testing::TestWithParam<lock_case> {};

TEST_P(RefusedLock, FailsTheCorrectionWaitingOnlyForAHold) {
  const lock_case& c = GetParam();
  const work_dir dir;
  const std::string guest = "101 Ann Lee Rome 555 S 150 3\n";
  dir.write("information.txt", guest);
  const auto run = run_with(dir, "", {"cancel", "room", "101", "--reason", "no show"},
                            {"HOTEL_FAULT_LOCK_ERRNO=" + std::to_string(c.error)});
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("hotel: the data files could not be locked or settled; nothing was changed\n"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("waiting for another terminal") != std::string::npos, c.busy) << run.output;
  EXPECT_EQ(dir.read("information.txt"), guest);
  EXPECT_FALSE(dir.exists("journal.txt"));
}

INSTANTIATE_TEST_SUITE_P(Errors, RefusedLock,
                         ::testing::Values(lock_case{"NoLocksLeft", ENOLCK, false},
                                           lock_case{"HeldElsewhere", EAGAIN, true},
                                           lock_case{"HeldElsewhereAsDenied", EACCES, true}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
