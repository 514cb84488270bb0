#pragma once

#include <cstddef>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "terminal_session.h"

// The whole window as the terminal shows it, cell for cell and colour for
// colour, with the cursor: what a redraw (after fg, after a resize) must give
// back exactly.

namespace e2e {

/// Every cell of the window with its colour, and the cursor.
struct screen_image {
  std::vector<std::string> texts;  // per row, blanks kept
  std::vector<int> colours;        // per cell, row by row
  std::pair<int, int> cursor;

  friend bool operator==(const screen_image&, const screen_image&) = default;
};

/// The window of `s`, `columns` by `rows`.
inline screen_image image_of(const terminal_session& s, int columns = 80, int rows = 25) {
  screen_image image;
  for (int row = 1; row <= rows; ++row) {
    image.texts.push_back(s.text_at(1, row, static_cast<std::size_t>(columns)));
    for (int column = 1; column <= columns; ++column) image.colours.push_back(s.colour_at(column, row));
  }
  image.cursor = s.cursor();
  return image;
}

/// The rows and the cells where two images differ, for a failure message.
inline std::string differences(const screen_image& want, const screen_image& got, int columns = 80) {
  std::ostringstream text;
  for (std::size_t row = 0; row < want.texts.size() && row < got.texts.size(); ++row) {
    if (want.texts[row] != got.texts[row]) {
      text << "row " << row + 1 << ": want [" << want.texts[row] << "]\n        got  [" << got.texts[row]
           << "]\n";
    }
  }
  const auto width = static_cast<std::size_t>(columns);
  for (std::size_t i = 0; i < want.colours.size() && i < got.colours.size(); ++i) {
    if (want.colours[i] != got.colours[i]) {
      text << "colour of cell " << i % width + 1 << "," << i / width + 1 << ": want " << want.colours[i]
           << " got " << got.colours[i] << '\n';
    }
  }
  if (want.cursor != got.cursor) {
    text << "cursor: want " << want.cursor.first << "," << want.cursor.second << " got " << got.cursor.first
         << "," << got.cursor.second << '\n';
  }
  return text.str();
}

}  // namespace e2e
