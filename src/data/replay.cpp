#include "data/replay.h"

#include <algorithm>
#include <iterator>
#include <variant>

namespace data {

void replay(books& b, const booking_entry& e, std::int64_t line) { b.guests.push_back({e.guest, line}); }

void replay(books& b, const salon_entry& e, std::int64_t line) { b.parties.push_back({e.party, line}); }

void replay(books& b, const checkout_entry& e, std::int64_t line) {
  std::vector<journalled<guest_record>>& removed = b.checked_out[e.receipt];
  for (const guest_record& room : e.rooms) {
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

void replay(books& b, const void_entry& e, std::int64_t line) {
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

void replay(books& b, const payroll_entry& e, std::int64_t line) {
  std::erase_if(b.totals, [&e](const auto& t) { return t.record.job == e.totals.job; });
  b.totals.push_back({e.totals, line});
}

void replay(books& b, const charge_entry& e, std::int64_t line) { b.charges.push_back({e.charge, line}); }

void replay(books& b, const journal_entry& e, std::int64_t line) {
  std::visit([&b, line](const auto& body) { replay(b, body, line); }, e.body);
}

}  // namespace data
