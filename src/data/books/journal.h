#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <functional>
#include <ios>
#include <istream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "data/platform/workstation.h"
#include "data/records/files.h"
#include "data/records/outcome.h"
#include "data/records/record_io.h"
#include "data/records/records.h"
#include "data/rules/rules.h"

// journal.txt: the hotel's books. One line per change of a data file, appended
// in the same exclusive step as the change and never rewritten:
//
//   2026-12-24T15:04:05+01:00 clerk pts/3 booking 101 John Smith Paris 5550 S 150 3
//   <time>                    <user> <terminal> <kind> <the kind's fields>
//
// What a reader may rely on:
// - every line ends in a line feed, but for a last line whose break a hand
//   edit dropped: that line is read as any other (a crash's cut line is
//   settled away before anything reads); a line that does not read whole is
//   skipped;
// - the time is local time to the second with its UTC offset (ISO 8601); the
//   user and the terminal are one item each ("-" when unknown, blanks turned
//   into '_');
// - items are separated by one blank, as in the data files; reals are in the
//   shortest form that reads back as the same number;
// - each kind's fields are listed once below (fields()) and both writing and
//   reading walk that list; a kind this code does not know is skipped, so
//   later kinds can be added;
// - a checkout's first field is its receipt number; receipt numbers run 1, 2,
//   3 ... in journal order without a gap; a voided receipt keeps its number and
//   gets a `void` line naming it; no number is taken twice.
// - the rooms of a checkout are written as their count followed by each
//   guest record's fields.
// - a kind may have a fixed word after its name (`cancel room`, `cancel
//   salon`, `opening information.txt`) that tells its forms apart;
// - a correction's reason is the last item, the clerk's words with each blank
//   written '_' and each '_', '%' and control byte as '%' and two hex digits
//   (reason_text), so that it reads back exactly as typed;
// - a refund takes the next receipt number like a checkout: its first field;
// - a bill's amounts are written as five items: sub total, discount, tax,
//   service tax, total;
// - each line the program writes ends with the hash of the chain so far,
//   " #" and 64 hex digits (journal_chain.h says exactly what is hashed);
//   a line without it (a journal's lines from before the chain) reads as
//   before. A journal's first hashed line is a `chain` line: it holds the
//   SHA-256 of every byte before it, of nothing for a journal begun empty,
//   so that the check knows whether every record came through the journal.
//   A journal begun before the chain gets its `chain` line at its next change.
// - a close's first field is its number, 1, 2, 3 ... in journal order
//   without a gap; its counts are written as their number followed by each
//   kind and its count, then the chain's hash at the period's end, and its
//   words as a reason is, "-" for none.

