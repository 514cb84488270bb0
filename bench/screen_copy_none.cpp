// The screen's copy switched off: it takes nothing in and draws nothing
// again. Only the benchmark's build without the copy (hotel_uncopied) uses
// this file in place of screen_copy.cpp, to weigh what the copy costs a
// long table on a terminal; that build must never serve clerks, whose screen
// would not come back after a stop.

#include "console/screen_copy.h"

namespace console {

screen_copy::screen_copy(window_size size) { reset(size); }

void screen_copy::reset(window_size size) { size_ = size; }

void screen_copy::write(std::string_view /*bytes*/) {}

void screen_copy::echo(std::string_view /*bytes*/) {}

std::string screen_copy::redraw() const { return {}; }

const cell& screen_copy::at(int /*column*/, int /*row*/) const {
  static const cell cleared{};
  return cleared;
}

int screen_copy::last_row() const { return 0; }

}  // namespace console
