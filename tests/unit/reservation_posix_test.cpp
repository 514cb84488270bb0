// The Reservation screen over a guest file that exists but that no one can
// open: a Unix socket in its place, which only a POSIX system can make.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <string>

#include "screen_fixture.h"
#include "screens/reservation.h"

namespace {

using ReservationScreen = screen_test;

/// Puts a Unix socket at `name`: a file that exists but that no one can
/// open, not even root.
void place_socket(const std::string& name) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  name.copy(address.sun_path, sizeof address.sun_path - 1);
  const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  ::close(fd);
  ASSERT_EQ(bound, 0);
}

TEST_F(ReservationScreen, GuestFileThatExistsButCannotBeOpenedBooksNoRoom) {
  place_socket("information.txt");
  type("t\n2\nAnna Berg Oslo 555 150 3\n401\nn\n");
  hotel_.reservation();
  // The count goes on without records, as for a missing file; but which
  // numbers are free cannot be told, so no room is booked on a guess.
  EXPECT_NE(output().find("Error opening the file\nTotal triple bed available is 100\n"), std::string::npos)
      << output();
  EXPECT_NE(output().find("Days : Error opening the file\nThe Reservation Is Finished\n"), std::string::npos)
      << output();
  EXPECT_EQ(occurrences(output(), "Room NO.: "), 0u);
  EXPECT_NE(last_screen(output()).find("Reserved is:0\n"), std::string::npos) << output();
}

}  // namespace
