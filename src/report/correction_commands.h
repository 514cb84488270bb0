#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

// The corrections on the command line: cancel room, cancel salon, refund,
// reverse charge and correct payroll. Each takes its words and --reason,
// both checked after the parse so that --help needs neither.

namespace report {

/// What the parse of a correction fills in.
struct correction_options {
  std::optional<std::string> reason;
  std::string word;        ///< the room, the salon's date, the receipt, the charge or the job
  std::string hours_text;  ///< HOURS of correct payroll
  bool help = false;
};

/// Sets up the corrections on `app`, to fill `options`; the one the parse
/// chooses sets `chosen` to its call, writing to `out` and `err`.
void add_corrections(CLI::App& app, correction_options& options, std::function<int()>& chosen,
                     std::ostream& out, std::ostream& err);

}  // namespace report
