#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "data/books/journal.h"
#include "data/records/records.h"

// The books replayed: the records the four data files should hold, made from
// journal entries alone, one entry at a time. Nothing here reads or writes a
// file; each step takes the books as they stand and the entry, and leaves the
// books as that change left the files.

namespace data {

/// A record and the 1-based line it stands for: in the replayed books the
/// journal line that made it, in a data file read for the check its own line.
template <record R>
struct record_on_line {
  R record;
  std::int64_t line = 0;
};

/// Something a journal line names that the books do not hold.
struct replay_gap {
  enum class what {
    /// A checkout removes a room the books do not hold.
    room_not_held,
    /// A void names a receipt that no checkout took.
    receipt_not_taken,
    /// A refund names a receipt that no checkout took, or one voided.
    refunded_not_taken,
    /// A cancel removes a room's booking the books do not hold.
    booking_not_held,
    /// A cancel removes a salon booking the books do not hold.
    salon_not_held,
    /// A reversal names a charge the books do not hold.
    charge_not_held,
  };
  what missing = what::room_not_held;
  std::int64_t line = 0;    ///< the journal line
  std::int32_t number = 0;  ///< the room, the receipt or the charge; 0 for the salon
  friend bool operator==(const replay_gap&, const replay_gap&) = default;
};

/// The replayed records of the four files, in the order the changes left them.
struct books {
  std::vector<record_on_line<guest_record>> guests;    ///< information.txt
  std::vector<record_on_line<party_record>> parties;   ///< party.txt
  std::vector<record_on_line<payroll_record>> totals;  ///< accounting.txt
  std::vector<record_on_line<charge_record>> charges;  ///< shipping.txt
  /// The receipts a void or a refund names anywhere in the journal: only
  /// their checkouts are kept in `checked_out`, so that the books hold what
  /// the files hold and no more. Nothing keeps every checkout.
  std::optional<std::set<std::int32_t>> named_later;
  /// The rooms each checkout removed, by receipt, for a void to put back;
  /// only the checkouts of `named_later`, when it is given.
  std::map<std::int32_t, std::vector<record_on_line<guest_record>>> checked_out;
  /// The line of the last checkout or cancel that removed each room it removed.
  std::map<std::int32_t, std::int64_t> left;
  /// What the journal named that the books did not hold, in journal order.
  std::vector<replay_gap> gaps;
  /// The journal's first line is an opening line: it names every record the
  /// files held when it began.
  bool opened = false;
  /// An entry was replayed.
  bool started = false;
  /// The journal's first line is a `chain` line of a journal begun empty:
  /// every record came through the journal.
  bool began_empty = false;
};

/// Replays one journal entry on the books, as its change left the files:
/// each kind by its change (apply.h), and these keep more than the files do:
/// - a checkout removes what its change removes from the file (each charged
///   room's first record, when it is the one charged) and keeps them for a
///   void; a room of which it removed none is a gap;
/// - a void puts back the rooms its receipt's checkout removed: the change
///   was never made. A receipt no checkout took is a gap;
/// - an opening line puts in its record, which the file held already.
/// A cancel that finds no record to remove, a refund of a receipt no
/// checkout took and a reversal of a charge the books never held are gaps.
/// `line` is the entry's 1-based line.
void replay(books& b, const journal_entry& e, std::int64_t line);

}  // namespace data
