// Draws the README's screenshots from the real program. Each scene starts
// `hotel` under the terminal harness in a fresh folder with a few seeded
// records, answers its prompts like a clerk, and writes the emulated screen
// as an SVG file: the text cell by cell, each run of one colour in that
// colour, on a dark background, with the cursor where the terminal shows it.
//
//   screenshots [OUTPUT_DIR [SCENE...]]
//
// OUTPUT_DIR defaults to docs/screens; with no SCENE every scene is drawn.
// Exits 1 when a scene fails (the others are still drawn), 2 on bad usage.

#include <algorithm>
#include <array>
#include <cstddef>
#include <exception>
#include <filesystem>
#include <functional>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files.h"
#include "screen_session.h"
#include "terminal_session.h"

namespace {

using e2e::key_prompt;
using e2e::main_prompt;
using e2e::terminal_session;

// The 16-colour palette by the index the emulator reports (xterm's values).
constexpr std::array<std::string_view, 16> palette{
    "#000000", "#cd0000", "#00cd00", "#cdcd00", "#0000ee", "#cd00cd", "#00cdcd", "#e5e5e5",
    "#7f7f7f", "#ff0000", "#00ff00", "#ffff00", "#5c5cff", "#ff00ff", "#00ffff", "#ffffff",
};
constexpr std::string_view normal_colour = "#d0d0d0";
constexpr std::string_view background = "#1c1c1c";

// Cell and font sizes in pixels; every run is stretched to its cells'
// width, so the grid holds whatever monospace font the viewer has.
constexpr double cell_width = 8.4;
constexpr double cell_height = 17.0;
constexpr double baseline = 13.0;
constexpr double font_size = 14.0;
constexpr double margin = 12.0;

/// The fill of a palette index; the normal colour for the default (-1) and
/// for anything beyond the 16 colours, which the program never sets.
std::string_view fill_of(int colour) {
  if (colour < 0 || colour >= static_cast<int>(palette.size())) return normal_colour;
  return palette[static_cast<std::size_t>(colour)];
}

std::string escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

/// One colour's stretch of a row: the cells from `first` on, blanks trimmed.
struct run {
  int first = 1;
  int cells = 0;
  int colour = -1;
  std::string text;
};

/// The row's runs of one colour that hold more than blanks.
std::vector<run> runs_of(const terminal_session& s, int columns, int row) {
  std::vector<run> runs;
  run current;
  auto close = [&runs, &current] {
    const auto start = current.text.find_first_not_of(' ');
    if (start != std::string::npos) {
      const auto end = current.text.find_last_not_of(' ') + 1;
      // Every cell holds one byte here: the program writes plain ASCII.
      runs.push_back({current.first + static_cast<int>(start), static_cast<int>(end - start), current.colour,
                      current.text.substr(start, end - start)});
    }
  };
  for (int column = 1; column <= columns; ++column) {
    const int colour = s.colour_at(column, row);
    std::string cell = s.text_at(column, row, 1);
    if (cell.size() != 1) cell = " ";  // the right half of a wide character, or one the program never writes
    if (column == 1 || colour != current.colour) {
      if (column > 1) close();
      current = {column, 0, colour, ""};
    }
    current.text += cell;
  }
  close();
  return runs;
}

std::string svg_of(const terminal_session& s, int columns, int rows, std::string_view title) {
  const double width = 2 * margin + columns * cell_width;
  const double height = 2 * margin + rows * cell_height;
  std::ostringstream svg;
  svg << R"(<svg xmlns="http://www.w3.org/2000/svg" xml:space="preserve" width=")" << width << R"(" height=")"
      << height << R"(" viewBox="0 0 )" << width << ' ' << height << R"(">)" << '\n'
      << "<title>" << escaped(title) << "</title>\n"
      << R"(<style>text { font-family: "DejaVu Sans Mono", Menlo, Consolas, monospace; font-size: )"
      << font_size << "px; white-space: pre; }</style>\n"
      << R"(<rect width="100%" height="100%" rx="6" fill=")" << background << R"("/>)" << '\n';
  const auto [cursor_column, cursor_row] = s.cursor();
  svg << R"(<rect x=")" << margin + (cursor_column - 1) * cell_width << R"(" y=")"
      << margin + (cursor_row - 1) * cell_height << R"(" width=")" << cell_width << R"(" height=")"
      << cell_height << R"(" fill=")" << normal_colour << R"(" fill-opacity="0.6"/>)" << '\n';
  for (int row = 1; row <= rows; ++row) {
    for (const run& r : runs_of(s, columns, row)) {
      svg << R"(<text x=")" << margin + (r.first - 1) * cell_width << R"(" y=")"
          << margin + (row - 1) * cell_height + baseline << R"(" textLength=")" << r.cells * cell_width
          << R"(" lengthAdjust="spacingAndGlyphs" fill=")" << fill_of(r.colour) << R"(">)" << escaped(r.text)
          << "</text>\n";
    }
  }
  svg << "</svg>\n";
  return svg.str();
}

