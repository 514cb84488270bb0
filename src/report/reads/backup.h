#pragma once

#include <ostream>
#include <string>

namespace report {

/// Copies every data file that is there into a new folder
/// `folder/hotel-YYYY-MM-DD-HHMMSS` (local time), all taken in one shared step
/// of the folder lock, so the copy is consistent while clerks work. The copy
/// is made in a folder of its own beside it, synced, and then renamed, so the
/// backup folder appears whole or not at all. Writes the new folder's path to
/// `out`. Returns 0, or 1 with a message on `err` when the backup could not
/// be made (nothing is then left behind).
int backup(const std::string& folder, std::ostream& out, std::ostream& err);

}  // namespace report
