// The fault injection library itself: it counts what a run does to the data
// files, stops at the call it is told, and makes that call alone fail.

#include <gtest/gtest.h>

#include <string>

#include "program_run.h"
#include "scenarios.h"

namespace reliability {
namespace {

class FaultShim : public ::testing::Test {
 protected:
  void SetUp() override {
    snapshot s;
    s[index_of("information.txt")] = guests_before;
    s[index_of("party.txt")] = party_before;
    seed(dir_, s);
  }
  work_dir dir_;
};

TEST_F(FaultShim, CountIsTheNumberOfCrashPointsARunReaches) {
  const long calls = count_calls(dir_, booking_input);
  ASSERT_GT(calls, 0);
  SetUp();
  EXPECT_EQ(run_program(dir_, booking_input, fault::crash, calls).status, crashed);
  SetUp();
  const auto past = run_program(dir_, booking_input, fault::crash, calls + 1);
  EXPECT_EQ(past.status, 1) << past.output;
  EXPECT_EQ(past.report, "");
  EXPECT_EQ(dir_.read("information.txt"), guests_before + booked_guest);
}

TEST_F(FaultShim, CrashEndsTheRunBeforeTheCallIsMade) {
  // The booking's last counted call is the creation of party.txt, made after
  // the guest record is stored.
  std::filesystem::remove(dir_.path() / "party.txt");
  const long calls = count_calls(dir_, booking_input);
  SetUp();
  std::filesystem::remove(dir_.path() / "party.txt");
  const auto crash = run_program(dir_, booking_input, fault::crash, calls);
  EXPECT_EQ(crash.status, crashed);
  EXPECT_EQ(crash.report, std::to_string(calls) + " open party.txt\n");
  EXPECT_FALSE(dir_.exists("party.txt"));
  EXPECT_EQ(dir_.read("information.txt"), guests_before + booked_guest);
}

TEST_F(FaultShim, FailMakesOnlyTheChosenCallFail) {
  const long calls = count_calls(dir_, booking_input);
  for (long k = 1; k <= calls; ++k) {
    SetUp();
    const auto run = run_program(dir_, booking_input, fault::fail, k);
    if (run.report.find(" write information.txt") == std::string::npos) continue;
    // The one write of the booking: the record is refused, nothing else is.
    EXPECT_NE(run.output.find("Error writing the file"), std::string::npos) << run.output;
    EXPECT_EQ(dir_.read("information.txt"), guests_before);
    EXPECT_EQ(dir_.read("party.txt"), party_before);
    return;
  }
  FAIL() << "the booking's write was never counted";
}

TEST_F(FaultShim, WithoutAModeTheProgramRunsUntouched) {
  const auto run = run_program(dir_, booking_input, fault::none);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.report, "");
  EXPECT_EQ(dir_.read("information.txt"), guests_before + booked_guest);
}

}  // namespace
}  // namespace reliability
