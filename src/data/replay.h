#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "data/journal.h"
#include "data/records.h"

// The books replayed: the records the four data files should hold, made from
// journal entries alone, one entry at a time. Nothing here reads or writes a
// file; each step takes the books as they stand and the entry, and leaves the
// books as that change left the files.

namespace data {

/// A record of the replayed books and the journal line that made it.
template <record R>
struct journalled {
  R record;
  std::int64_t line = 0;  ///< 1-based line of journal.txt
};

/// Something a journal line names that the books do not hold.
struct replay_gap {
  enum class what {
    /// A checkout removes a room the books do not hold.
    room_not_held,
    /// A void names a receipt that no checkout took.
    receipt_not_taken,
  };
  what missing = what::room_not_held;
  std::int64_t line = 0;    ///< the journal line
  std::int32_t number = 0;  ///< the room or the receipt
  friend bool operator==(const replay_gap&, const replay_gap&) = default;
};

/// The replayed records of the four files, in the order the changes left them.
struct books {
  std::vector<journalled<guest_record>> guests;    ///< information.txt
  std::vector<journalled<party_record>> parties;   ///< party.txt
  std::vector<journalled<payroll_record>> totals;  ///< accounting.txt
  std::vector<journalled<charge_record>> charges;  ///< shipping.txt
  /// The rooms each checkout removed, by receipt, for a void to put back.
  std::map<std::int32_t, std::vector<journalled<guest_record>>> checked_out;
  /// The line of the last checkout that removed each room it removed.
  std::map<std::int32_t, std::int64_t> left;
  /// What the journal named that the books did not hold, in journal order.
  std::vector<replay_gap> gaps;
};

/// A booking adds its guest record.
void replay(books& b, const booking_entry& e, std::int64_t line);
/// A salon booking adds its party record.
void replay(books& b, const salon_entry& e, std::int64_t line);
/// A checkout removes every record of each of its rooms, as the bill removes
/// a room paid for; a room with none is a gap.
void replay(books& b, const checkout_entry& e, std::int64_t line);
/// A void puts back the rooms its receipt's checkout removed: the change was
/// never made. A receipt no checkout took is a gap.
void replay(books& b, const void_entry& e, std::int64_t line);
/// A payroll entry sets its job's totals: the job's one record, at the end.
void replay(books& b, const payroll_entry& e, std::int64_t line);
/// A charge adds its charge record.
void replay(books& b, const charge_entry& e, std::int64_t line);

/// Replays the entry of whichever kind it is.
void replay(books& b, const journal_entry& e, std::int64_t line);

}  // namespace data
