#pragma once

#include <cstdint>
#include <optional>

#include "data/apply.h"
#include "data/journal.h"
#include "data/journal_reading.h"

// The one path by which the program changes a data file. A step decides,
// under the exclusive folder lock, what the change is and builds its journal
// entry; commit() then writes the intent (intent.h) and the journal line, and
// applies the entry to its data file by the one apply of its kind (apply.h).
// Settling a change that a crash or a power cut interrupted applies the same.
//
// The order, each write synced before the next begins (why: docs/design.md):
//
//   1. journal.pending is written over with the sizes before and "P", synced;
//   2. the journal line is appended to journal.txt, synced;
//   3. the data file is changed and synced (an append; or rooms.txt synced,
//      renamed over the file, the folder synced);
//   4. the state is written over with "D", not synced.
//
// A file's first use, and journal.pending's, also syncs its folder. Three
// syncs for an append, four for a rewrite. Every state a power cut can leave
// then settles to both the line and the change, or neither: the intent is on
// the disk before any byte of the line, the line before any byte of the
// change, the change before the word done.
//
// The next exclusive step of any terminal, before it reads or changes
// anything, settles an intent under way (settle_interrupted_change): a
// damaged intent (cut short in step 1) is removed, nothing else was touched;
// a journal without a whole line past its old size is cut back; a whole line
// has its change applied unless it is in place (an append cut back to its old
// size first). A checkout that cannot be finished is voided: a `void` line
// names its receipt. A failed write (not a crash) is undone by the step
// itself.

namespace data {

/// Settles a change that a crash left interrupted, if journal.pending says
/// there is one (see above). Call it under the exclusive lock before the
/// step reads anything. done when there was none or it is settled;
/// unreadable when the journal past its size before could not be read,
/// write_failed when a file could not be written: the step must then write
/// nothing and say so as for a failed write.
[[nodiscard]] outcome settle_interrupted_change();

/// Takes the exclusive lock and settles an interrupted change, if any; a
/// failure is left for the next step, which tries again. For the program's
/// start.
void settle_at_start();

/// Journals `body` and applies it to its data file through `streams`, all on
/// the disk before it returns done. write_failed when the body is not
/// storable, the intent or the journal line could not be written (then
/// nothing is changed), or the data file could not be changed (then its line
/// is cut back, unless the change is in place all the same). Call it under
/// the exclusive lock.
[[nodiscard]] outcome commit(const entry_body& body, const file_streams& streams);

/// The receipt number the next checkout takes: one more than the journal's
/// last (see last_receipt). Nothing when the journal could not be read.
/// Call it under the exclusive lock, in the step that writes the checkout.
[[nodiscard]] std::optional<std::int32_t> next_receipt();

}  // namespace data
