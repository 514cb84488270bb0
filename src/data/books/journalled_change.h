#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <optional>
#include <type_traits>

#include "data/books/apply.h"
#include "data/books/folder_lock.h"
#include "data/books/journal.h"
#include "data/books/journal_chain.h"
#include "data/books/journal_reading.h"

// The one path by which the program changes a data file, and its states.
//
// A write step (write_step below) serves the screens and the commands alike:
// it takes the exclusive folder lock, settles what a crash left, and lets its
// caller decide the change: the caller reads what it needs and builds the
// journal entry, then commit() writes the intent (journal.pending, intent.h)
// and the journal line and applies the entry to its data file by the one
// apply of its kind (apply.h). Settling an interrupted change applies the same.
//
// The states of one copy's commit path. J and F are the journal's size and the
// data file's size before the change, which the intent records; "the files
// agree" means that the journal and each data file hold both the line and the
// change of every change, or neither. Each change of state is made by the
// one function named with it (journalled_change.cpp calls them in this
// order), and what it must find is checked there in every build
// (invariant.h): a check that fails is a fault of the program. A disk that
// fails is none: the step tells it as write_failed (see below).
//
//   0. Unlocked: no exclusive hold. Nothing is written.
//   1. Locked: the exclusive hold is taken (folder_lock; from 0 only: steps
//      do not nest). Nothing is known yet of journal.pending: it may say P for
//      a change that a crash of any copy interrupted. Only settling writes.
//   2. Settled: journal.pending is missing or says D, and the files agree.
//      Reached from 1 by settle_interrupted_change, under the exclusive lock.
//      The step decides here, and commits from here only (commit checks it),
//      so that a P is never written over.
//   3. Intended: journal.pending says P, J and F, synced
//      (intent_file::write_under_way, under the exclusive lock, J and F no
//      sizes below 0). Its state is the last byte written, so a record cut
//      short leaves the D it found. The journal is still J bytes, the data
//      file F.
//   4. Journalled: the journal holds past J the entry's line whole, after the
//      opening lines of a journal's first change, synced (the journal's
//      append at J). The data file is unchanged.
//   5. Applied: the data file holds the change, synced (apply_entry: an
//      append; or rooms.txt synced, renamed over the file, the folder synced).
//   Back to 2: D is written over the state, not synced
//   (intent_file::mark_done, in the hold that read or wrote the record).
//   From 2 to 5 and back, the hold is one and the same (commit checks it at
//   each change): no lock is taken or let go inside a commit.
//
// Each write is synced before the next begins: the intent before any byte of
// the line, the line before any byte of the change, the change before D. A
// file's first use, and journal.pending's, also syncs its folder. Three syncs
// for an append, four for a rewrite.
//
// A write that fails on the way from 2 to 5 is undone by the step as far as
// it can: a failed intent is marked D again, a failed line is cut back to J
// and D marked, a failed change has its line cut back and D marked. A change
// in place all the same (its last sync failed: the folder's after the
// rename, an append's) keeps its line and its P: it stands, but is not
// confirmed on the disk, and the next step's settling finds it in place, or
// makes it again after a power cut that lost it, before it marks D. Where
// the journal cannot be cut back, P stands too, so that the next step's
// settling cuts a line cut short and finishes a whole one, and no line
// stands for a change never made; so does one whose D could not be written.
// Whatever it undid, the hold is back in 1: it commits no more, and the next
// step settles what is left. What commit returns is what the books then hold
// (see commit below).
//
// What a crash or a power cut leaves, and how settling (1 to 2) takes it to
// both the line and the change, or neither:
//
//   - in 2 to 3: the D it found, or a record that does not read, which is
//     removed; nothing else was touched;
//   - in 3, or in 3 to 4: P, and past J no line, or one cut: the journal is
//     cut back to J, openings and all, and D marked;
//   - in 4, or in 4 to 5: P, the whole line, the change not made or an append
//     made in part: the append is cut back to F and the entry applied again;
//     a checkout that cannot be finished is voided (a `void` line names its
//     receipt, which keeps its number); D marked;
//   - in 5, or D lost: P over a change in place, which settling finds in place
//     and marks D.
//
// The proof that no other state can arise, file by file: docs/design.md.

namespace data {

/// Takes the hold from 1 to 2: settles a change that a crash left
/// interrupted, if journal.pending says there is one (see above). A folder
/// with no change under way is not written: a step that then commits nothing
/// leaves no journal.pending behind. Call it under the exclusive lock, before
/// the step reads anything. done when there was none or it is settled;
/// unreadable when the journal past J could not be read, write_failed when a
/// file could not be written: the step must then write nothing and say so as
/// for a failed write.
[[nodiscard]] outcome settle_interrupted_change();

/// Takes the exclusive lock and settles an interrupted change, if any; a
/// failure is left for the next step, which tries again. For the program's
/// start.
void settle_at_start();

/// For a step that only reads, before it takes its shared lock: settles a
/// change that a crash or a failed step left under way, in an exclusive step
/// of its own, so that what the read then sees is the books as they stand
/// once the change is settled, never a line cut short nor a change half
/// made. A folder with no change under way is only looked at. done when
/// there is none or it is settled; lock_failed when the lock could not be
/// had or the change not settled (a folder the user may only read, a disk
/// that fails): the read must then look again under its lock
/// (intent_pending) and read nothing while a change stands under way.
[[nodiscard]] outcome settle_before_reading(const lock_wait_notice& notice);

/// Journals `body` and applies it to its data file, opening what it writes,
/// all on the disk before it returns done (2 to 5 and back to 2). Call it in
/// a write step's decision, in state 2. What it returns is what the books
/// hold after it:
///   done: the change is made, and the disk confirmed all of it;
///   write_failed: nothing was changed: the body is not storable, the data
///     file could not be opened, the intent or the journal line could not be
///     written, or the data file could not be changed (its line then cut
///     back);
///   unconfirmed: the change stands, journalled, but a last sync failed, or
///     its whole line could not be cut back after a failure, so that the next
///     step's settling finishes it: it is not to be made again, and the disk
///     is to be seen to.
[[nodiscard]] outcome commit(const entry_body& body);

/// How the chain stands at the journal's end (journal_chain.h): the last
/// line's hash, which a line appended now chains on from; or, for a journal
/// whose last line has none (begun before the chain, or empty or missing),
/// not chained, with the hash its `chain` line will hold. Nothing when the
/// journal could not be read. Call it in a write step, under the exclusive lock.
[[nodiscard]] std::optional<chain_state> chain_at_journal_end();

/// The receipt number the next checkout takes: one more than the journal's
/// last (see last_receipt). Nothing when the journal could not be read.
/// Call it in the write step that commits the checkout.
[[nodiscard]] std::optional<std::int32_t> next_receipt();

/// The one step that changes the books: takes the exclusive lock, telling a
/// long wait through `notice`; settles (1 to 2); then runs `decide`, which
/// reads what it needs and commits its entry, if any, and returns what
/// `decide` returns. `not_settled` when the lock could not be had or the
/// change left could not be settled: then nothing was decided or written.
/// `decide` must not wait for the keyboard, nor write to the console.
template <typename Result, std::invocable<> Decide>
requires std::convertible_to<std::invoke_result_t<Decide&>, Result>
[[nodiscard]] Result write_step(const lock_wait_notice& notice, Result not_settled, Decide&& decide) {
  const folder_lock lock(lock_mode::exclusive, notice);
  if (!lock.held() || settle_interrupted_change() != outcome::done) return not_settled;
  return std::invoke(decide);
}

}  // namespace data
