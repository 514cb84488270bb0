#pragma once

#include <cstdint>
#include <fstream>
#include <functional>
#include <ios>
#include <ostream>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/file_procedures.h"
#include "data/journal.h"
#include "data/record_io.h"
#include "data/records.h"

// What a command reads, taken in one shared step of the folder lock and read
// after it, so that the command never holds up a clerk while it writes.
// The data files are small and rewritten by rename, so their bytes are copied
// while the lock is held (a file kept open would stand in the way of the
// rename on some platforms). Files that only grow, such as the journal, are
// opened and their length noted; they are read after the step, up to that
// length, so a line appended since is not part of the snapshot.

namespace report {

/// One data file as it stood in the snapshot.
struct file_copy {
  std::string name;
  bool missing = false;     ///< not there: it holds no record
  bool unreadable = false;  ///< there, but it could not be opened or read
  std::string bytes;
};

/// How a walk over a file's records ended: the first damaged line it
/// skipped, if any.
using walk_result = data::pass_result;

/// Hands each whole record of `file` to `on_record`, in file order, as a read
/// pass over the file would: a damaged line is skipped and the first one
/// noted in the result.
template <data::record R, typename F>
walk_result each_record(const file_copy& file, F&& on_record) {
  std::stringbuf source(file.bytes, std::ios::in);
  walk_result result;
  const auto skip = [](const data::damaged_line&) {};
  data::detail::read_records<R>(source, file.name, on_record, skip, result);
  return result;
}

/// The journal as it stood in the snapshot: open, and its length then.
struct journal_snapshot {
  std::ifstream file;
  std::streamoff length = 0;
  bool missing = false;     ///< not there: nothing was journalled yet
  bool unreadable = false;  ///< there, but it could not be opened
};

/// Hands each whole entry of the journal's first `length` bytes to
/// `on_entry`, in journal order (see data::read_journal). Reads the journal
/// once; a second call reads nothing.
data::journal_pass read_entries(journal_snapshot& journal,
                                const std::function<void(const data::journal_entry&)>& on_entry);

/// Copies the named files, and opens the journal when `journal` is given, in
/// one shared step of the folder lock. False, with a message on `err`, when
/// the lock could not be had; a wait of more than a second is told on `err` too.
[[nodiscard]] bool take_snapshot(std::span<const std::string_view> names, std::vector<file_copy>& files,
                                 journal_snapshot* journal, std::ostream& err);

/// The message and exit status of a command whose files could not all be
/// read: 0 when each was read through, else 1 with a line on `err` for each
/// file that could not be opened, read, or read past a damaged record.
struct read_problems {
  int status = 0;
  void unreadable(std::ostream& err, const file_copy& file);
  void damaged(std::ostream& err, const file_copy& file, const walk_result& walk);
  /// For the journal: could not be opened, or reading it failed midway. Its
  /// damaged and cut lines are skipped by design and are no problem here.
  void journal(std::ostream& err, const journal_snapshot& journal, const data::journal_pass& pass);
};

}  // namespace report
