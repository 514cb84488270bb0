/*
 * Runs a command given as arguments and exits with its status, or else opens the console and runs
 * the hotel's menu until it returns or the input ends.
 */
#include <cstddef>
#include <iostream>
#include <span>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "data/records/exit_status.h"
#include "report/command_line/command_line.h"
#include "screens/hotel.h"

int main(int argc, char** argv) {
  const std::span<char*> words(argv, static_cast<std::size_t>(argc));
  // Drops the program's name; with an argc of 0 there is none to step over.
  const std::vector<std::string_view> args(words.begin() + (words.empty() ? 0 : 1), words.end());
  if (!args.empty()) console::use_binary_output();
  if (const auto status = report::handle_command_line(args, HOTEL_VERSION, std::cout, std::cerr)) {
    return *status;
  }

  console::system_console system = console::open_system_console();
  if (!system.refusal.empty()) {
    std::cerr << "hotel: " << system.refusal << '\n';
    return data::exit_status::unusable_terminal;
  }
  // Both streams use buffers that belong to system, so it must outlive them.
  std::istream typed(system.input);
  std::ostream screen(system.screen.get());
  console::console con(typed, screen, console::colour_wanted(), system.keys.get());
  screens::hotel front_office(con);
  try {
    con.warn_small_window();
    return front_office.menu();
  } catch (const console::end_of_input&) {
    con.leave();  // the shell's prompt below the screen
    return data::exit_status::done;
  }
}
