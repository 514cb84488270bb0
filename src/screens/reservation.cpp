#include "screens/reservation.h"

#include <array>
#include <cstdint>
#include <ostream>
#include <string_view>

#include "console/input.h"
#include "console/layout.h"
#include "console/shown_word.h"
#include "data/records/files.h"
#include "data/records/record_io.h"
#include "screens/common.h"
#include "screens/hotel.h"
#include "screens/room_booking.h"
#include "screens/salon_booking.h"
#include "screens/steps.h"

namespace screens {

namespace {

constexpr std::string_view menu_rule = "*******************";

constexpr std::array<console::placed_text, 10> room_menu_texts{{
    {30, 3, menu_rule},
    {30, 4, "Reservation"},
    {30, 5, " --------------- "},
    {30, 6, "S->Single"},
    {30, 7, "D->Double"},
    {30, 8, "T->Triple"},
    {30, 9, "C->Salon "},
    {30, 10, "Q->Quit "},
    {30, 11, menu_rule},
    {25, 13, "Enter the Type of Room you want: "},
}};

/// The room-menu letters that are not room types (the room booking has those).
enum class choice : char { salon = 'C', quit = 'Q' };

constexpr bool chosen(char letter, choice c) { return letter == static_cast<char>(c); }
void show_summary(std::ostream& out, const information& customer, std::int32_t last_room) {
  out << "First Name of Customer is:" << console::shown_word(customer.first_name) << '\n'
      << "Family Name of Customer : " << console::shown_word(customer.family_name) << '\n'
      << "City Name : " << console::shown_word(customer.city) << '\n'
      << "Telephone number : " << console::shown_word(customer.telephone) << '\n'
      << "Charge Per Day :" << data::format_shown_money(customer.charge_per_day) << '\n'
      << "Number of Days of Reservation : " << customer.days << '\n'
      << "The Room Number Which is Reserved is:" << last_room << '\n';
}

}  // namespace

void hotel::reservation() {
  information customer(con);
  std::int32_t last_room = 0;  // the room of the last guest record stored by the last booking
  const room_capacities capacities{single_beds, double_beds, triple_beds};
  touch_step(con, output1, data::information_file);
  for (;;) {
    con.clrscr();
    con.textcolor(console::yellow);
    draw_texts(con, room_menu_texts);
    customer.room_type = console::console::toupper(console::read_letter(con.in()));
    console::drop_char(con.in());
    // Whether lines stand above that the clerk must read before the summary
    // clears them: the salon's, or why a room loop ended early.
    bool wait = !book_rooms(con, {input1}, customer, capacities, last_room);
    touch_step(con, output3, data::party_file);
    if (chosen(customer.room_type, choice::salon)) {
      book_salon(con, input3);
      wait = true;
    }
    if (chosen(customer.room_type, choice::quit)) return;
    if (wait) {
      con.out() << continue_prompt;
      con.getch();
    }
    con.clrscr();
    show_summary(con.out(), customer, last_room);
    print_yellow(con, "Another Reservation? (Y/N)");
    // Nothing after the answer is dropped: the rest of "yes" feeds the next menu.
    if (console::console::toupper(console::read_letter(con.in())) != 'Y') return;
  }
}

}  // namespace screens