namespace data {

/// How a kind's line stands to the receipt numbers.
enum class receipt_use : std::uint8_t {
  none,   ///< it names no receipt
  takes,  ///< its first field is the next receipt number, which it takes
  names,  ///< its first field is a number taken earlier, whose receipt it changes
};

/// What a reader may know of a kind without its fields: each kind states them
/// beside its fields, and the reports, the replay and the check ask these.
/// The data file a kind changes is its change's (change_of, apply.h).
struct kind_facts {
  /// It corrects an earlier change, for the reason the clerk gave.
  bool correction = false;
  receipt_use receipt = receipt_use::none;
  /// Its line is about the rooms of its guest records (one, or a list).
  bool about_rooms = false;
};

/// A room booked: the guest record as stored.
struct booking_entry {
  static constexpr std::string_view kind = "booking";
  static constexpr kind_facts facts{.about_rooms = true};
  guest_record guest;
};

/// A salon booking: the party record as stored.
struct salon_entry {
  static constexpr std::string_view kind = "salon";
  static constexpr kind_facts facts{};
  party_record party;
};

/// A checkout: its receipt, the record of every room it removed as charged,
/// and the bill's amounts exactly as computed and shown.
struct checkout_entry {
  static constexpr std::string_view kind = "checkout";
  static constexpr kind_facts facts{.receipt = receipt_use::takes, .about_rooms = true};
  std::int32_t receipt{};
  std::vector<guest_record> rooms;
  rules::bill_amounts bill{};
};

/// A payroll entry: the entry's own figures and the job's totals stored after it.
struct payroll_entry {
  static constexpr std::string_view kind = "payroll";
  static constexpr kind_facts facts{};
  payroll_record entry;   ///< the hours and amounts of this entry alone
  payroll_record totals;  ///< the job's line of accounting.txt after it
};

/// A charge of the taxi or the shipping branch, as stored.
struct charge_entry {
  static constexpr std::string_view kind = "charge";
  static constexpr kind_facts facts{};
  charge_record charge;
};

/// A receipt number taken whose checkout was not completed: the number stays used.
struct void_entry {
  static constexpr std::string_view kind = "void";
  static constexpr kind_facts facts{.receipt = receipt_use::names};
  std::int32_t receipt{};
};

/// The words a clerk gave for a correction, as typed (see the line's form above).
struct reason_text {
  std::string text;
  friend bool operator==(const reason_text&, const reason_text&) = default;
};

/// The longest reason a correction takes, in bytes as typed.
inline constexpr std::size_t max_reason_length = 200;

/// The reason as one journal item; empty for an empty reason.
[[nodiscard]] std::string encode_reason(std::string_view text);
/// The reason an item holds; nothing for an item encode_reason never writes.
[[nodiscard]] std::optional<std::string> decode_reason(std::string_view item);

/// A room's booking cancelled before it was paid: the guest record removed.
struct cancel_room_entry {
  static constexpr std::string_view kind = "cancel";
  static constexpr std::string_view form = "room";
  static constexpr kind_facts facts{.correction = true, .about_rooms = true};
  guest_record guest;
  reason_text reason;
};

/// A salon booking cancelled: the party record removed.
struct cancel_salon_entry {
  static constexpr std::string_view kind = "cancel";
  static constexpr std::string_view form = "salon";
  static constexpr kind_facts facts{.correction = true};
  party_record party;
  reason_text reason;
};

/// A credit note: it takes its own receipt number and undoes receipt
/// `refunded`, listing its rooms as charged and every amount negated. The
/// rooms stay free.
struct refund_entry {
  static constexpr std::string_view kind = "refund";
  static constexpr kind_facts facts{.correction = true, .receipt = receipt_use::takes, .about_rooms = true};
  std::int32_t receipt{};
  std::int32_t refunded{};
  std::vector<guest_record> rooms;
  rules::bill_amounts bill{};
  reason_text reason;
};

/// A branch charge undone: charge number `charge` (counted from 1 over
/// shipping.txt) and the line appended with its amount and fee negated.
struct reverse_entry {
  static constexpr std::string_view kind = "reverse";
  static constexpr kind_facts facts{.correction = true};
  std::int32_t charge{};
  charge_record reversal;
  reason_text reason;
};

/// Hours added to a job's payroll totals, or taken back: the correction's own
/// figures and the job's totals after it.
struct correct_payroll_entry {
  static constexpr std::string_view kind = "correct";
  static constexpr std::string_view form = "payroll";
  static constexpr kind_facts facts{.correction = true};
  payroll_record entry;
  payroll_record totals;
  reason_text reason;
};

/// A record a data file held when the journal was begun, one line each,
/// written before the journal's first change in the same step, so that the
/// journal read from its first line gives every record.
template <record R, const std::string_view& File>
struct opening_entry {
  static constexpr std::string_view kind = "opening";
  static constexpr std::string_view form = File;
  static constexpr kind_facts facts{};
  R record;
};

/// The words a close may be given: none, or the clerk's words in the form
/// of a reason (an empty text is written "-", and a text of "-" alone as
/// "%2D", so that the two read back apart).
struct note_text {
  std::string text;
  friend bool operator==(const note_text&, const note_text&) = default;
};

/// The amounts of a closed period, each the sum of what was printed, to the
/// cent. The rooms' lines (sub total to rounding) are the checkouts' and the
/// credit notes' together, so that sub total - discount + tax + service tax
/// + rounding is rooms + refunds.
struct close_amounts {
  double rooms = 0;        ///< the period's checkouts' totals, void receipts left out
  double salon = 0;        ///< the salon bookings less the cancelled ones
  double refunds = 0;      ///< the credit notes' totals, negative
  double no_shows = 0;     ///< the fees of rooms not taken up; 0 until such fees are kept
  double branch_fees = 0;  ///< the hotel's fees on the branches' charges, less the reversed ones
  double sub_total = 0;
  double discount = 0;
  double tax = 0;
  double service_tax = 0;
  double rounding = 0;
  double period_total = 0;  ///< rooms + salon + refunds + no-shows + branch fees
  double grand_total = 0;   ///< every close's period total so far, this one's with them
};

/// How many lines of one kind a closed period holds; a kind with a fixed
/// word is named with it after a '_' ("cancel_room").
struct kind_count {
  std::string kind;
  std::int32_t count{};
};

/// The day close: closes the period since the last close (or since the
/// journal began), which is never changed after. Its number runs 1, 2, 3 ...
/// in journal order without a gap; the lines and receipts it covers are 0
/// when it covers none.
struct close_entry {
  static constexpr std::string_view kind = "close";
  static constexpr kind_facts facts{};
  std::int32_t number{};
  std::int32_t first_line{};  ///< the journal's line numbers, as hotel check counts them
  std::int32_t last_line{};
  std::int32_t first_receipt{};
  std::int32_t last_receipt{};
  close_amounts amounts;
  std::vector<kind_count> counts;  ///< the kinds the period holds, in the order first met
  /// The chain at the period's end (journal_chain.h): its last line's hash,
  /// or, where that has none, the hash of every byte before the close, which
  /// the `chain` line written with it holds.
  std::string chain;
  note_text reason;
};

using opening_guest = opening_entry<guest_record, information_file>;
using opening_party = opening_entry<party_record, party_file>;
using opening_totals = opening_entry<payroll_record, accounting_file>;
using opening_charge = opening_entry<charge_record, shipping_file>;

/// The chain begins: `earlier` is the SHA-256, in hex, of every byte of the
/// journal before this line; for a journal begun empty that of nothing
/// (empty_journal_hash). Its own hash chains on from `earlier`.
struct chain_entry {
  static constexpr std::string_view kind = "chain";
  static constexpr kind_facts facts{};
  std::string earlier;
};

/// The SHA-256 of nothing, which a journal begun empty has before its `chain` line.
inline constexpr std::string_view empty_journal_hash =
    "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

/// A break of the chain that the owner acknowledged: the journal's line
/// `line` held the hash `found` ("-" for none) where the chain gave
/// `expected`. The line stays as it is, and so does the break: this line
/// says it was seen and why, and the check takes it as acknowledged.
struct reseal_entry {
  static constexpr std::string_view kind = "reseal";
  static constexpr kind_facts facts{};
  std::int32_t line{};
  std::string found;
  std::string expected;
  reason_text reason;
};

}  // namespace data

