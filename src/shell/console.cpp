#include "shell/console.h"

#include <array>
#include <cctype>
#include <cstdlib>

namespace {

// The PC text palette in its own order, which is not the ANSI order.
constexpr std::array<int, 16> palette_sgr{
    30, 34, 32, 36, 31, 35, 33, 37,  // black blue green cyan red magenta brown light grey
    90, 94, 92, 96, 91, 95, 93, 97,  // dark grey and the light colours, yellow, white
};

constexpr std::string_view escape = "\x1b[";

// "Window is 50x15, needs 80x25. Press any key."
constexpr std::string_view small_window_found = "Window is ";
constexpr std::string_view small_window_needed = ", needs ";
constexpr std::string_view small_window_key = ". Press any key.";

}  // namespace

int sgr_foreground(int colour) {
  if (colour < 0 || colour >= static_cast<int>(palette_sgr.size())) return -1;
  return palette_sgr[static_cast<std::size_t>(colour)];
}

bool colour_wanted() {
  const char* no_colour = std::getenv("NO_COLOR");
  return no_colour == nullptr || *no_colour == '\0';
}

console::console(std::istream& in, std::ostream& out, bool colour, terminal* term)
    : in_(in), out_(out), colour_(colour), term_(term) {
  if (term_ != nullptr) size_ = term_->size();
}

void console::clrscr() {
  // The window may have been resized since the last screen.
  if (term_ != nullptr) size_ = term_->size();
  out_ << escape << 'H' << escape << "2J";
}

void console::textcolor(int colour) { colour_code_ = sgr_foreground(colour); }

void console::gotoxy(int column, int row) {
  if (column < 1 || row < 1 || column > size_.columns || row > size_.rows) return;
  out_ << escape << row << ';' << column << 'H';
}

void console::cprintf(std::string_view text) {
  if (!colour_ || colour_code_ < 0) {
    out_ << text;
    return;
  }
  out_ << escape << colour_code_ << 'm' << text << escape << "39m";
}

void console::getch() {
  out_.flush();
  if (term_ != nullptr && term_->has_keyboard()) {
    if (!term_->read_key()) throw end_of_input{};
    return;
  }
  if (in_.get() == std::istream::traits_type::eof()) throw end_of_input{};
}

void console::warn_small_window() {
  if (term_ == nullptr || !term_->has_keyboard()) return;
  size_ = term_->size();
  const window_size needed;
  if (size_.columns >= needed.columns && size_.rows >= needed.rows) return;
  out_ << small_window_found << size_.columns << 'x' << size_.rows << small_window_needed << needed.columns
       << 'x' << needed.rows << small_window_key;
  getch();
}

char console::toupper(char letter) {
  return static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
}
