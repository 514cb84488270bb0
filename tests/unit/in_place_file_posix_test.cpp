// The file kept open for the journal and journal.pending, removed by another
// copy of the program while it is open: the name no longer stands for it at
// once on a POSIX system, while Windows may keep the name until the close.

#include <gtest/gtest.h>

#include <string>

#include "data/file_system.h"
#include "file_procedures_fixture.h"

namespace file_test {
namespace {

class in_place_posix : public in_temp_dir {};

TEST_F(in_place_posix, ARemovedFileHasNoNamedSizeButStaysReadable) {
  write_file("f.txt", "abcdefg");
  data::fs::in_place_file file("f.txt");
  ASSERT_TRUE(file.is_open());
  ASSERT_EQ(file.named_size(), 7);
  fs::remove("f.txt");
  EXPECT_EQ(file.named_size(), -1);
  EXPECT_EQ(file.size(), 7);
  write_file("f.txt", "new");
  EXPECT_EQ(file.named_size(), -1) << "its name now stands for another file";
  std::string read(7, '\0');
  EXPECT_EQ(file.read_at(0, read.data(), read.size()), 7);
  EXPECT_EQ(read, "abcdefg");
}

}  // namespace
}  // namespace file_test
