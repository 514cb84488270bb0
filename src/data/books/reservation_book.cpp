/*
 * Reads reservations from an open stream or a snapshot, through one read_pass either way, and
 * returns what was gathered together with how the pass ended. The full lists take in each record
 * the pass yields; the search hands the pass a picker that stops it at the first match.
 */
#include "data/books/reservation_book.h"

#include <utility>

#include "data/records/files.h"
#include "data/rules/calendar.h"

namespace data {

namespace {

/// The picker of reservation_over: true for a reservation over `hold`.
class over_hold {
 public:
  // `found` is held by reference, so the match lands in the caller's result even if the pass
  // copies the picker; that result must outlive the pass.
  over_hold(const rules::room_hold& hold, std::optional<reservation_record>& found)
      : hold_(hold), found_(found) {}

  /// False, ending the pass, once one is found.
  bool operator()(const reservation_record& r) {
    const auto held = hold_of(r);
    // A record whose arrival is no day cannot be compared, so it is passed over like one that does
    // not overlap, and the pass goes on.
    if (!held || !rules::overlap(*held, hold_)) return true;
    found_ = r;
    return false;
  }

 private:
  rules::room_hold hold_;
  std::optional<reservation_record>& found_;
};

}  // namespace

std::optional<rules::room_hold> hold_of(const reservation_record& r) {
  const auto first = day_number(std::string_view(r.arrival));
  if (!first) return std::nullopt;
  return rules::room_hold{r.room, *first, r.nights};
}

reservation_list read_reservations(std::ifstream& in) {
  reservation_list list;
  list.pass = read_pass<reservation_record>(
      in, reservations_file, [&list](const reservation_record& r) { list.records.push_back(r); });
  return list;
}

reservation_list read_reservations(snapshot& source) {
  reservation_list list;
  list.pass = read_pass<reservation_record>(
      source, [&list](const reservation_record& r) { list.records.push_back(r); });
  return list;
}

reservation_found reservation_over(std::ifstream& in, const rules::room_hold& hold) {
  reservation_found found;
  found.pass = read_pass<reservation_record>(in, reservations_file, over_hold(hold, found.reservation));
  return found;
}

reservation_found reservation_over(snapshot& source, const rules::room_hold& hold) {
  reservation_found found;
  found.pass = read_pass<reservation_record>(source, over_hold(hold, found.reservation));
  return found;
}

}  // namespace data
