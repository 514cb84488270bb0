// The whole-file copy of the backup: every byte of files small and large, a
// name that is taken left as it is, and a source that is not there.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "data/platform/file_system.h"
#include "file_procedures_fixture.h"

namespace file_test {
namespace {

class file_copy : public in_temp_dir {};

/// `size` bytes of every value, in a pattern that does not repeat at the
/// copy's piece size, so a piece copied twice or skipped shows.
std::string bytes_of(std::size_t size) {
  std::string text(size, '\0');
  for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>((i * 7 + i / 251) % 256);
  return text;
}

TEST_F(file_copy, CopiesEveryByteOfFilesOfAnySize) {
  constexpr std::size_t piece = std::size_t{1} << 20;
  for (const std::size_t size :
       {std::size_t{0}, std::size_t{1}, piece - 1, piece, piece + 1, 3 * piece + 7}) {
    SCOPED_TRACE(size);
    const std::string from = "from-" + std::to_string(size);
    const std::string to = "to-" + std::to_string(size);
    const std::string text = bytes_of(size);
    write_file(from, text);
    ASSERT_TRUE(data::fs::copy_file(from, to));
    EXPECT_EQ(support::read_file(to), text);
    EXPECT_EQ(support::read_file(from), text) << "the source as it was";
  }
}

TEST_F(file_copy, RefusesANameThatIsTakenAndLeavesItsFileAsItWas) {
  write_file("from", "new bytes\n");
  write_file("to", "old\n");
  EXPECT_FALSE(data::fs::copy_file("from", "to"));
  EXPECT_EQ(support::read_file("to"), "old\n");
}

TEST_F(file_copy, FailsForASourceThatIsNotThereAndMakesNothing) {
  EXPECT_FALSE(data::fs::copy_file("missing", "to"));
  EXPECT_FALSE(exists("to"));
}

}  // namespace
}  // namespace file_test
