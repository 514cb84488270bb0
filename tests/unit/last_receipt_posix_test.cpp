// The last receipt number of a large journal is read from its tail: the
// finder reads back from the end, a block at a time, and stops at the first
// line that takes a number. What it reads is counted by the system's own
// tally of the bytes this process has read (Linux's /proc/self/io).

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "data/books/journal_reading.h"
#include "files.h"
#include "temp_dir.h"

namespace {

/// The bytes this process has read through the system so far; -1 when the
/// tally cannot be had.
std::int64_t bytes_read() {
  std::ifstream io("/proc/self/io");
  std::string key;
  std::int64_t value = 0;
  while (io >> key >> value) {
    if (key == "rchar:") return value;
  }
  return -1;
}

constexpr std::string_view at = "2026-12-24T15:04:05+01:00 clerk pts/3 ";

std::string line_of(std::string_view entry) { return std::string(at) + std::string(entry) + '\n'; }

/// Four megabytes of bookings, which take no receipt number.
std::string bookings() {
  const std::string booking = line_of("booking 101 John Smith London 12345 S 150 3");
  std::string text;
  while (text.size() < (std::size_t{4} << 20)) text += booking;
  return text;
}

class LastReceipt : public in_temp_dir {};

TEST_F(LastReceipt, OfALargeJournalIsReadFromItsTail) {
  const std::string many = bookings();
  support::write_file("journal.txt",
                      line_of("checkout 6 1 101 John Smith London 12345 S 150 3 450 0 67.5 22.5 540") + many +
                          line_of("void 7") + line_of("booking 102 Ann Lee Rome 555 S 150 3"));
  const std::int64_t before = bytes_read();
  ASSERT_GE(before, 0) << "no /proc/self/io";
  EXPECT_EQ(data::last_receipt("journal.txt"), 7);
  const std::int64_t read = bytes_read() - before;
  // A block or two of the end, not the megabytes before it.
  EXPECT_LT(read, std::int64_t{256} << 10) << read << " bytes read of " << many.size();
}

TEST_F(LastReceipt, BehindEveryLineIsReadThroughToIt) {
  // The tally itself: a number on the first line costs the whole journal.
  const std::string many = bookings();
  support::write_file("journal.txt", line_of("void 6") + many);
  const std::int64_t before = bytes_read();
  ASSERT_GE(before, 0) << "no /proc/self/io";
  EXPECT_EQ(data::last_receipt("journal.txt"), 6);
  EXPECT_GE(bytes_read() - before, static_cast<std::int64_t>(many.size()));
}

}  // namespace
