#include "data/check/replay.h"

#include <algorithm>
#include <iterator>
#include <type_traits>
#include <utility>
#include <variant>

#include "data/books/apply.h"

namespace data {

namespace {

template <record R>
std::vector<record_on_line<R>>& records_of(books& b) {
  if constexpr (std::is_same_v<R, guest_record>) {
    return b.guests;
  } else if constexpr (std::is_same_v<R, party_record>) {
    return b.parties;
  } else if constexpr (std::is_same_v<R, payroll_record>) {
    return b.totals;
  } else {
    return b.charges;
  }
}

// A change on the books, as apply_entry makes it on the records of a file, each record's line kept with it;
// each record the change adds is the line's. The records removed, in their order.

template <record R>
std::vector<record_on_line<R>> replay_change(books& b, const append_change<R>& change, std::int64_t line) {
  records_of<R>(b).push_back({change.added, line});
  return {};
}

template <record R, typename Drops>
std::vector<record_on_line<R>> replay_change(books& b, rewrite_change<R, Drops> change, std::int64_t line) {
  std::vector<record_on_line<R>>& records = records_of<R>(b);
  std::vector<record_on_line<R>> kept;
  std::vector<record_on_line<R>> removed;
  kept.reserve(records.size() + 1);
  // One call of the pick for each record in order, as the rewrite of the file makes them.
  for (record_on_line<R>& r : records) {
    (change.drops(std::as_const(r.record)) ? removed : kept).push_back(std::move(r));
  }
  if (change.added) kept.push_back({*change.added, line});
  records = std::move(kept);
  return removed;
}

/// Any kind by its change alone.
template <typename E>
void replay_body(books& b, const E& e, std::int64_t line) {
  static_cast<void>(replay_change(b, change_of(e), line));
}

/// A checkout removes what its change removes from the file, each charged
/// room's record; a room of which it removed none is a gap.
void replay_body(books& b, const checkout_entry& e, std::int64_t line) {
  std::vector<record_on_line<guest_record>> removed = replay_change(b, change_of(e), line);
  for (const guest_record& room : e.rooms) {
    if (std::none_of(removed.begin(), removed.end(),
                     [&room](const record_on_line<guest_record>& g) { return g.record.room == room.room; })) {
      b.gaps.push_back({replay_gap::what::room_not_held, line, room.room});
    }
    b.left[room.room] = line;
  }
  // A receipt no later line names is never looked up again.
  if (b.named_later && !b.named_later->contains(e.receipt)) return;
  std::vector<record_on_line<guest_record>>& taken = b.checked_out[e.receipt];
  std::move(removed.begin(), removed.end(), std::back_inserter(taken));
}

void replay_body(books& b, const void_entry& e, std::int64_t line) {
  const auto found = b.checked_out.find(e.receipt);
  if (found == b.checked_out.end()) {
    b.gaps.push_back({replay_gap::what::receipt_not_taken, line, e.receipt});
    return;
  }
  for (auto& g : found->second) {
    b.left.erase(g.record.room);
    b.guests.push_back(std::move(g));
  }
  b.checked_out.erase(found);
}

void replay_body(books& b, const cancel_room_entry& e, std::int64_t line) {
  if (replay_change(b, change_of(e), line).empty()) {
    b.gaps.push_back({replay_gap::what::booking_not_held, line, e.guest.room});
  }
  b.left[e.guest.room] = line;
}

void replay_body(books& b, const cancel_salon_entry& e, std::int64_t line) {
  if (replay_change(b, change_of(e), line).empty()) {
    b.gaps.push_back({replay_gap::what::salon_not_held, line, 0});
  }
}

void replay_body(books& b, const refund_entry& e, std::int64_t line) {
  if (!b.checked_out.contains(e.refunded)) {
    b.gaps.push_back({replay_gap::what::refunded_not_taken, line, e.refunded});
  }
}

void replay_body(books& b, const reverse_entry& e, std::int64_t line) {
  if (e.charge < 1 || static_cast<std::size_t>(e.charge) > b.charges.size()) {
    b.gaps.push_back({replay_gap::what::charge_not_held, line, e.charge});
  }
  static_cast<void>(replay_change(b, change_of(e), line));
}

/// A close holds no record: the books stand as they were.
void replay_body(books& /*b*/, const close_entry& /*e*/, std::int64_t /*line*/) {}

template <record R, const std::string_view& File>
void replay_body(books& b, const opening_entry<R, File>& e, std::int64_t line) {
  records_of<R>(b).push_back({e.record, line});
}

/// The chain's lines change no records.
void replay_body(books& /*b*/, const chain_entry& /*e*/, std::int64_t /*line*/) {}
void replay_body(books& /*b*/, const reseal_entry& /*e*/, std::int64_t /*line*/) {}

}  // namespace

void replay(books& b, const journal_entry& e, std::int64_t line) {
  // A journal's `chain` line stands before its openings, if any.
  if (const auto* chain = std::get_if<chain_entry>(&e.body); chain != nullptr && !b.started) {
    b.began_empty = b.began_empty || chain->earlier == empty_journal_hash;
    return;
  }
  if (!b.started) b.opened = is_opening(e.body);
  b.started = true;
  std::visit([&b, line](const auto& body) { replay_body(b, body, line); }, e.body);
}

}  // namespace data
