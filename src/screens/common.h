#pragma once

#include <fstream>
#include <iomanip>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "data/file_procedures.h"
#include "data/folder_lock.h"
#include "shell/console.h"
#include "shell/layout.h"

// What the screens share: their colours, the lines that report a data file
// the screen could not use, the closing prompt, the header rows of the boxed
// tables and the folder lock of a step.

/// PC palette colours of the coloured prints.
inline constexpr int red = 4;
inline constexpr int yellow = 14;

inline constexpr std::string_view open_error = "Error opening the file";
inline constexpr std::string_view write_error = "Error writing the file";

/// Written once when a step has waited about a second for the folder lock.
inline constexpr std::string_view waiting_line = "Waiting for another terminal...";

/// The folder lock of one step of a screen, held while it lives: exclusive for
/// a step that reads and then writes, shared for one that only reads. Never
/// keep one across a keyboard wait. A long wait shows one line, at once.
/// A writing step whose lock is not held() writes nothing and says
/// write_error.
[[nodiscard]] inline data::folder_lock lock_step(console& con, data::lock_mode mode) {
  return data::folder_lock(mode, [&con] { con.out() << waiting_line << '\n' << std::flush; });
}

/// touch under an exclusive lock: false when the lock or the file could not
/// be had.
[[nodiscard]] inline bool touch_step(console& con, std::ofstream& out, std::string_view name) {
  const auto lock = lock_step(con, data::lock_mode::exclusive);
  return lock.held() && data::touch(out, name);
}

/// Closes the Bill, Accounting and Shipping screens before their key wait.
inline constexpr std::string_view key_prompt = "Press any key to return main menu.";

/// A column of a boxed table: its title and the width it is right-aligned in.
struct column {
  std::string_view title;
  int width;
};

/// Writes a header row: a bar, then each title right-aligned in its width and
/// followed by a bar.
inline void write_header(std::ostream& out, std::span<const column> columns) {
  out << '|';
  for (const auto& [title, width] : columns) out << std::setw(width) << title << '|';
}

/// Last column the prompts clear a row up to: the narrowest console the
/// screens are drawn for is 80 columns wide.
inline constexpr int last_column = 80;

/// Shows a prompt at its place over a blanked rest of its row, so a prompt
/// shown again hides the answer that was refused, and a reused row the prompt
/// that stood there.
inline void show_over_blank_row(console& con, const placed_text& prompt) {
  const std::string blanks(static_cast<std::size_t>(last_column - prompt.column + 1), ' ');
  draw_text(con, {prompt.column, prompt.row, blanks});
  draw_text(con, prompt);
}
