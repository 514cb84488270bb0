#pragma once

#include <cstdint>
#include <string>

#include "data/records/record_io.h"

// How a step on the data files ended: a read pass, a journal line read, a
// look at journal.pending, a change checked for in its file, the folder lock
// taken, a write (a record appended, a file replaced, a change committed).
// One type for all of them, so that the screens and the commands each turn
// it into their messages in one place. What a result holds besides how
// it ended (where a pass stopped, its first damaged line, its counts) stands
// beside it as fields of that result.

namespace data {

enum class outcome {
  /// The job was done: a pass read its file through, a line read whole, the
  /// lock was taken, a change is in place or was marked done, a write was
  /// made whole.
  done,
  /// A read pass ended early because its reader asked it to, with no damaged
  /// line before: the bytes from where it stopped on were not read.
  stopped,
  /// The file does not exist: it holds nothing.
  missing,
  /// The file may be there but could not be opened: what it holds is
  /// unknown, not absent, and no decision may rest on its absence.
  cannot_open,
  /// The file was opened, but reading it failed midway: what follows the
  /// point where it failed is unknown.
  unreadable,
  /// A line does not read whole (damaged_line names it where a pass met it).
  damaged,
  /// A whole journal line of a kind this program does not know: skipped, so
  /// that later kinds can be added.
  unknown_kind,
  /// A change is begun and not marked done, or not yet in its file.
  under_way,
  /// Writing failed; nothing the step would have written is relied on.
  write_failed,
  /// A change is in the books, its line journalled, but the disk did not
  /// confirm that all of it is stored (a last sync failed): it is not to be
  /// made again, and a check of the books tells whether it stands.
  unconfirmed,
  /// Another copy holds the folder lock: a try without waiting did not get it.
  busy,
  /// The folder lock could not be taken at all.
  lock_failed,
};

/// False when a read could not open a file that may be there, or could not
/// read it through: what it holds, all or from where it failed on, is then
/// unknown, and what a table shows is not what the file holds. True for a
/// missing file, which holds nothing, and for a read whose only fault was a
/// damaged line.
[[nodiscard]] constexpr bool records_known(outcome ended) noexcept {
  return ended == outcome::done || ended == outcome::stopped || ended == outcome::damaged ||
         ended == outcome::missing;
}

/// True when the read could open its file, whether or not it then read it
/// through.
[[nodiscard]] constexpr bool file_opened(outcome ended) noexcept {
  return ended != outcome::missing && ended != outcome::cannot_open;
}

/// A line of a data file that does not read as a record: the file, the
/// line's 1-based number and what is wrong with it.
struct damaged_line {
  std::string file;
  std::int64_t number = 0;
  line_check check;

  friend bool operator==(const damaged_line&, const damaged_line&) = default;
};

}  // namespace data
