#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "data/books/journal.h"
#include "data/platform/file_system.h"
#include "data/records/files.h"
#include "data/records/outcome.h"
#include "data/records/records.h"

// What each kind of journal entry does to its data file, written once. The
// commit of a change and the settling of one a crash interrupted both apply
// an entry through apply_entry (journalled_change.h), and the check's replay
// of the journal (replay.cpp) makes the same change on the records it holds
// in memory, by the same change_of.
//
// A new kind names its change in change_of: an append of one record, a
// rewrite that drops the records a predicate picks and adds at most one at
// the end, or no change of a data file at all.

namespace data {

/// Equal field for field, as read from the file.
template <record R>
[[nodiscard]] bool same_record(const R& a, const R& b) {
  return fields(a) == fields(b);
}

/// The append of one record to its file.
template <record R>
struct append_change {
  std::string_view file;
  R added;
};

/// A rewrite of its file: the records `drops` picks, called once for each
/// record in file order, go; `added`, if any, is put after the rest.
template <record R, typename Drops>
struct rewrite_change {
  std::string_view file;
  Drops drops;
  std::optional<R> added;
};

/// A change of no data file: the journal line is all of it.
struct no_change {};

/// Picks, over one pass of information.txt in file order, the records a
/// checkout charged: a charged room's first record, while it is still the
/// one charged.
class charged_rooms {
 public:
  explicit charged_rooms(const std::vector<guest_record>& rooms) {
    for (const auto& g : rooms) charged_.emplace(g.room, g);
  }

  /// Call once for each record of the pass, in its order.
  [[nodiscard]] bool operator()(const guest_record& g) {
    const auto found = charged_.find(g.room);
    return found != charged_.end() && met_.insert(g.room).second && same_record(g, found->second);
  }

 private:
  std::map<std::int32_t, guest_record> charged_;
  std::set<std::int32_t> met_;
};

/// Picks, over one pass in file order, the first record equal to `record`:
/// the one a cancel removes.
template <record R>
class first_of {
 public:
  explicit first_of(R record) : record_(std::move(record)) {}

  /// Call once for each record of the pass, in its order.
  [[nodiscard]] bool operator()(const R& r) {
    if (met_ || !same_record(r, record_)) return false;
    met_ = true;
    return true;
  }

 private:
  R record_;
  bool met_ = false;
};

/// Picks the stored lines of one job letter.
struct job_lines {
  char job;
  [[nodiscard]] bool operator()(const payroll_record& r) const { return r.job == job; }
};

// ---- each kind's change ---------------------------------------------------------

inline append_change<guest_record> change_of(const booking_entry& e) { return {information_file, e.guest}; }
inline append_change<party_record> change_of(const salon_entry& e) { return {party_file, e.party}; }
inline append_change<charge_record> change_of(const charge_entry& e) { return {shipping_file, e.charge}; }
/// A checkout removes the rooms it charged.
inline rewrite_change<guest_record, charged_rooms> change_of(const checkout_entry& e) {
  return {information_file, charged_rooms(e.rooms), std::nullopt};
}
/// A payroll entry puts its job's new totals in place of the job's line.
inline rewrite_change<payroll_record, job_lines> change_of(const payroll_entry& e) {
  return {accounting_file, job_lines{e.totals.job}, e.totals};
}
inline no_change change_of(const void_entry& /*e*/) { return {}; }
/// A cancel removes the booking's record, the first that equals it.
inline rewrite_change<guest_record, first_of<guest_record>> change_of(const cancel_room_entry& e) {
  return {information_file, first_of<guest_record>(e.guest), std::nullopt};
}
inline rewrite_change<party_record, first_of<party_record>> change_of(const cancel_salon_entry& e) {
  return {party_file, first_of<party_record>(e.party), std::nullopt};
}
/// A credit note changes no file: the rooms it names are free already.
inline no_change change_of(const refund_entry& /*e*/) { return {}; }
/// A reversal appends the charge's line with its amount and fee negated.
inline append_change<charge_record> change_of(const reverse_entry& e) { return {shipping_file, e.reversal}; }
/// A payroll correction puts its job's new totals in place of the job's line.
inline rewrite_change<payroll_record, job_lines> change_of(const correct_payroll_entry& e) {
  return {accounting_file, job_lines{e.totals.job}, e.totals};
}
/// An opening line records what its file holds already.
template <record R, const std::string_view& File>
no_change change_of(const opening_entry<R, File>& /*e*/) {
  return {};
}

/// The chain's lines change no file: a `chain` line begins the chain, a
/// reseal acknowledges a break of it.
inline no_change change_of(const chain_entry& /*e*/) { return {}; }
inline no_change change_of(const reseal_entry& /*e*/) { return {}; }
/// A close changes no file: its line is all of it.
inline no_change change_of(const close_entry& /*e*/) { return {}; }

/// The size of the data file of `body` before its change, 0 when it has no
/// file or the file is missing. An append's file is opened into `opened`,
/// made empty when missing, and its size read from the open file, so that
/// the append can then write through it (apply_entry below); -1 when it
/// could not be opened or its size told. Any other kind's file is looked at
/// by its name.
[[nodiscard]] std::int64_t size_before_change(const entry_body& body,
                                              std::optional<fs::in_place_file>& opened);

/// Applies the change `body` records to its data file and makes it durable,
/// opening what it reads and writes: an append writes through `opened`, the
/// file that size_before_change opened for it, when given. write_failed when
/// the file could not be changed; a rewrite then leaves it as it was, a
/// failed append cuts its part line back.
[[nodiscard]] outcome apply_entry(const entry_body& body, fs::in_place_file* opened = nullptr);

/// Whether the change of `body` is in place in its data file, whose size
/// before the change was `data_size`: an append is the file's last line from
/// there, a rewrite would drop only what it adds, in its stored form. `done` when it is in place,
/// `under_way` when it is not or only in part, `unreadable` when the file
/// could not be read.
[[nodiscard]] outcome entry_in_place(const entry_body& body, std::int64_t data_size);

/// Cuts an append that a crash left made in part, or whole, back to its
/// file's size before it, `data_size`, so that it can be made again; a
/// rewrite, renamed into place in one step, has no part. write_failed when
/// the cut failed.
[[nodiscard]] outcome cut_part_back(const entry_body& body, std::int64_t data_size);

/// The data file `body` changes; empty for no file.
[[nodiscard]] std::string_view file_of(const entry_body& body);

}  // namespace data
