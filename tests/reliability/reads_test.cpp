// Reads in place of the program's own files (the last byte before an
// append, the journal's tail, journal.pending) that the system cuts short or
// a signal interrupts: the program reads on until it has what it asked for or
// the file's end, and does just what it does when every read is whole.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "data/books/intent.h"
#include "journal_agreement.h"
#include "program_run.h"
#include "scenarios.h"

namespace reliability {
namespace {

/// The shim's settings for reads that are interrupted or short.
const std::vector<std::vector<std::string>> read_faults{{"HOTEL_FAULT_READS=interrupt"},
                                                        {"HOTEL_FAULT_READS=short"}};

/// The journal without its first field, the time of each line.
std::string journal_without_times(const work_dir& dir) {
  std::string kept;
  const std::string journal = dir.read("journal.txt").value_or("");
  for (std::size_t from = 0; from < journal.size();) {
    const std::size_t end = journal.find('\n', from);
    const std::size_t blank = journal.find(' ', from);
    kept += journal.substr(blank, end - blank) + '\n';
    from = end == std::string::npos ? journal.size() : end + 1;
  }
  return kept;
}

/// What a run left that a run with whole reads must leave the same.
struct outcome_of_run {
  std::optional<int> status;
  std::string output;
  snapshot files;
  std::string journal;
  std::optional<std::string> pending;
};

/// Seeds the folder with `before`, runs the steps, each its input and its
/// words, and notes what they left.
outcome_of_run run_steps(const snapshot& before,
                         const std::vector<std::pair<std::string, std::vector<std::string>>>& steps,
                         const std::vector<std::string>& faults) {
  work_dir dir;
  seed(dir, before);
  outcome_of_run left;
  for (const auto& [input, args] : steps) {
    const run_result run = run_with(dir, input, args, faults);
    left.status = run.status;
    left.output += run.output;
  }
  left.files = take_snapshot(dir);
  left.journal = journal_without_times(dir);
  left.pending = dir.read("journal.pending");
  EXPECT_EQ(journal_disagreement(dir, before), "");
  return left;
}

void expect_same(const outcome_of_run& faulted, const outcome_of_run& whole, std::string_view faults) {
  EXPECT_EQ(faulted.status, whole.status) << faults << "\n" << faulted.output;
  EXPECT_EQ(faulted.output, whole.output) << faults;
  EXPECT_EQ(faulted.files, whole.files) << faults;
  EXPECT_EQ(faulted.journal, whole.journal) << faults;
  EXPECT_EQ(faulted.pending, whole.pending) << faults;
}

// A booking appends to information.txt and to the journal after a look at
// each one's last byte; a second booking's run finds journal.pending and the
// journal's first lines that the first one wrote.
TEST(ReadsInPlace, BookingsThroughShortOrInterruptedReadsStoreWhatWholeReadsStore) {
  snapshot before;
  before[index_of("information.txt")] = guests_before;
  before[index_of("party.txt")] = party_before;
  const std::vector<std::pair<std::string, std::vector<std::string>>> steps{
      {std::string(booking_input), {}},
      {"r\nS\n1\nEva\nLund\nOslo\n556\n120\n2\n103\nn\nq\n", {}},
      {"", {"cancel", "room", "205", "--reason", "wrong room"}},
  };
  const outcome_of_run whole = run_steps(before, steps, {});
  ASSERT_EQ(whole.status, 0) << whole.output;
  ASSERT_NE(whole.files[index_of("information.txt")]->find(booked_guest), std::string::npos) << whole.output;
  for (const auto& faults : read_faults) expect_same(run_steps(before, steps, faults), whole, faults.front());
}

// A change found under way at the start is settled after a read of
// journal.pending to its end and of the journal's tail past the size it
// names.
TEST(ReadsInPlace, AChangeUnderWayIsSettledThroughShortOrInterruptedReads) {
  snapshot before;
  before[index_of("information.txt")] = guests_before;
  // The journal's opening lines, written by a first change; then a change
  // begun on the sizes the folder has now, and left.
  work_dir first;
  seed(first, before);
  ASSERT_EQ(run_with(first, "", {"cancel", "room", "205", "--reason", "wrong room"}, {}).status, 0);
  const std::string journal = first.read("journal.txt").value_or("");
  const std::string guests = first.read("information.txt").value_or("");
  const std::string under_way = data::intent_record(
      {static_cast<std::int64_t>(journal.size()), static_cast<std::int64_t>(guests.size())});
  ASSERT_TRUE(under_way.ends_with("P\n")) << under_way;

  const auto settled = [&](const std::vector<std::string>& faults) {
    work_dir dir;
    seed(dir, take_snapshot(first));
    dir.write("journal.txt", journal);
    dir.write("journal.pending", under_way);
    outcome_of_run left;
    const run_result run = run_with(dir, "q\n", {}, faults);
    left.status = run.status;
    left.output = run.output;
    left.files = take_snapshot(dir);
    left.journal = journal_without_times(dir);
    left.pending = dir.read("journal.pending");
    return left;
  };
  const outcome_of_run whole = settled({});
  ASSERT_EQ(whole.status, 1) << whole.output;
  ASSERT_TRUE(whole.pending.has_value());
  EXPECT_TRUE(whole.pending->ends_with("D\n")) << *whole.pending;
  for (const auto& faults : read_faults) expect_same(settled(faults), whole, faults.front());
}

}  // namespace
}  // namespace reliability
