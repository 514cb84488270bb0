// The file kept open for the journal and journal.pending: whether its open
// made it, and the one look that gives its size while its name still stands
// for it (the name's removal: in_place_file_posix_test.cpp).

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "data/platform/file_system.h"
#include "file_procedures_fixture.h"

namespace file_test {
namespace {

class in_place : public in_temp_dir {};

TEST_F(in_place, TheOpenTellsWhetherItMadeTheFile) {
  struct open_case {
    const char* what;
    std::optional<std::string> before;  // the file's bytes, none for missing
    bool created;
  };
  const std::vector<open_case> cases{
      {"missing", std::nullopt, true},
      {"empty", "", false},
      {"with bytes", "abc", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove("f.txt");
    if (c.before) write_file("f.txt", *c.before);
    {
      const data::fs::in_place_file file("f.txt");
      ASSERT_TRUE(file.is_open());
      EXPECT_EQ(file.created(), c.created);
    }
    EXPECT_EQ(read_file_if_there("f.txt"), c.before.value_or("")) << "the open leaves the bytes as they were";
  }
}

TEST_F(in_place, AFileThatCannotBeOpenedIsNeitherOpenNorMade) {
  fs::create_directory("f.txt");
  const data::fs::in_place_file in_folder("missing/f.txt");
  EXPECT_FALSE(in_folder.is_open());
  EXPECT_FALSE(in_folder.created());
  const data::fs::in_place_file folder("f.txt");
  EXPECT_FALSE(folder.is_open());
  EXPECT_FALSE(folder.created());
}

TEST_F(in_place, TheSizeIsToldWhileTheNameStandsForTheFile) {
  write_file("f.txt", "abc");
  data::fs::in_place_file file("f.txt");
  ASSERT_TRUE(file.is_open());
  EXPECT_EQ(file.named_size(), 3);
  ASSERT_TRUE(file.write_at(3, "de"));
  EXPECT_EQ(file.named_size(), 5) << "its own write is seen";
  write_file("f.txt", "abcdefg");  // written in place through another open
  EXPECT_EQ(file.named_size(), 7);
  EXPECT_EQ(file.size(), 7);
}

}  // namespace
}  // namespace file_test
