#include "report/command_line/usage.h"

#include <array>
#include <cstddef>
#include <string_view>
#include <utility>

#include "data/records/exit_status.h"
#include "report/command_line/command_list.h"

namespace report {

namespace {

constexpr std::string_view usage_head =
    "Usage: hotel [--help | --version]\n"
    "       hotel COMMAND [OPTIONS]\n"
    "\n"
    "The front-office console program of a small hotel: room and salon bookings,\n"
    "bills, staff payroll and the charges of the taxi and shipping branches, at a\n"
    "text terminal of at least 80 columns and 25 rows. Without a command it starts\n"
    "the menu; the commands only read the files (backup copies them), but for\n"
    "the corrections, each one change written to the books with its reason, and\n"
    "the reservations of rooms ahead.\n"
    "\n"
    "It keeps its data files in the current folder: start it in the folder that\n"
    "holds, or is to hold, the hotel's files.\n"
    "\n"
    "Options:\n"
    "  --help     show this help and end\n"
    "  --version  show the version and end\n"
    "\n"
    "Commands:\n";

constexpr std::string_view usage_tail =
    "\n"
    "Each report is aligned text for 80 columns; after its name, --csv gives CSV\n"
    "(RFC 4180) and --json one JSON document. Dates are YYYY-MM-DD.\n"
    "\n"
    "Environment:\n"
    "  NO_COLOR   set and not empty: no colours\n"
    "\n"
    "The manual: man hotel (in the sources: man ./docs/hotel.1)\n";

constexpr std::size_t about_column = 24;

/// The widest line of the usage.
constexpr std::size_t usage_columns = 80;
/// Where a synopsis wider than the usage goes on, on its next line.
constexpr std::size_t synopsis_indent = 6;

/// The parts of the usage in their order, each after its heading.
constexpr std::array<std::pair<command_part, std::string_view>, 5> part_headings{{
    {command_part::reading, ""},
    {command_part::correction, "\nCorrections (each one journalled change; status 1 when refused):\n"},
    {command_part::reservation, "\nReservations (each one journalled change; status 1 when refused):\n"},
    {command_part::close, "\nThe day close (one journalled change; status 1 when refused):\n"},
    {command_part::server, "\nThe group's books on a PostgreSQL server (the Linux build):\n"},
}};

/// A command's line of the usage; a synopsis too long for the column puts
/// what the command does on a line of its own, and one wider than the usage
/// goes on, indented, on the lines below, broken before an option.
void usage_line(std::string& text, std::string_view synopsis, std::string_view about) {
  std::size_t indent = 2;
  while (indent + synopsis.size() > usage_columns) {
    // Before an option, that stays with its value, where there is one.
    std::size_t blank = synopsis.rfind(" -", usage_columns - indent);
    if (blank == std::string_view::npos || blank == 0) blank = synopsis.rfind(' ', usage_columns - indent);
    if (blank == std::string_view::npos || blank == 0) break;
    text.append(indent, ' ');
    text += synopsis.substr(0, blank);
    text += '\n';
    synopsis.remove_prefix(blank + 1);
    indent = synopsis_indent;
  }
  text.append(indent, ' ');
  text += synopsis;
  const auto used = synopsis.size() + indent;
  if (used >= about_column) {
    text += '\n';
    text.append(about_column, ' ');
  } else {
    text.append(about_column - used, ' ');
  }
  text += about;
  text += '\n';
}

}  // namespace

std::string usage() {
  std::string text(usage_head);
  // Each part's commands together, in the table's order, under the part's heading.
  for (const auto& [part, heading] : part_headings) {
    if (!heading.empty()) text += heading;
    for (const command& c : commands()) {
      if (c.part == part) usage_line(text, synopsis(c), c.about);
    }
  }
  text += usage_tail;
  return text;
}

int usage_error(std::ostream& err, std::string_view what) {
  err << "hotel: " << what << '\n' << "Try 'hotel --help'.\n";
  err.flush();
  return data::exit_status::usage;
}

}  // namespace report
