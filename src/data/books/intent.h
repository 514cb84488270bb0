#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "data/platform/file_system.h"
#include "data/records/outcome.h"

// journal.pending: the record of the change under way, which a step that
// finds a crash's leftovers reads to settle them (journalled_change.h). One
// line of fixed width, written over in place for each change:
//
//   v2 0000000000000004711 0000000000000000815 P
//   <mark> <journal's size> <data file's size>  <state>
//
// The mark tells this form from a later one. The sizes are those before the
// change, zero-padded to the digits of the largest; the state is "P" from the
// change's start to its end, then "D". The state is the last byte written, so
// an intent that stops short leaves the state it found: done, as every step
// leaves it. The same line without the mark (42 bytes), the unmarked form, is
// read too, and settles as the marked one does.

namespace data {

/// The two files' sizes before the change.
struct intent {
  std::int64_t journal_size = 0;
  std::int64_t data_size = 0;
};

/// What a look at journal.pending finds: `missing` when it is not there or
/// empty (no change was ever begun), `done`, `under_way` (a change begun and
/// not marked done) or `damaged` (a record that does not read, or could not
/// be read).
struct found_intent {
  outcome is = outcome::missing;
  intent sizes;
};

/// The record of `i` under way, in the current form.
[[nodiscard]] std::string intent_record(const intent& i);

/// Reads a record of either form; empty text is none.
[[nodiscard]] found_intent parse_intent(std::string_view text);

/// journal.pending, opened by the first step that needs it and kept open for
/// the run, so that a change only writes over it; opened again when another
/// copy of the program has removed it.
class intent_file {
 public:
  /// What journal.pending holds, read under the exclusive lock.
  [[nodiscard]] found_intent read();
  /// Writes `i` under way over the record and syncs it; write_failed when
  /// that failed, with the state left done as far as it can be.
  [[nodiscard]] outcome write_under_way(const intent& i);
  /// Marks the change done. Not synced: a done that a power cut loses leaves
  /// the change under way, and the next step finds it in place.
  /// write_failed when the state could not be written.
  [[nodiscard]] outcome mark_done();
  /// Removes a record that a crash left damaged; the next change makes it
  /// anew. write_failed when it could not be removed.
  [[nodiscard]] outcome clear();
  /// What journal.pending holds, read from the file this run holds open while
  /// its name still stands for it; nothing when there is none such. Opens
  /// and creates nothing.
  [[nodiscard]] std::optional<found_intent> read_if_open();

 private:
  fs::in_place_file* open();
  /// open(), unless the file was found under its name in this exclusive
  /// hold, where no other copy can have removed it since.
  fs::in_place_file* open_in_this_hold();
  /// Notes that `file` was found under its name in the hold now held.
  fs::in_place_file* seen(fs::in_place_file* file);
  /// Reads the record from `file`, of `size` bytes when that is known (-1
  /// when not), and notes where its state stands.
  found_intent read_from(fs::in_place_file& file, std::int64_t size);

  std::optional<fs::in_place_file> file_;
  /// The state byte's offset in the record last read or written: that of the
  /// marked form, or of the unmarked one while such a record stands.
  std::size_t state_at_ = 0;
  /// The exclusive hold in which the file was last found under its name
  /// (folder_lock::exclusive_hold), 0 for none.
  std::uint64_t seen_in_hold_ = 0;
};

/// The run's one intent_file.
[[nodiscard]] intent_file& pending_intent();

/// False when no change is under way: journal.pending is missing or done.
/// A look without the lock, which opens and creates nothing.
[[nodiscard]] bool intent_pending();

}  // namespace data