/// Drives one program run like a clerk and takes its pictures.
class scene_driver {
 public:
  scene_driver(terminal_session& s, const e2e::options& opts, std::filesystem::path out_dir)
      : s_(s), columns_(opts.columns), rows_(opts.rows), out_dir_(std::move(out_dir)) {}

  /// Waits until `prompt` stands on the screen `occurrence` times with the
  /// cursor right after the last of them, then types `answer` and Enter.
  /// Counting the prompt's copies tells a prompt asked again from the one
  /// already answered.
  void answer(std::string_view prompt, std::string_view answer, int occurrence = 1) {
    await_prompt(prompt, occurrence);
    s_.send(std::string(answer) + "\n");
  }

  void await_prompt(std::string_view prompt, int occurrence = 1) {
    const bool shown = s_.wait_until([&] { return prompt_at_cursor(prompt, occurrence); });
    if (!shown) {
      throw std::runtime_error("prompt \"" + std::string(prompt) + "\" #" + std::to_string(occurrence) +
                               " did not come\n" + s_.describe());
    }
  }

  /// Writes the screen as it stands to <out_dir>/<name>.svg.
  void picture(std::string_view name, std::string_view title) const {
    const auto path = out_dir_ / (std::string(name) + ".svg");
    support::write_file(path, svg_of(s_, columns_, rows_, title));
    std::cout << "wrote " << path.string() << '\n';
  }

 private:
  /// The screen's cells row after row as one text, so that a prompt the
  /// terminal wrapped onto the next row is found whole.
  [[nodiscard]] std::string all_cells() const {
    std::string cells;
    for (int row = 1; row <= rows_; ++row) cells += s_.text_at(1, row, static_cast<std::size_t>(columns_));
    return cells;
  }

  [[nodiscard]] bool prompt_at_cursor(std::string_view prompt, int occurrence) const {
    const std::string cells = all_cells();
    if (cells.size() != static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_)) {
      return false;  // a cell of more than one byte
    }
    int seen = 0;
    std::size_t end = 0;
    for (auto at = cells.find(prompt); at != std::string::npos; at = cells.find(prompt, at + 1)) {
      ++seen;
      end = at + prompt.size();
    }
    if (seen != occurrence) return false;
    // Past the last column the cursor waits on that column for the next character.
    const auto width = static_cast<std::size_t>(columns_);
    const bool at_edge = end % width == 0;
    const int column = at_edge ? columns_ : static_cast<int>(end % width) + 1;
    const int row = static_cast<int>((at_edge ? end - 1 : end) / width) + 1;
    return s_.cursor() == std::pair{column, row};
  }

  terminal_session& s_;
  int columns_;
  int rows_;
  std::filesystem::path out_dir_;
};

// Seeded records, in the files' own text form.
constexpr std::string_view some_guests =
    "101 Anna Berg Oslo 5550123 S 150 3\n"
    "102 Anna Berg Oslo 5550123 S 150 3\n"
    "205 Omar Haddad Tunis 7781234 D 220 2\n";
constexpr std::string_view some_payroll =
    "S 10 16 64\n"
    "C 8 10.8 43.2\n";
constexpr std::string_view some_charges =
    "Taxi 100 10\n"
    "Shipper 100 110\n";

void main_menu(scene_driver& d, terminal_session&) {
  d.await_prompt(main_prompt);
  d.picture("main-menu", "hotel: the main menu");
}

