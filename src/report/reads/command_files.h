#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string_view>

#include "data/books/folder_lock.h"
#include "data/books/journal.h"
#include "data/books/journal_reading.h"
#include "data/records/exit_status.h"
#include "data/records/file_procedures.h"
#include "data/records/snapshot.h"

// What a command reads, taken in one shared step of the folder lock and read
// after it, so that the command never holds up a clerk while it writes.
// Each file is opened and its size noted in that step (data::snapshot); it
// is read after the step, up to that size, so that neither a rewrite renamed
// over it since nor a line appended since is part of what the command reads,
// and the files it reads are consistent with each other.

namespace report {

/// The files of one command, as they stood in its step of the lock.
struct command_files {
  std::optional<data::snapshot> file;     ///< the data file, when the command reads one
  std::optional<data::snapshot> journal;  ///< the journal, when the command reads it
  std::optional<data::snapshot> also;     ///< a second data file, when the command reads two
};

/// The notice of a command's long wait for the folder lock: a line on `err`,
/// flushed at once, that another terminal holds the folder.
[[nodiscard]] data::lock_wait_notice long_wait_line(std::ostream& err);

/// After the name of journal.pending: a change stands under way that could
/// not be settled, and nothing is read while it does.
inline constexpr std::string_view unsettled_change =
    " holds a change under way that could not be settled; nothing is read until a copy that may write "
    "the folder settles it";

/// True, with the line on `err`, when journal.pending says a change is under
/// way: look under the lock, after data::settle_before_reading.
[[nodiscard]] bool change_left_under_way(std::ostream& err);

/// Takes the snapshot of the data file `data_file`, when given, and of the
/// journal when `with_journal`, in one shared step of the folder lock, once
/// a change left under way is settled (data::settle_before_reading): the
/// books as they stand once it is. False, with a message on `err`, when the
/// lock could not be had or a change stands under way all the same; a wait
/// of more than a second is told on `err` too. A second data file `also`,
/// when given, is taken in the same step.
[[nodiscard]] bool take_snapshot(std::optional<std::string_view> data_file, bool with_journal,
                                 command_files& files, std::ostream& err,
                                 std::optional<std::string_view> also = std::nullopt);

/// True when the file is there but cannot be read: it could not be opened,
/// or it is no regular file (a directory of that name).
[[nodiscard]] bool cannot_open(const data::snapshot& file) noexcept;

/// Which journal lines a report reads, chosen by their head: the others are
/// passed over unread.
using line_choice = std::function<bool(const data::line_head&)>;

/// Hands each whole entry of the journal's snapshot that `keep` chooses to
/// `on_entry`, in journal order (see data::read_journal). Each call reads the
/// snapshot from its start: a report that needs a second pass calls again.
data::journal_pass read_entries(data::snapshot& journal, const line_choice& keep,
                                const std::function<void(const data::journal_entry&)>& on_entry);

/// As above, every line read.
data::journal_pass read_entries(data::snapshot& journal,
                                const std::function<void(const data::journal_entry&)>& on_entry);

/// The message and exit status of a command whose files could not all be
/// read: 0 when each was read through, else 1 with a line on `err` for each
/// file that could not be opened, read, or read past a damaged record. The
/// one place where a command's read outcome becomes its lines.
struct read_problems {
  int status = data::exit_status::done;
  /// After a read of `file` that ended in `ended`: a line for the first
  /// damaged line it skipped, if any, and one when the file could not be
  /// opened or read through.
  void ended(std::ostream& err, std::string_view file, data::outcome ended,
             const std::optional<data::damaged_line>& damage = std::nullopt);
  /// After a snapshot of `file` that cannot_open: the line that it could not be read.
  void cannot_open(std::ostream& err, const data::snapshot& file);
  /// After a pass over `file`: its first damaged line, and a read that
  /// failed midway.
  void passed(std::ostream& err, const data::snapshot& file, const data::pass_result& pass);
  /// For the journal: could not be opened, or reading it failed midway. Its
  /// damaged and cut lines are skipped by design and are no problem here.
  void journal(std::ostream& err, const data::snapshot& journal, const data::journal_pass& pass);
};

/// The exit status of a command's change that ended in `ended`: done when it
/// is done; unconfirmed, with the line on `err` that `file`, the file it
/// changed, holds the change but the disk did not confirm it, when it
/// stands unconfirmed; else failed, with the line on `err` that `file`, the
/// file it was to change, could not be written and nothing was changed. The
/// one place where a command's write outcome becomes its line.
[[nodiscard]] int change_status(std::ostream& err, std::string_view file, data::outcome ended);

/// Takes the snapshot of one data file, and of the journal when
/// `with_journal`: false, with the status in `problems`, when it could not be
/// taken or the data file cannot be read.
[[nodiscard]] bool snapshot_of(std::string_view name, bool with_journal, command_files& files,
                               read_problems& problems, std::ostream& err);

}  // namespace report
