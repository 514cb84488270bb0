#include <iostream>

#include "shell/console_posix.h"
#include "shell/hotel.h"

int main() {
  posix_terminal term;
  fd_streambuf screen_buffer(1);
  std::ostream screen(&screen_buffer);
  // Every read of the clerk's input first shows what was written before it.
  std::cin.tie(&screen);
  console con(std::cin, screen, colour_wanted(), &term);
  hotel front_office(con);
  try {
    front_office.menu();
  } catch (const end_of_input&) {
    screen << '\n';  // leave the shell a fresh line
    screen.flush();
    return 0;
  }
}
