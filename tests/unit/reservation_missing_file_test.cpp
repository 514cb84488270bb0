// The Reservation screen when information.txt goes while it is open, as when
// another terminal pays the last room and the file goes with it: a missing
// file holds no record, which is not an error, and the next room is booked.

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <istream>
#include <sstream>
#include <streambuf>
#include <string>
#include <utility>

#include "console/console.h"
#include "files.h"
#include "screens/hotel.h"
#include "temp_dir.h"

namespace {

/// Hands over `text` one character at a time and runs `action` just before
/// the character at `at` is first handed over: what another terminal does
/// while the clerk types.
class typed_with_action : public std::streambuf {
 public:
  typed_with_action(std::string text, std::size_t at, std::function<void()> action)
      : text_(std::move(text)), at_(at), action_(std::move(action)) {}

 protected:
  int_type underflow() override {
    if (next_ >= text_.size()) return traits_type::eof();
    if (next_ == at_ && action_) std::exchange(action_, nullptr)();
    char* const c = text_.data() + next_++;
    setg(c, c, c + 1);
    return traits_type::to_int_type(*c);
  }

 private:
  std::string text_;
  std::size_t next_ = 0;
  std::size_t at_;
  std::function<void()> action_;
};

using ReservationWithoutGuestFile = in_temp_dir;

TEST_F(ReservationWithoutGuestFile, TheFileGoneBetweenTwoBookingsIsNoError) {
  const std::string first = "s\n1\nAnna Berg Oslo 555 150 3\n101\ny\n";
  typed_with_action typed(first + "d\n1\nBo Kay Rome 666 200 2\n201\nn\n", first.size(),
                          [] { std::filesystem::remove("information.txt"); });
  std::istream in(&typed);
  std::ostringstream out;
  console::console con(in, out, false);
  screens::hotel hotel(con);
  hotel.reservation();
  con.out().flush();
  EXPECT_EQ(out.str().find("Error"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("Total double bed available is 200\n"), std::string::npos) << out.str();
  EXPECT_EQ(support::read_file("information.txt"), "201 Bo Kay Rome 666 D 200 2\n");
}

}  // namespace