// Two single rooms: one number outside the range and one taken are refused
// before the first room is booked.
void reservation(scene_driver& d, terminal_session& s) {
  s.write_file("information.txt", some_guests);
  d.answer(main_prompt, "r");
  d.answer("Enter the Type of Room you want: ", "s");
  d.answer("How many single bed you need?", "2");
  d.answer("First Name : ", "Lena");
  d.answer("Family Name : ", "Moreau");
  d.answer("City : ", "Lyon");
  d.answer("Tel : ", "4471202");
  d.answer("Charge :", "180");
  d.answer("Days : ", "4");
  d.answer("Room NO.: ", "250", 1);
  d.answer("Room NO.: ", "101", 2);
  d.answer("Room NO.: ", "103", 3);
  d.await_prompt("Room NO.: ", 4);
  d.picture("reservation", "hotel: booking two single rooms");
  s.send("104\n");
  d.await_prompt("Another Reservation? (Y/N)");
  d.picture("reservation-summary", "hotel: the customer summary after a booking");
}

// Rooms 101 and 205: a sub total of 890, in the 10 % discount tier.
void bill(scene_driver& d, terminal_session& s) {
  s.write_file("information.txt", some_guests);
  d.answer(main_prompt, "b");
  d.answer("How many rooms you want to pay ? ", "2");
  d.answer("Please input the room number: ", "101", 1);
  d.answer("Please input the room number: ", "205", 2);
  d.await_prompt(key_prompt);
  d.picture("bill", "hotel: the bill of two rooms");
}

// 12.5 hours of maintenance added to the stored secretary and security totals.
void payroll(scene_driver& d, terminal_session& s) {
  s.write_file("accounting.txt", some_payroll);
  d.answer(main_prompt, "a");
  d.answer("Enter the type of jobs. ", "m");
  d.answer("Enter the work hours: ", "12.5");
  d.await_prompt(key_prompt);
  d.picture("payroll", "hotel: the payroll table");
}

// A taxi charge of 37 after a stored taxi and a stored shipping charge.
void income(scene_driver& d, terminal_session& s) {
  s.write_file("shipping.txt", some_charges);
  d.answer(main_prompt, "s");
  d.answer("Enter Your Choice. ", "t");
  d.answer("Enter The money to be Charged.", "37");
  d.await_prompt(key_prompt);
  d.picture("income", "hotel: the income table of the taxi and shipping branches");
}

struct scene {
  std::string_view name;
  void (*play)(scene_driver&, terminal_session&);
};

constexpr std::array<scene, 5> scenes{{
    {"main-menu", main_menu},
    {"reservation", reservation},
    {"bill", bill},
    {"payroll", payroll},
    {"income", income},
}};

/// Plays one scene in its own run of the program; false, with the reason on
/// the standard error, when it did not get through.
bool play(const scene& sc, const std::filesystem::path& out_dir) {
  try {
    const e2e::options opts{};
    terminal_session s(opts);
    scene_driver d(s, opts, out_dir);
    s.start();
    sc.play(d, s);
    return true;
  } catch (const std::exception& e) {
    std::cerr << "screenshots: scene " << sc.name << " failed: " << e.what() << '\n';
    return false;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const std::filesystem::path out_dir = args.empty() ? "docs/screens" : args.front();
  std::vector<const scene*> chosen;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const auto* found =
        std::find_if(scenes.begin(), scenes.end(), [&](const scene& sc) { return sc.name == args[i]; });
    if (found == scenes.end()) {
      std::cerr << "screenshots: no scene " << args[i] << "; the scenes are:";
      for (const scene& sc : scenes) std::cerr << ' ' << sc.name;
      std::cerr << '\n';
      return 2;
    }
    chosen.push_back(found);
  }
  if (chosen.empty()) {
    for (const scene& sc : scenes) chosen.push_back(&sc);
  }
  std::error_code error;
  std::filesystem::create_directories(out_dir, error);
  if (error) {
    std::cerr << "screenshots: cannot create " << out_dir.string() << ": " << error.message() << '\n';
    return 1;
  }
  bool all_drawn = true;
  for (const scene* sc : chosen) all_drawn = play(*sc, out_dir) && all_drawn;
  return all_drawn ? 0 : 1;
}
