#pragma once

#include <functional>
#include <ios>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "data/books/folder_lock.h"
#include "data/books/journal.h"
#include "data/books/journal_reading.h"
#include "report/reads/command_files.h"

// What the commands that change the books share: a change decided under the
// exclusive lock and committed through the write step, and the journal read
// for it, for the most part before that step.

namespace report {

/// What a change decided under the lock: its entry, or why it is refused.
struct decision {
  std::optional<data::entry_body> entry;
  std::string refused;  ///< the line on `err`, without "hotel: "
  std::string done;     ///< the line on `out` once the change is made
};

[[nodiscard]] decision refuse(std::string why);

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

  /// Reads the journal ahead, up to its end in one shared step of the lock.
  void read_ahead(const data::lock_wait_notice& notice);

  /// In the write step: reads the lines written since the read ahead, or the
  /// whole journal when it was not read ahead or is not the one read. The
  /// lines it counts are those of the last pass, over the whole journal.
  data::journal_pass read_rest();

  /// In the write step: forgets what was read and reads the whole journal.
  data::journal_pass read_whole();

 private:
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
/// how it ended, and returns the exit status. `journal`, when given, is read
/// ahead before the step and its rest in it.
int correct(const std::function<decision(std::ifstream&)>& decide, std::ostream& out, std::ostream& err,
            journal_reader* journal = nullptr);

}  // namespace report
