// The whole-file copy where the kernel cannot copy between the two files: a
// named pipe as the source, which it refuses, is copied by reads and writes.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <string>
#include <thread>

#include "data/platform/file_system.h"
#include "file_procedures_fixture.h"

namespace file_test {
namespace {

class file_copy_by_hand : public in_temp_dir {};

TEST_F(file_copy_by_hand, CopiesEveryByteFromASourceTheKernelCannotCopy) {
  ASSERT_EQ(::mkfifo("pipe", 0600), 0);
  // More than one piece of the copy, and not a whole number of them.
  std::string text(std::size_t{5} << 19, 'x');
  for (std::size_t i = 0; i < text.size(); i += 4093) text[i] = static_cast<char>('a' + i % 26);
  text += "end\n";
  std::thread writer([&text] {
    const int fd = ::open("pipe", O_WRONLY | O_CLOEXEC);
    if (fd < 0) return;
    std::size_t written = 0;
    while (written < text.size()) {
      const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
      if (n <= 0) break;
      written += static_cast<std::size_t>(n);
    }
    ::close(fd);
  });
  const bool copied = data::fs::copy_file("pipe", "copy");
  writer.join();
  ASSERT_TRUE(copied);
  EXPECT_EQ(support::read_file("copy"), text);
}

}  // namespace
}  // namespace file_test
