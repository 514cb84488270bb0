#pragma once

#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "data/books/folder_lock.h"
#include "data/books/journal.h"
#include "data/books/journal_reading.h"
#include "data/records/file_procedures.h"
#include "data/records/outcome.h"

// What the commands that change the books share: the decision a command
// makes under the exclusive lock, its refusals' words, the journal read for
// the most part before the lock, and the one write step that decides and
// commits, then says how it ended.

namespace report {

/// What a command decided under the lock: its entry, or why it is refused.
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

/// What a command reads of journal.txt, read for the most part before
/// its write step takes the exclusive lock, so that no clerk waits on a read
/// of the whole journal. The journal only grows, and each line is written
/// whole under the exclusive lock: what it holds up to its end in a shared
/// step, when that end is a line's, stays as it is, and in the write step
/// only the lines past it can be new. The last bytes read ahead are read
/// again in the write step to confirm that the journal is the one read
/// ahead; when it is not (or it ended in a line a crash cut, which settling
/// removes), it is read whole under the lock, as it is when the shared step
/// could not be had.
class journal_reader {
 public:
  using entry_reader = std::function<void(const data::journal_entry&)>;

  /// `on_entry` takes each entry in journal order; `start_over` forgets
  /// what it took, for a read from the journal's start again.
  journal_reader(entry_reader on_entry, std::function<void()> start_over)
      : on_entry_(std::move(on_entry)), start_over_(std::move(start_over)) {}

  /// Reads the journal ahead, up to its end in one shared step of the lock,
  /// then the lines written meanwhile in a second, short one.
  void read_ahead(const data::lock_wait_notice& notice);

  /// In the write step: reads the lines written since the read ahead, or the
  /// whole journal when it was not read ahead or is not the one read.
  data::journal_pass read_rest();

 private:
  /// The lines past what was read ahead, when the journal still holds what
  /// was read ahead where it was; nothing when it does not.
  std::optional<data::journal_pass> read_tail();

  /// The step between the read ahead and the write step: a pass over a long
  /// journal takes long enough for the lines written meanwhile to be many,
  /// and for the code and data of the write step's reads to leave the
  /// processor's caches, which doubled their time in the lock. Here, in a
  /// second shared step, the lines written since are read and the journal's
  /// end is noted again, so that the write step reads only what is written
  /// in between, by the same reads run just before.
  void catch_up(const data::lock_wait_notice& notice);

  /// The bytes at the end of what was read ahead that are read again.
  static constexpr std::streamoff kept_bytes = 64;

  /// Notes the journal's size and last bytes: false when it ends in no line
  /// break (a line a crash cut, or none at all).
  bool note_end();

  /// True when the journal open on `in` still holds the last bytes read ahead where they were.
  bool same_start(std::ifstream& in) const;

  entry_reader on_entry_;
  std::function<void()> start_over_;
  bool read_ahead_ = false;
  data::journal_pass ahead_;
  std::streamoff size_ = 0;
  std::string last_bytes_;
};

/// The write step of a command that changes the books: decides the change by
/// `decide(in)`, `in` the stream of its read passes, and commits it; then,
/// with the lock released, says how it ended, and returns the exit status: 0
/// when the change is made, 1 when it is refused (the line on `err` says
/// why; nothing was changed) or the files could not be read or written, 3
/// when it stands but the disk did not confirm it.
/// `journal`, when given, is read ahead before the step and its rest in it.
int correct(const std::function<decision(std::ifstream&)>& decide, std::ostream& out, std::ostream& err,
            journal_reader* journal = nullptr);

}  // namespace report
