#pragma once

#include <optional>
#include <ostream>
#include <span>
#include <string_view>

/// The program's command line. It takes no arguments for its work; `--help`
/// writes the usage and `--version` the version to `out`, and end at once
/// with status 0; `check` alone runs the data files' check (check_command.h)
/// and ends with its status; any other argument writes the usage to `err`
/// and ends with status 2. With no arguments it returns nothing, and the program runs.
[[nodiscard]] std::optional<int> handle_command_line(std::span<const std::string_view> args,
                                                     std::string_view version, std::ostream& out,
                                                     std::ostream& err);
