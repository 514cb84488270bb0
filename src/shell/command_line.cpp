/*
 * Settles the command line before any screen is drawn. A returned status means the run is over,
 * and an empty result lets the program go on. The tests run in order: no arguments, the lone check
 * command, unknown words, then the options, so the last step can rely on having only known options
 * left.
 */
#include "shell/command_line.h"

#include <algorithm>

#include "shell/check_command.h"

namespace {

constexpr std::string_view usage =
    "Usage: hotel [--help | --version | check]\n"
    "\n"
    "The front-office console program of a small hotel: room and salon bookings,\n"
    "bills, staff payroll and the charges of the taxi and shipping branches, at a\n"
    "text terminal of at least 80 columns and 25 rows.\n"
    "\n"
    "It keeps its data files in the current folder: start it in the folder that\n"
    "holds, or is to hold, the hotel's files.\n"
    "\n"
    "Commands:\n"
    "  check      list every line of the data files that does not read as a\n"
    "             record, with its number and what is wrong; status 1 if any\n"
    "\n"
    "Options:\n"
    "  --help     show this help and end\n"
    "  --version  show the version and end\n"
    "\n"
    "Environment:\n"
    "  NO_COLOR   set and not empty: no colours\n"
    "\n"
    "The manual: man hotel (in the sources: man ./docs/hotel.1)\n";

constexpr std::string_view help_option = "--help";
constexpr std::string_view version_option = "--version";
constexpr std::string_view check_command = "check";

constexpr int status_done = 0;
constexpr int status_usage_error = 2;

}  // namespace

std::optional<int> handle_command_line(std::span<const std::string_view> args, std::string_view version,
                                       std::ostream& out, std::ostream& err) {
  if (args.empty()) return std::nullopt;
  // Only a lone "check" gets here. "check --help" falls through to the search below, which reports
  // "check" as an unexpected argument with status 2.
  if (args.size() == 1 && args.front() == check_command) return run_check(out, err);
  const auto unknown = std::find_if(args.begin(), args.end(), [](std::string_view arg) {
    return arg != help_option && arg != version_option;
  });
  if (unknown != args.end()) {
    // Only the first unknown word is named: "-x" as an option, "rooms" or an empty word as an
    // argument.
    const bool option = unknown->starts_with('-');
    err << "hotel: " << (option ? "unknown option" : "unexpected argument") << " '" << *unknown << "'\n"
        << usage;
    err.flush();
    return status_usage_error;
  }
  // Help wins over version in either order, and repeats do no harm. Without help, at least one
  // "--version" must be present.
  if (std::find(args.begin(), args.end(), help_option) != args.end()) {
    out << usage;
  } else {
    out << "hotel " << version << '\n';
  }
  out.flush();
  return status_done;
}
