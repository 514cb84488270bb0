// The file kept open for the journal and journal.pending, removed by another
// copy of the program while it is open: the name no longer stands for it at
// once on a POSIX system, while Windows may keep the name until the close.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <fstream>
#include <string>

#include "data/books/folder_lock.h"
#include "data/books/intent.h"
#include "data/platform/file_system.h"
#include "data/records/outcome.h"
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

// journal.pending, kept open for the run, removed by another copy: the size
// look by its name fails, so the run neither reads the record of the file it
// holds nor writes its next intent where no name leads.
TEST_F(in_place_posix, AnIntentWhoseNameIsGoneIsNeitherReadNorWrittenOver) {
  const std::string pending = "journal.pending";
  data::intent_file intent;
  // Each look is made in an exclusive hold of its own, as a change's is:
  // another copy removes the file only between two holds.
  {
    const data::folder_lock lock(data::lock_mode::exclusive);
    ASSERT_EQ(intent.write_under_way({100, 200}), data::outcome::done);
    const auto held = intent.read_if_open();
    ASSERT_TRUE(held.has_value());
    EXPECT_EQ(held->is, data::outcome::under_way);
    EXPECT_EQ(held->sizes.journal_size, 100);
  }
  fs::remove(pending);
  {
    const data::folder_lock lock(data::lock_mode::exclusive);
    EXPECT_FALSE(intent.read_if_open().has_value()) << "read the record of a file no name leads to";
    ASSERT_EQ(intent.write_under_way({300, 400}), data::outcome::done);
  }
  EXPECT_EQ(read_file_if_there(pending), data::intent_record({300, 400}));

  fs::remove(pending);
  write_file(pending, data::intent_record({500, 600}));  // made anew by the other copy
  const data::folder_lock lock(data::lock_mode::exclusive);
  const auto found = intent.read_if_open();
  EXPECT_FALSE(found.has_value()) << "read the record of the file the name no longer stands for";
  const auto read = intent.read();
  EXPECT_EQ(read.is, data::outcome::under_way);
  EXPECT_EQ(read.sizes.journal_size, 500);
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
