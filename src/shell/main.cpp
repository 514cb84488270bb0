#include <cstddef>
#include <iostream>
#include <span>
#include <string_view>
#include <vector>

#include "shell/command_line.h"
#include "shell/console_posix.h"
#include "shell/hotel.h"

int main(int argc, char** argv) {
  const std::span<char*> words(argv, static_cast<std::size_t>(argc));
  const std::vector<std::string_view> args(words.begin() + (words.empty() ? 0 : 1), words.end());
  if (const auto status = handle_command_line(args, HOTEL_VERSION, std::cout, std::cerr)) return *status;

  posix_terminal term;
  fd_streambuf screen_buffer(1);
  std::ostream screen(&screen_buffer);
  // Every read of the clerk's input first shows what was written before it.
  std::cin.tie(&screen);
  console con(std::cin, screen, colour_wanted(), &term);
  hotel front_office(con);
  try {
    con.warn_small_window();
    front_office.menu();
  } catch (const end_of_input&) {
    screen << '\n';  // leave the shell a fresh line
    screen.flush();
    return 0;
  }
}
