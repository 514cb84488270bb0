#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "console/input.h"
#include "console/layout.h"
#include "data/journalled_change.h"
#include "screens/hotel.h"

namespace screens {

namespace {

constexpr std::string_view rule = "****************************************************************";

constexpr std::array<console::placed_text, 10> menu_texts{{
    {5, 2, rule},
    {28, 3, "Corvalen Hotal."},  // the odd spelling is deliberate: do not correct it
    {28, 4, "R-> Reservation."},
    {28, 5, "A-> Accounting."},
    {28, 6, "S-> Shipping."},
    {28, 7, "B-> Bill."},
    {28, 8, "Q-> Quit."},
    {5, 9, "Front office software of the hotel"},
    {5, 11, rule},
    {5, 12, "Enter your choose: "},  // the odd wording is deliberate: do not correct it
}};

}  // namespace

hotel::hotel(console::console& console_) : con(console_) {}

int hotel::menu() {
  // A change a crash interrupted is settled now, not at the next change,
  // so that the journal agrees with the data files from the start.
  data::settle_at_start();
  for (;;) {
    con.clrscr();
    con.textcolor(console::red);
    draw_texts(con, menu_texts);
    if (!menu_notice.empty()) con.post_notice(std::exchange(menu_notice, {}));
    const char letter = console::console::toupper(console::read_letter(con.in()));
    // Q needs nothing after it: "q" at the very end of the input still quits
    // with Q's status rather than ending as the input does.
    if (letter != 'Q') console::drop_char(con.in());
    switch (letter) {
      case 'R':
        reservation();
        break;
      case 'A':
        accounting();
        break;
      case 'S':
        shipping();
        break;
      case 'B':
        bill();
        break;
      case 'Q':
        con.leave();
        return quit_status;
      default:
        break;
    }
  }
}

}  // namespace screens
