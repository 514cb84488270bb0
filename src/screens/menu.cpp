#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "console/input.h"
#include "console/layout.h"
#include "data/books/journalled_change.h"
#include "screens/hotel.h"

namespace screens {

namespace {

constexpr std::string_view rule = "****************************************************************";

constexpr std::array<console::placed_text, 2> menu_head{{
    {5, 2, rule},
    // The odd spelling is deliberate: do not correct it.
    {28, 3, "Corvalen Hotal."},
}};

/// A letter of the main menu: its line, which the letter begins, and the
/// screen it opens; Q opens none and leaves the menu.
struct menu_choice {
  std::string_view line;
  void (hotel::*screen)() = nullptr;

  [[nodiscard]] constexpr char letter() const { return line.front(); }
};

constexpr std::array<menu_choice, 5> menu_choices{{
    {"R-> Reservation.", &hotel::reservation},
    {"A-> Accounting.", &hotel::accounting},
    {"S-> Shipping.", &hotel::shipping},
    {"B-> Bill.", &hotel::bill},
    {"Q-> Quit."},
}};

/// The choices' lines stand one below the other from here.
constexpr int choices_column = 28;
constexpr int first_choice_row = 4;

constexpr std::array<console::placed_text, 3> menu_foot{{
    {5, 9, "Front office software of the hotel"},
    {5, 11, rule},
    {5, 12, "Enter your choose: "},  // the odd wording is deliberate: do not correct it
}};

void draw_menu(console::console& con) {
  draw_texts(con, menu_head);
  int row = first_choice_row;
  for (const menu_choice& choice : menu_choices) draw_text(con, {choices_column, row++, choice.line});
  draw_texts(con, menu_foot);
}

}  // namespace

hotel::hotel(console::console& console_) : con(console_) {}

int hotel::menu() {
  // A change a crash interrupted is settled now, not at the next change,
  // so that the journal agrees with the data files from the start.
  data::settle_at_start();
  for (;;) {
    con.clrscr();
    con.textcolor(console::red);
    draw_menu(con);
    if (!menu_notice.empty()) con.post_notice(std::exchange(menu_notice, {}));
    const char letter = console::console::toupper(console::read_letter(con.in()));
    const auto chosen = std::find_if(menu_choices.begin(), menu_choices.end(),
                                     [letter](const menu_choice& c) { return c.letter() == letter; });
    // Q needs nothing after it: "q" at the very end of the input still quits
    // with Q's status rather than ending as the input does.
    if (chosen != menu_choices.end() && chosen->screen == nullptr) {
      con.leave();
      return quit_status;
    }
    console::drop_char(con.in());
    if (chosen != menu_choices.end()) (this->*(chosen->screen))();
  }
}

}  // namespace screens
