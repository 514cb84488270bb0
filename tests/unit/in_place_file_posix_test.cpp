// The file kept open for the journal and journal.pending, removed by another
// copy of the program while it is open: the name no longer stands for it at
// once on a POSIX system, while Windows may keep the name until the close.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <fstream>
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

/// Sets the access time of `path` back to 1970, leaving its other times.
void set_old_access(const char* path) {
  const timespec times[2] = {{1'000'000, 0}, {0, UTIME_OMIT}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path, times, 0), 0);
}

std::time_t access_time(const char* path) {
  struct stat info {};
  return ::stat(path, &info) == 0 ? info.st_atim.tv_sec : 0;
}

// A read that stamps the access time logs the file's inode again, which the
// program's reads of its own files need not cost. Where the folder keeps no
// access times at all (the plain read shows it), there is nothing to see.
TEST_F(in_place_posix, TheProgramsReadsLeaveTheAccessTimeAsItWas) {
  write_file("f.txt", "abcdefg");
  set_old_access("f.txt");
  {
    std::ifstream plain("f.txt");
    ASSERT_EQ(plain.get(), 'a');
  }
  if (access_time("f.txt") == 1'000'000) GTEST_SKIP() << "this folder keeps no access times";
  set_old_access("f.txt");
  char c = 0;
  {
    data::fs::in_place_file file("f.txt");
    ASSERT_EQ(file.read_at(0, &c, 1), 1);
  }
  {
    data::fs::reading_file file("f.txt");
    ASSERT_EQ(file.read(&c, 1), 1);
  }
  EXPECT_EQ(access_time("f.txt"), 1'000'000);
}

}  // namespace
}  // namespace file_test
