// A room booked while another hand adds a damaged line to information.txt,
// as the clerk meets it: the real program under a pseudo-terminal. The
// questions are answered with no lock held; the booking reads the file again
// under the lock as it appends, and books nothing over a line that may hold
// the very room.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "screen_session.h"
#include "terminal_session.h"

namespace {

class BookingOverANewDamagedLine : public e2e::screen_session {};

TEST_F(BookingOverANewDamagedLine, BooksNothingAndNamesTheLine) {
  const std::string stored = "101 Anna Berg Oslo 555 S 150 3\n";
  seeded_.emplace_back("information.txt", stored);
  start();
  ASSERT_TRUE(choose("r", "Enter the Type of Room you want: "));
  s().send("s\n");
  ASSERT_TRUE(reply("How many single bed you need?", "1"));
  ASSERT_TRUE(give_customer());
  ASSERT_TRUE(await("Room NO.: "));
  ASSERT_TRUE(s().wait_for_read());
  // Meanwhile a hand edit saves a line that lacks fields: it may be room 150's.
  const std::string edited = stored + "150 Cy\n";
  s().write_file("information.txt", edited);
  s().send("150\n");
  ASSERT_TRUE(await("information.txt line 2 cannot be read"));
  ASSERT_TRUE(s().wait_for_read());
  EXPECT_EQ(s().read_file("information.txt"), edited);
  EXPECT_EQ(s().screen_text().find("The Reservation Is Finished"), std::string::npos) << s().screen_text();
  EXPECT_EQ(s().read_file("journal.txt").find("booking 150"), std::string::npos) << "nothing journalled";
}

}  // namespace
