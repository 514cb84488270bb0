#include "console/input.h"

#include <algorithm>

namespace console {

char read_letter(std::istream& in) {
  char letter = 0;
  if (!(in >> letter)) throw end_of_input{};
  return letter;
}

bool integer_ends_here(std::istream& in) {
  // The read of the integer stopped at this character, so it is at hand.
  if (in.eof()) return true;
  const auto next = in.peek();
  return next != '.' && next != 'e' && next != 'E';
}

void drop_char(std::istream& in) {
  if (in.get() == std::istream::traits_type::eof()) throw end_of_input{};
}

std::string read_word(std::istream& in, std::size_t longest, const std::function<void()>& too_long,
                      const std::function<void()>& ask_again) {
  const auto is_control = [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
  };
  for (;;) {
    std::string word;
    // One byte more than may be kept tells a word that is too long from one that fits.
    in.width(static_cast<std::streamsize>(longest + 1));
    if (!(in >> word)) throw end_of_input{};
    const bool fits = word.size() <= longest;
    if (fits && std::none_of(word.begin(), word.end(), is_control)) return word;
    in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    if (in.eof()) throw end_of_input{};
    if (!fits) too_long();
    ask_again();
  }
}

}  // namespace console