namespace data::rules {

/// A bill's five amounts in the order a line holds them.
template <typename B>
requires std::same_as<std::remove_const_t<B>, bill_amounts>
constexpr auto fields(B& b) { return std::tie(b.sub_total, b.discount, b.tax, b.service_tax, b.total); }

}  // namespace data::rules

namespace data {

// The field order of each kind, written once: a nested record stands for its
// own fields, a vector of records for their count and then each one.

template <typename E>
requires std::same_as<std::remove_const_t<E>, booking_entry>
constexpr auto fields(E& e) { return std::tie(e.guest); }

template <typename E>
requires std::same_as<std::remove_const_t<E>, salon_entry>
constexpr auto fields(E& e) { return std::tie(e.party); }

template <typename E>
requires std::same_as<std::remove_const_t<E>, checkout_entry>
constexpr auto fields(E& e) { return std::tie(e.receipt, e.rooms, e.bill); }

template <typename E>
requires std::same_as<std::remove_const_t<E>, payroll_entry>
constexpr auto fields(E& e) { return std::tie(e.entry, e.totals); }

template <typename E>
requires std::same_as<std::remove_const_t<E>, charge_entry>
constexpr auto fields(E& e) { return std::tie(e.charge); }

template <typename E>
requires std::same_as<std::remove_const_t<E>, void_entry>
constexpr auto fields(E& e) { return std::tie(e.receipt); }

template <typename E>
requires std::same_as<std::remove_const_t<E>, cancel_room_entry>
constexpr auto fields(E& e) { return std::tie(e.guest, e.reason); }

template <typename E>
requires std::same_as<std::remove_const_t<E>, cancel_salon_entry>
constexpr auto fields(E& e) { return std::tie(e.party, e.reason); }

template <typename E>
requires std::same_as<std::remove_const_t<E>, refund_entry>
constexpr auto fields(E& e) { return std::tie(e.receipt, e.refunded, e.rooms, e.bill, e.reason); }

template <typename E>
requires std::same_as<std::remove_const_t<E>, reverse_entry>
constexpr auto fields(E& e) { return std::tie(e.charge, e.reversal, e.reason); }

template <typename E>
requires std::same_as<std::remove_const_t<E>, correct_payroll_entry>
constexpr auto fields(E& e) { return std::tie(e.entry, e.totals, e.reason); }

template <typename E>
requires std::same_as<std::remove_const_t<E>, chain_entry>
constexpr auto fields(E& e) { return std::tie(e.earlier); }

template <typename E>
requires std::same_as<std::remove_const_t<E>, reseal_entry>
constexpr auto fields(E& e) { return std::tie(e.line, e.found, e.expected, e.reason); }
template <typename A>
requires std::same_as<std::remove_const_t<A>, close_amounts>
constexpr auto fields(A& a) {
  return std::tie(a.rooms, a.salon, a.refunds, a.no_shows, a.branch_fees, a.sub_total, a.discount, a.tax,
                  a.service_tax, a.rounding, a.period_total, a.grand_total);
}

template <typename K>
requires std::same_as<std::remove_const_t<K>, kind_count>
constexpr auto fields(K& k) { return std::tie(k.kind, k.count); }

template <typename E>
requires std::same_as<std::remove_const_t<E>, close_entry>
constexpr auto fields(E& e) {
  return std::tie(e.number, e.first_line, e.last_line, e.first_receipt, e.last_receipt, e.amounts, e.counts,
                  e.chain, e.reason);
}

template <typename T>
inline constexpr bool is_opening_type = false;
template <record R, const std::string_view& File>
inline constexpr bool is_opening_type<opening_entry<R, File>> = true;

template <typename E>
requires is_opening_type<std::remove_const_t<E>>
constexpr auto fields(E& e) { return std::tie(e.record); }

/// What one line records, one of the kinds above.
using entry_body = std::variant<booking_entry, salon_entry, checkout_entry, payroll_entry, charge_entry,
                                void_entry, cancel_room_entry, cancel_salon_entry, refund_entry,
                                reverse_entry, correct_payroll_entry, opening_guest, opening_party,
                                opening_totals, opening_charge, chain_entry, reseal_entry, close_entry>;

/// What every kind states: its name, its facts and its fields. A kind of the
/// list above that leaves one out does not compile.
template <typename E>
concept journal_kind = requires(E& e) {
  { E::kind } -> std::convertible_to<std::string_view>;
  { E::facts } -> std::convertible_to<kind_facts>;
  fields(e);
}
&&(E::facts.receipt == receipt_use::none ||
   std::same_as<std::remove_cvref_t<decltype(std::get<0>(fields(std::declval<E&>())))>, std::int32_t>);

template <typename... E>
constexpr bool all_journal_kinds(std::variant<E...>* /*kinds*/) {
  return (journal_kind<E> && ...);
}
static_assert(all_journal_kinds(static_cast<entry_body*>(nullptr)),
              "each kind states its name, its facts and its fields; one naming a receipt has it first");

/// The facts of the kind `body` is.
[[nodiscard]] constexpr kind_facts facts_of(const entry_body& body) noexcept {
  return std::visit([](const auto& e) { return std::decay_t<decltype(e)>::facts; }, body);
}

/// True when some kind whose lines are named `kind` has facts that `has`
/// holds for: what a look at a line's head alone can tell.
template <typename Has>
[[nodiscard]] constexpr bool some_kind_named(std::string_view kind, Has has) {
  return [&]<std::size_t... I>(std::index_sequence<I...> /*kinds*/) {
    return ((std::variant_alternative_t<I, entry_body>::kind == kind &&
             has(std::variant_alternative_t<I, entry_body>::facts)) ||
            ...);
  }
  (std::make_index_sequence<std::variant_size_v<entry_body>>());
}

/// The receipt number a line takes or names, its first field; nothing for a
/// kind that names no receipt.
[[nodiscard]] std::optional<std::int32_t> receipt_of(const entry_body& body);

/// True when `body` is of a kind about rooms and one of its guest records is
/// of `room`.
[[nodiscard]] bool names_room(const entry_body& body, std::int32_t room);

/// The kind of `body` as a close counts it: its name, and its fixed word
/// after a '_' when it has one ("cancel_room").
[[nodiscard]] std::string kind_name(const entry_body& body);

/// True for an opening line's body.
[[nodiscard]] bool is_opening(const entry_body& body) noexcept;

/// One line of journal.txt.
struct journal_entry {
  std::string time;      ///< e.g. 2026-12-24T15:04:05+01:00
  std::string user;      ///< the login name, "-" when unknown
  std::string terminal;  ///< the tty's name without /dev/, "-" without one, "console" on Windows
  entry_body body;
};

/// Who writes, where and when: the first three items of a line.
struct entry_origin {
  std::string time, user, terminal;
};

/// The time as a line starts with it: 2026-12-24T15:04:05+01:00 (ISO 8601,
/// local time with its offset from UTC; +00:00 for UTC).
[[nodiscard]] std::string format_time(const os::local_time& t);

/// This program's user, terminal and the time now.
[[nodiscard]] entry_origin current_origin();

/// A journal entry of `body` made here and now.
[[nodiscard]] journal_entry entry_here(entry_body body);

/// A user or terminal name as a line holds it: blanks become '_', an empty
/// name "-".
[[nodiscard]] std::string journal_name(std::string_view name);

/// The line of `entry`, ended by a line feed. Blanks in the user or the
/// terminal become '_', an empty one "-"; the body's words are written as
/// they are, so they must be storable (is_storable).
std::string format_entry(const journal_entry& entry);

/// True when every field of the body reads back as written.
[[nodiscard]] bool is_storable(const entry_body& body);

/// Reads one line, without its line feed (a carriage return before it is a
/// blank), with or without its hash item (journal_chain.h), which is not
/// one of the fields: `done` with the entry in `entry`, `unknown_kind` for a
/// whole line of a kind this code does not know, `damaged` for a line that
/// does not read whole.
[[nodiscard]] outcome parse_entry(std::string_view line, journal_entry& entry);

}  // namespace data
