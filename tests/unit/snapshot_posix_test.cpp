// A snapshot holds its file open only while it is read: a read pass closes it
// at its end, before the snapshot itself goes, so a program that reads its
// files over and over for a whole day never runs out of descriptors.

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>

#include "data/records/file_procedures.h"
#include "data/records/files.h"
#include "data/records/records.h"
#include "data/records/snapshot.h"
#include "file_procedures_fixture.h"

namespace file_test {
namespace {

using snapshot_posix = file_procedures;

/// How many descriptors this process holds open now.
std::ptrdiff_t open_descriptors() {
  return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                       std::filesystem::directory_iterator{});
}

constexpr int reads = 1000;

TEST_F(snapshot_posix, EachOfAThousandReadPassesClosesItsFile) {
  write_file(std::string(data::shipping_file), "Taxi 100 10\nShipper 50 55\n");
  const std::ptrdiff_t before = open_descriptors();
  for (int i = 0; i < reads; ++i) {
    data::snapshot source(data::shipping_file);
    ASSERT_TRUE(source.opened());
    ASSERT_EQ(open_descriptors(), before + 1) << "read " << i;
    int charges = 0;
    const auto pass =
        data::read_pass<data::charge_record>(source, [&](const data::charge_record&) { ++charges; });
    ASSERT_EQ(pass.ended, data::outcome::done);
    ASSERT_EQ(charges, 2);
    ASSERT_EQ(open_descriptors(), before) << "read " << i << " left its file open";
  }
  EXPECT_EQ(open_descriptors(), before);
}

TEST_F(snapshot_posix, AClosedSnapshotHoldsItsFileNoLonger) {
  write_file(std::string(data::shipping_file), "Taxi 100 10\n");
  const std::ptrdiff_t before = open_descriptors();
  data::snapshot source(data::shipping_file);
  ASSERT_TRUE(source.opened());
  EXPECT_EQ(open_descriptors(), before + 1);
  source.close();
  EXPECT_EQ(open_descriptors(), before);
}

}  // namespace
}  // namespace file_test
