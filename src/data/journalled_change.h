#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "data/journal.h"

// A change of a data file and its journal line, kept in agreement across a
// crash or a failed write. Both run under the exclusive folder lock.
//
// A change and its line are two writes to two files, so a crash between them
// leaves one without the other. The order and the record of intent:
//
//   1. journal.pending is written over in place: the journal's and the data
//      file's sizes before the change and last the state "P", one line of
//      fixed width;
//   2. the journal line is appended to journal.txt;
//   3. the data file is changed (an append, or a replacement renamed into
//      place, which is one step);
//   4. the state is written over with "D": the change is done.
//
// journal.pending is kept open for the run and stays between changes, so a
// change creates and removes no file. Its state is the last byte an intent
// writes: an intent cut short leaves the state it found, which is "D" (every
// step leaves it so), and the sizes it cut short are then never read.
//
// The next exclusive step of any terminal, before it reads or changes
// anything, settles a journal.pending whose state is not "D"
// (settle_interrupted_change); missing, empty or done, there is nothing to do:
//
//   - pending cut short or unreadable: the crash came in step 1 of the first
//     change, nothing else was touched; it is removed. So is an intent of the
//     earlier form (the two sizes, no state), once it is settled as below.
//   - the journal holds no whole line past its old size (crash in or before
//     step 2): the data file is untouched, since it is changed only after the
//     line is whole; the journal is cut back to its old size, which also
//     removes a cut line.
//   - the journal holds the whole line: the change is finished. An append is
//     finished by cutting the data file back to its old size and appending the
//     record (which leaves a complete append as it was); a checkout whose
//     rooms are all still stored removes them, a payroll entry whose job does
//     not yet stand at the journalled totals is given them. A change that can
//     be told done is left alone. A checkout that cannot be finished (its file
//     cannot be rewritten) is voided instead: a `void` line names its receipt.
//
//   Settled, the intent is marked "D". Another copy that removed the file is
//   noticed at the next step (the open file has no name left) and it is opened
//   anew.
//
// So a change stored is journalled exactly once, and the journal holds no
// change that was not stored unless a `void` line marks it. A failed write
// (not a crash) is undone by the step itself: a failed journal append is cut
// back and the data file is not touched; a failed data change has its
// journal line cut back, unless the change is found in place all the same
// (a replacement whose folder sync failed after its rename), in which case the
// line stays. Appends are not synced: a crash of the process loses nothing the
// system has taken, and that is the failure guarded against here.

namespace data {

/// Settles a change that a crash left interrupted, if journal.pending says
/// there is one (see above). Call it under the exclusive lock before the
/// step reads anything. False when there was one and it could not be
/// settled (a file that cannot be read or written): the step must then write
/// nothing and say so as for a failed write.
[[nodiscard]] bool settle_interrupted_change();

/// Takes the exclusive lock and settles an interrupted change, if any; a
/// failure is left for the next step, which tries again. For the program's
/// start.
void settle_at_start();

/// Makes a change recorded by `body` in the data file it names: writes the
/// intent and the journal line, calls `change` (which writes the data file and
/// returns whether it did), then marks the intent done. True when the change was
/// made and journalled. False when the body is not storable, the intent or
/// the journal line could not be written (then `change` is not called and
/// nothing is changed), or `change` failed (then its line is cut back unless
/// the change is in place all the same).
[[nodiscard]] bool make_journalled_change(const entry_body& body, const std::function<bool()>& change);

/// The receipt number the next checkout takes: one more than the journal's
/// last (see last_receipt). Nothing when the journal could not be read.
/// Call it under the exclusive lock, in the step that writes the checkout.
[[nodiscard]] std::optional<std::int32_t> next_receipt();

}  // namespace data
