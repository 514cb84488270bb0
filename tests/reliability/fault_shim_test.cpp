// The fault injection library itself: it counts what a run does to the data
// files, stops at the call it is told, and makes that call alone fail.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "disk_model.h"
#include "program_run.h"
#include "scenarios.h"
#include "scoped_temp_dir.h"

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

/// The syncs a traced bill over 50 records made, and those left out, by name.
struct traced_syncs {
  std::vector<std::string> made;
  std::vector<std::string> dropped;
};

traced_syncs bill_syncs(const std::string& setting) {
  const support::scoped_temp_dir trace_dir("hotel-trace-");
  const auto trace_file = trace_dir.path() / "trace";
  work_dir dir;
  dir.write("information.txt", lines(fifty_guests()));
  std::vector<std::string> env{"HOTEL_FAULT_TRACE=" + trace_file.string()};
  if (!setting.empty()) env.push_back(setting);
  const auto run = run_with(dir, bill_input(), {}, env);
  EXPECT_EQ(run.status, 1) << run.output;
  const auto trace = read_trace(trace_file);
  traced_syncs syncs;
  for (const auto& op : trace.ops) {
    if (op.what == disk_op::kind::sync) syncs.made.push_back(op.name);
    if (op.what == disk_op::kind::folder_sync) syncs.made.emplace_back(".");
  }
  for (const auto& line : trace.dropped) syncs.dropped.push_back(line.substr(line.rfind(' ') + 1));
  return syncs;
}

TEST(FaultShimTrace, DropsTheChosenSyncOrEverySyncOfOneFile) {
  const auto all = bill_syncs("");
  ASSERT_GE(all.made.size(), 2U);
  EXPECT_TRUE(all.dropped.empty());
  // The second sync alone is left out; the others are made in their order.
  const auto second = bill_syncs("HOTEL_FAULT_DROP_SYNC=2");
  std::vector<std::string> rest = all.made;
  rest.erase(rest.begin() + 1);
  EXPECT_EQ(second.made, rest);
  EXPECT_EQ(second.dropped, std::vector<std::string>{all.made[1]});
  // Past the last sync nothing is left out.
  const auto past = bill_syncs("HOTEL_FAULT_DROP_SYNC=" + std::to_string(all.made.size() + 1));
  EXPECT_EQ(past.made, all.made);
  const auto scratch = bill_syncs("HOTEL_FAULT_DROP_SYNC_OF=rooms.txt");
  EXPECT_EQ(std::count(scratch.made.begin(), scratch.made.end(), "rooms.txt"), 0);
  EXPECT_EQ(static_cast<std::ptrdiff_t>(scratch.dropped.size()),
            std::count(all.made.begin(), all.made.end(), "rooms.txt"));
}

}  // namespace
}  // namespace reliability
