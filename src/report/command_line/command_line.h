#pragma once

#include <optional>
#include <ostream>
#include <span>
#include <string_view>

namespace report {

/// The program's command line. With no arguments it returns nothing, and the
/// menu program runs. `--help` writes the usage and `--version` the version
/// to `out` and end with status 0; a command (`report ...`, `receipt N`,
/// `backup DIR`, `check`) runs and ends with its status; anything else writes what is
/// wrong and the usage to `err` and ends with status 2.
[[nodiscard]] std::optional<int> handle_command_line(std::span<const std::string_view> args,
                                                     std::string_view version, std::ostream& out,
                                                     std::ostream& err);

}  // namespace report
