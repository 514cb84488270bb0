// The process is ended at every call the program makes on its data files, one
// crash point per run, and the files are checked after each crash: each holds
// one whole state that a clean run passes through, and the next run of the
// program, without faults, works on it normally.

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "program_run.h"
#include "scenarios.h"

namespace reliability {
namespace {

/// The tally of one sweep over the crash points.
struct crash_tally {
  long tried = 0;
  long whole = 0;
  std::vector<std::string> faults;

  void print(std::string_view what) const {
    std::cout << what << ": crash points tried: " << tried << ", data whole: " << whole << '\n';
    ::testing::Test::RecordProperty(std::string(what) + " crash points tried", static_cast<int>(tried));
    ::testing::Test::RecordProperty(std::string(what) + " data whole", static_cast<int>(whole));
  }
};

std::string shown(const std::optional<std::string>& content) {
  if (!content) return "(missing)";
  return content->size() > 400 ? content->substr(0, 400) + "..." : *content;
}

/// Where in `states` the file's content is; nullopt when it is none of them.
std::optional<std::size_t> state_index(const std::optional<std::string>& content,
                                       const std::vector<std::string>& states) {
  if (!content) return std::nullopt;
  const auto found = std::find(states.begin(), states.end(), *content);
  if (found == states.end()) return std::nullopt;
  return static_cast<std::size_t>(found - states.begin());
}

/// The data files other than `file` must not have been touched at all.
std::string others_changed(const work_dir& dir, const snapshot& before, std::string_view file) {
  const snapshot after = take_snapshot(dir);
  std::string changed;
  for (std::size_t i = 0; i < data_files.size(); ++i) {
    if (data_files[i] != file && after[i] != before[i]) changed += std::string(data_files[i]) + " changed; ";
  }
  return changed;
}

snapshot bill_seed() {
  snapshot s;
  s[index_of("information.txt")] = bill_states().front();
  return s;
}

snapshot accounting_seed() {
  snapshot s;
  s[index_of("accounting.txt")] = payroll_before;
  return s;
}

TEST(CrashPoints, BillLeavesInformationWholeAtEveryCrash) {
  const auto states = bill_states();
  const auto seeded = bill_seed();
  work_dir dir;
  seed(dir, seeded);
  const long calls = count_calls(dir, bill_input());
  ASSERT_EQ(dir.read("information.txt"), states.back()) << "a clean bill must remove the three paid rooms";
  ASSERT_GT(calls, 0);

  crash_tally tally;
  for (long k = 1; k <= calls + 1; ++k) {
    seed(dir, seeded);
    const auto crash = run_program(dir, bill_input(), fault::crash, k);
    if (k > calls) {
      // One past the last counted call: the count was complete, nothing crashes.
      EXPECT_EQ(crash.status, 1) << "crash point " << k << " lies past the count\n" << crash.output;
      EXPECT_EQ(crash.report, "");
      break;
    }
    ++tally.tried;
    const std::string at = "crash point " + crash.report;
    if (crash.status != crashed) {
      tally.faults.push_back(at + ": the program did not reach it (status " +
                             std::to_string(crash.status.value_or(-1)) + ")");
      continue;
    }
    const auto content = dir.read("information.txt");
    if (!state_index(content, states)) {
      tally.faults.push_back(at + ": information.txt is no whole state:\n" + shown(content));
      continue;
    }
    if (const auto changed = others_changed(dir, seeded, "information.txt"); !changed.empty()) {
      tally.faults.push_back(at + ": " + changed);
      continue;
    }
    // The clerk runs the same bill again; rooms already removed are simply
    // not found, and the file ends with all three paid rooms gone.
    const auto again = run_program(dir, bill_input());
    if (again.status != 1 || dir.read("information.txt") != states.back() || dir.exists("rooms.txt")) {
      tally.faults.push_back(at + ": the next bill did not end normally:\n" + shown(dir.read("information.txt")) +
                             (dir.exists("rooms.txt") ? "\n(rooms.txt left behind)" : ""));
      continue;
    }
    ++tally.whole;
  }
  tally.print("bill of 3 rooms over 50 records");
  EXPECT_EQ(tally.whole, tally.tried);
  for (const auto& f : tally.faults) ADD_FAILURE() << f;
}

TEST(CrashPoints, AccountingEntryLeavesAccountingWholeAtEveryCrash) {
  const std::vector<std::string> states{payroll_before, payroll_after};
  const auto seeded = accounting_seed();
  work_dir dir;
  seed(dir, seeded);
  const long calls = count_calls(dir, accounting_input);
  ASSERT_EQ(dir.read("accounting.txt"), payroll_after) << "a clean entry must update the Secretary totals";
  ASSERT_GT(calls, 0);

  crash_tally tally;
  for (long k = 1; k <= calls + 1; ++k) {
    seed(dir, seeded);
    const auto crash = run_program(dir, accounting_input, fault::crash, k);
    if (k > calls) {
      EXPECT_EQ(crash.status, 1) << "crash point " << k << " lies past the count\n" << crash.output;
      EXPECT_EQ(crash.report, "");
      break;
    }
    ++tally.tried;
    const std::string at = "crash point " + crash.report;
    if (crash.status != crashed) {
      tally.faults.push_back(at + ": the program did not reach it (status " +
                             std::to_string(crash.status.value_or(-1)) + ")");
      continue;
    }
    const auto content = dir.read("accounting.txt");
    const auto index = state_index(content, states);
    if (!index) {
      tally.faults.push_back(at + ": accounting.txt is no whole state:\n" + shown(content));
      continue;
    }
    if (const auto changed = others_changed(dir, seeded, "accounting.txt"); !changed.empty()) {
      tally.faults.push_back(at + ": " + changed);
      continue;
    }
    // The entry made again adds its hours once more to what was stored.
    const auto& expected = *index == 0 ? payroll_after : payroll_after_two;
    const auto again = run_program(dir, accounting_input);
    if (again.status != 1 || dir.read("accounting.txt") != expected || dir.exists("rooms.txt")) {
      tally.faults.push_back(at + ": the next entry did not end normally:\n" + shown(dir.read("accounting.txt")) +
                             (dir.exists("rooms.txt") ? "\n(rooms.txt left behind)" : ""));
      continue;
    }
    ++tally.whole;
  }
  tally.print("accounting entry over 3 records");
  EXPECT_EQ(tally.whole, tally.tried);
  for (const auto& f : tally.faults) ADD_FAILURE() << f;
}

}  // namespace
}  // namespace reliability
