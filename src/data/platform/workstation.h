#pragma once

#include <cstdint>
#include <string>

// Who is at the keyboard, at which terminal, and the local time: what the
// journal writes at the head of each line. The operating system's part, one
// file per platform (workstation_posix.cpp, workstation_windows.cpp), picked by
// the build.

namespace data::os {

/// The login name of the user running the program; empty when unknown.
[[nodiscard]] std::string login_name();

/// The name of the terminal on standard input without its /dev/ (pts/3,
/// tty1); empty without one. "console" on Windows.
[[nodiscard]] std::string terminal_name();

/// A moment in local time, to the second, and how far local time is ahead of UTC.
struct local_time {
  int year, month, day, hour, minute, second;
  std::int32_t utc_offset_seconds;
};

/// The local time now.
[[nodiscard]] local_time now();

}  // namespace data::os
