#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "data/file_procedures.h"

// The data files' check: which lines of them do not read as records. Only a
// hand edit makes such a line; this finds every one, so that it can be
// mended with no copy of the program running.

namespace data {

/// What the check found in one data file.
struct file_check {
  std::string_view file;
  /// The file is there but could not be opened or read through; `damaged`
  /// then holds what was found before that.
  bool unreadable = false;
  /// Every damaged line, in file order.
  std::vector<damaged_line> damaged;

  [[nodiscard]] bool whole() const noexcept { return !unreadable && damaged.empty(); }
};

/// Reads each of the four data files through, each under the shared folder
/// lock (read without it when the lock cannot be had, as in a folder the
/// clerk may not write), in the order information.txt, party.txt,
/// accounting.txt, shipping.txt. A missing file is whole. `on_long_wait` is
/// called when a wait for the lock passes about a second.
[[nodiscard]] std::array<file_check, 4> check_data_files(const std::function<void()>& on_long_wait = {});

}  // namespace data
