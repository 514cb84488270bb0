// The disk model of the power-cut sweep: what a cut keeps of unsynced writes
// and of name changes before the folder's sync.

#include "disk_model.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

namespace reliability {
namespace {

// These helpers fill disk_op in the order of its fields: kind, inode, name, to, offset, bytes. A
// reordering of the struct must be followed here.
disk_op create(std::uint64_t inode, std::string name) {
  return {disk_op::kind::create, inode, std::move(name), "", 0, ""};
}
// No name is given: the replay finds the file of a write, truncation or sync by its inode.
disk_op write(std::uint64_t inode, std::int64_t offset, std::string bytes) {
  return {disk_op::kind::write, inode, "", "", offset, std::move(bytes)};
}
disk_op truncate(std::uint64_t inode, std::int64_t size) {
  return {disk_op::kind::truncate, inode, "", "", size, ""};
}
// The name "f" is a filler that would show only in the error for an unknown inode.
disk_op sync(std::uint64_t inode) { return {disk_op::kind::sync, inode, "f", "", 0, ""}; }
disk_op folder_sync() { return {disk_op::kind::folder_sync, 0, "", "", 0, ""}; }
// Renames and unlinks work on names alone, so their inode stays 0.
disk_op rename(std::string from, std::string to) {
  return {disk_op::kind::rename, 0, std::move(from), std::move(to), 0, ""};
}
disk_op unlink(std::string name) { return {disk_op::kind::unlink, 0, std::move(name), "", 0, ""}; }

struct model_case {
  std::string name;
  std::vector<disk_op> ops;
  disk_state lost;  ///< everything unsynced lost
  disk_state kept;  ///< everything kept
};

[[maybe_unused]] void PrintTo(const model_case& c, std::ostream* out) { *out << c.name; }

/// Every case starts from data.txt holding "old\n", inode 1.
const disk_start start{{{"data.txt", "old\n"}}, {{"data.txt", 1}}};

// Offsets follow from the start content: "old\n" is 4 bytes, so an append goes to 4 and, after
// "new\n", to 8. In RenamedUnsyncedFileIsEmpty the folder sync makes the rename durable while the
// 4 bytes written are not, so data.txt is there but empty. In InodeNumberReused the last sync
// settles the second new.tmp, not the old data.txt that had inode 1 before.
std::vector<model_case> model_cases() {
  const disk_state old{{"data.txt", "old\n"}};
  const disk_state appended{{"data.txt", "old\nnew\n"}};
  const disk_state replaced{{"data.txt", "new\n"}};
  return {
      {"UnsyncedAppend", {write(1, 4, "new\n")}, old, appended},
      {"SyncedAppend", {write(1, 4, "new\n"), sync(1)}, appended, appended},
      {"WritesAfterTheSyncOnly",
       {write(1, 4, "new\n"), sync(1), write(1, 8, "x\n")},
       appended,
       {{"data.txt", "old\nnew\nx\n"}}},
      {"TruncateUnsynced", {truncate(1, 2)}, old, {{"data.txt", "ol"}}},
      {"CreatedFileWithoutFolderSync",
       {create(2, "more.txt"), write(2, 0, "a\n"), sync(2)},
       old,
       {{"data.txt", "old\n"}, {"more.txt", "a\n"}}},
      {"CreatedAndFolderSyncedBeforeItsWrite",
       {create(2, "more.txt"), folder_sync(), write(2, 0, "a\n")},
       {{"data.txt", "old\n"}, {"more.txt", ""}},
       {{"data.txt", "old\n"}, {"more.txt", "a\n"}}},
      {"RenameOverWithoutFolderSync",
       {create(2, "new.tmp"), write(2, 0, "new\n"), sync(2), rename("new.tmp", "data.txt")},
       old,
       replaced},
      {"RenameOverWithFolderSync",
       {create(2, "new.tmp"), write(2, 0, "new\n"), sync(2), rename("new.tmp", "data.txt"), folder_sync()},
       replaced,
       replaced},
      {"RenamedUnsyncedFileIsEmpty",
       {create(2, "new.tmp"), write(2, 0, "new\n"), rename("new.tmp", "data.txt"), folder_sync()},
       {{"data.txt", ""}},
       replaced},
      {"UnlinkWithoutFolderSync", {unlink("data.txt")}, old, {}},
      // The old file's inode number comes back for the next scratch file; the
      // old name, not yet renamed over on the disk, still holds the old bytes.
      {"InodeNumberReused",
       {create(2, "new.tmp"), write(2, 0, "new\n"), sync(2), rename("new.tmp", "data.txt"),
        create(1, "new.tmp"), write(1, 0, "next\n"), sync(1)},
       old,
       {{"data.txt", "new\n"}, {"new.tmp", "next\n"}}},
  };
}

class DiskModel : public ::testing::TestWithParam<model_case> {};

TEST_P(DiskModel, BothExtremesOfACutAfterTheLastStep) {
  const model_case& c = GetParam();
  const disk_model model(start, c.ops);
  // With 0 samples nothing is drawn; the generator is there because states_after takes one.
  std::mt19937 random(1U);
  const auto states = model.states_after(model.size(), 0, random);
  // Must stop the test on failure, as the two states are indexed next.
  ASSERT_EQ(states.size(), 2U);
  EXPECT_EQ(states[0], c.lost);
  EXPECT_EQ(states[1], c.kept);
}

// The case names become test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cuts, DiskModel, ::testing::ValuesIn(model_cases()),
                         [](const ::testing::TestParamInfo<model_case>& param) { return param.param.name; });

TEST(DiskModelSamples, EachSampleKeepsAPrefixOfTheUnsyncedWrites) {
  // The first write fills bytes 4 to 9 and the second 10 to 16, which gives sizes of 4, 10 and 17
  // when the writes are kept whole or not at all.
  const disk_model model(start, {write(1, 4, "first\n"), write(1, 10, "second\n")});
  std::mt19937 random(7U);
  const std::string all = "old\nfirst\nsecond\n";
  std::set<std::size_t> sizes;
  for (const auto& state : model.states_after(model.size(), 200, random)) {
    const std::string& content = state.at("data.txt");
    // Being a prefix of `all` shows that no later write survives without the earlier one; starting
    // with "old\n" shows that the durable bytes are never lost.
    EXPECT_TRUE(all.starts_with(content) && content.starts_with("old\n")) << content;
    sizes.insert(content.size());
  }
  // The sample reaches both ends, the write boundary and torn writes.
  EXPECT_TRUE(sizes.contains(4U) && sizes.contains(10U) && sizes.contains(all.size()));
  // Whole writes can give only three sizes, so a fourth proves that a torn write was drawn.
  EXPECT_GT(sizes.size(), 3U);
}

// A cut at 0 comes before the write, and a cut at 2 comes after its sync. Nothing is pending in
// either case, so both extremes and the 20 samples must all be equal.
TEST(DiskModelSamples, ACutBeforeAStepLeavesItOut) {
  const disk_model model(start, {write(1, 4, "new\n"), sync(1)});
  std::mt19937 random(1U);
  for (const auto& state : model.states_after(0, 20, random)) EXPECT_EQ(state.at("data.txt"), "old\n");
  for (const auto& state : model.states_after(2, 20, random)) EXPECT_EQ(state.at("data.txt"), "old\nnew\n");
}

TEST(PowerTrace, TheStepsBeforeTheScreenShowsAText) {
  power_trace trace;
  trace.ops = {write(1, 0, "a"), sync(1), write(1, 1, "b")};
  trace.screen = "menu...done...menu";
  // The screen text is 18 characters long. "done" ends at 11, which the second write reaches,
  // after 2 ops; the first "menu" ends at 4, before any op, and the second at 18, after 3. A third
  // "menu" is not found, so there is no count for it.
  trace.screen_writes = {{0, 4}, {2, 11}, {3, 18}};
  EXPECT_EQ(trace.ops_before_shown("done", 1), 2U);
  EXPECT_EQ(trace.ops_before_shown("menu", 1), 0U);
  EXPECT_EQ(trace.ops_before_shown("menu", 2), 3U);
  EXPECT_EQ(trace.ops_before_shown("menu", 3), std::nullopt);
  EXPECT_EQ(trace.ops_before_shown("never", 1), std::nullopt);
}

}  // namespace
}  // namespace reliability
