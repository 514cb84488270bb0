/*
 * Applies journal entries to lists of records held in memory. For each entry, replay visits the
 * body, and overload resolution picks the replay_body for its kind, which either hands the entry's
 * change to replay_change or works on the lists itself. A checkout fills checked_out, which a void
 * empties and a refund consults, so entries must come in journal order. An entry that names
 * something not held adds a gap and the replay goes on.
 */
#include "data/replay.h"

#include <algorithm>
#include <iterator>
#include <type_traits>
#include <utility>
#include <variant>

#include "data/apply.h"

namespace data {

namespace {

template <record R>
std::vector<journalled<R>>& records_of(books& b) {
  if constexpr (std::is_same_v<R, guest_record>) {
    return b.guests;
  } else if constexpr (std::is_same_v<R, party_record>) {
    return b.parties;
  } else if constexpr (std::is_same_v<R, payroll_record>) {
    return b.totals;
  } else {
    // Every record type but the three tested above lands here, so a new one needs its own branch.
    return b.charges;
  }
}

// A change on the books, as apply_to_records makes it on the records of a
// file; each record the change adds is the line's. The count of records removed.

template <record R>
std::size_t replay_change(books& b, const append_change<R>& change, std::int64_t line) {
  records_of<R>(b).push_back({change.added, line});
  return 0;
}

template <record R, typename Drops>
std::size_t replay_change(books& b, rewrite_change<R, Drops> change, std::int64_t line) {
  std::vector<journalled<R>>& records = records_of<R>(b);
  const std::size_t before = records.size();
  // The lambda holds change by reference, so one drops object sees every record, however the
  // algorithm copies the lambda.
  std::erase_if(records, [&change](const journalled<R>& r) { return change.drops(r.record); });
  const std::size_t removed = before - records.size();
  // Added after the removal, so the new record is not itself tested by drops, and it goes last.
  if (change.added) records.push_back({*change.added, line});
  return removed;
}

/// Any kind by its change alone.
template <typename E>
void replay_body(books& b, const E& e, std::int64_t line) {
  static_cast<void>(replay_change(b, change_of(e), line));
}

void replay_body(books& b, const checkout_entry& e, std::int64_t line) {
  // Makes the receipt's entry even if no room is then found, so a later void or refund still finds
  // the receipt.
  std::vector<journalled<guest_record>>& removed = b.checked_out[e.receipt];
  for (const guest_record& room : e.rooms) {
    // The partition is stable, so both halves keep their order: with rooms 101, 102, 101, checking
    // out 101 leaves 102 and moves both 101 records, each with its own line number.
    const auto kept = std::stable_partition(b.guests.begin(), b.guests.end(),
                                            [&room](const auto& g) { return g.record.room != room.room; });
    if (kept == b.guests.end()) {
      b.gaps.push_back({replay_gap::what::room_not_held, line, room.room});
    }
    std::move(kept, b.guests.end(), std::back_inserter(removed));
    b.guests.erase(kept, b.guests.end());
    b.left[room.room] = line;
  }
}

void replay_body(books& b, const void_entry& e, std::int64_t line) {
  const auto found = b.checked_out.find(e.receipt);
  if (found == b.checked_out.end()) {
    b.gaps.push_back({replay_gap::what::receipt_not_taken, line, e.receipt});
    return;
  }
  for (auto& g : found->second) {
    // The room is held again, so it no longer counts as left; its records go to the end of guests,
    // not to their former places.
    b.left.erase(g.record.room);
    b.guests.push_back(std::move(g));
  }
  // With the receipt gone, a second void or a later refund of it becomes a gap.
  b.checked_out.erase(found);
}

void replay_body(books& b, const cancel_room_entry& e, std::int64_t line) {
  if (replay_change(b, change_of(e), line) == 0) {
    b.gaps.push_back({replay_gap::what::booking_not_held, line, e.guest.room});
  }
  b.left[e.guest.room] = line;
}

void replay_body(books& b, const cancel_salon_entry& e, std::int64_t line) {
  if (replay_change(b, change_of(e), line) == 0) {
    b.gaps.push_back({replay_gap::what::salon_not_held, line, 0});
  }
}

// A refund alters no record here; it only checks that its receipt is still held as taken.
void replay_body(books& b, const refund_entry& e, std::int64_t line) {
  if (!b.checked_out.contains(e.refunded)) {
    b.gaps.push_back({replay_gap::what::refunded_not_taken, line, e.refunded});
  }
}

void replay_body(books& b, const reverse_entry& e, std::int64_t line) {
  // Charges are numbered from 1: with three held, 1 to 3 pass while 0 and 4 are gaps. The test
  // comes before the change, so it counts only charges from earlier lines.
  if (e.charge < 1 || static_cast<std::size_t>(e.charge) > b.charges.size()) {
    b.gaps.push_back({replay_gap::what::charge_not_held, line, e.charge});
  }
  static_cast<void>(replay_change(b, change_of(e), line));
}

template <record R, const std::string_view& File>
void replay_body(books& b, const opening_entry<R, File>& e, std::int64_t line) {
  records_of<R>(b).push_back({e.record, line});
}

}  // namespace

void replay(books& b, const journal_entry& e, std::int64_t line) {
  // Must run before started is set, so that only the first entry decides opened.
  if (!b.started) b.opened = is_opening(e.body);
  b.started = true;
  std::visit([&b, line](const auto& body) { replay_body(b, body, line); }, e.body);
}

}  // namespace data
