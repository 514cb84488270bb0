#pragma once

#include <fstream>
#include <functional>
#include <ios>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "data/books/folder_lock.h"
#include "data/books/journal.h"
#include "data/books/journal_reading.h"
#include "data/records/file_procedures.h"
#include "data/records/outcome.h"
#include "report/reads/command_files.h"

// What the commands that change the books share: a change decided under the
// exclusive lock and committed through the write step, its refusals' words,
// and the journal read for it, for the most part before that step.

namespace report {

/// What a change decided under the lock: its entry, or why it is refused.
struct decision {
  std::optional<data::entry_body> entry;
  std::string refused;  ///< the line on `err`, without "hotel: "
  std::string done;     ///< the line on `out` once the change is made
};

[[nodiscard]] decision refuse(std::string why);

/// The line for a data file that could not be read through.
[[nodiscard]] std::string read_refusal(std::string_view file);

/// The refusal for a damaged line: it may hold what the command looks for,
/// and a rewrite would lose it.
[[nodiscard]] std::string damaged(const data::damaged_line& d);

/// Refusal for a pass that could not read the file through; empty when it did.
[[nodiscard]] std::string pass_refusal(std::string_view file, const data::pass_result& pass);

/// What a change reads of journal.txt, read for the most part before its
/// write step takes the exclusive lock, so that no clerk waits on a read of
/// the whole journal. The journal only grows, and each line is written whole
/// under the exclusive lock: what it holds up to its end in a shared step,
/// when that end is a line's, stays as it is, and in the write step only the
/// lines past it can be new. The last bytes read ahead are read again in the
/// write step to confirm that the journal is the one read ahead; when it is
/// not (or it ended in a line a crash cut, which settling removes), it is
/// read whole under the lock, as it is when the shared step could not be had.
///
/// A reader may read in passes, each over the same lines in journal order
/// (a first pass over the voids, say, and then the rest): each part of the
/// journal, the part read ahead and the rest, is read by every pass in turn.
class journal_reader {
 public:
  using entry_reader = std::function<void(const data::journal_entry&)>;

  /// One pass: the lines it reads, by their head, and what takes each entry.
  struct pass {
    line_choice keep;
    entry_reader on_entry;
  };

  /// `on_entry` takes each entry in journal order; `start_over` forgets
  /// what it took, for a read from the journal's start again.
  journal_reader(entry_reader on_entry, std::function<void()> start_over);
  /// As above, in `passes`.
  journal_reader(std::vector<pass> passes, std::function<void()> start_over);

  /// Reads the journal ahead, up to its end in one shared step of the lock,
  /// then the lines written meanwhile in a second, short one.
  void read_ahead(const data::lock_wait_notice& notice);

  /// In the write step: reads the lines written since the read ahead, or the
  /// whole journal when it was not read ahead or is not the one read. The
  /// lines it counts are those of the last pass, over the whole journal.
  data::journal_pass read_rest();

  /// In the write step: forgets what was read and reads the whole journal.
  data::journal_pass read_whole();

 private:
  /// The lines past what was read ahead, by every pass, when the journal
  /// still holds what was read ahead where it was; nothing when it does not.
  std::optional<data::journal_pass> read_tail();

  /// The step between the read ahead and the write step: a pass over a long
  /// journal takes long enough for the lines written meanwhile to be many,
  /// and for the code and data of the write step's reads to leave the
  /// processor's caches, which doubled their time in the lock. Here, in a
  /// second shared step, the lines written since are read and the journal's
  /// end is noted again, so that the write step reads only what is written
  /// in between, by the same reads run just before.
  void catch_up(const data::lock_wait_notice& notice);

  /// Notes the journal's size and last bytes: false when it ends in no line
  /// break (a line a crash cut, or none at all).
  bool note_end();

  /// True when the journal open on `in` still holds the last bytes read ahead where they were.
  bool same_start(std::ifstream& in) const;

  /// Each pass over `in` from `from` to its end; the pass ended as the worst of them.
  data::journal_pass read_from(std::ifstream& in, std::streamoff from);
  /// Every pass over the whole journal, after start_over_.
  data::journal_pass read_whole_unread();

  std::vector<pass> passes_;
  std::function<void()> start_over_;
  bool read_ahead_ = false;
  data::journal_pass ahead_;
  std::streamoff size_ = 0;
  std::string last_bytes_;
};

/// The write step of a change: decides it by `decide(in)`, `in` the stream
/// of its read passes, and commits it; then, with the lock released, says
/// how it ended, and returns the exit status: 0 when the change is made, 1
/// when it is refused (the line on `err` says why; nothing was changed) or
/// the files could not be read or written, 3 when it stands but the disk did
/// not confirm it. `journal`, when given, is read ahead before the step and
/// its rest in it.
int correct(const std::function<decision(std::ifstream&)>& decide, std::ostream& out, std::ostream& err,
            journal_reader* journal = nullptr);

}  // namespace report
