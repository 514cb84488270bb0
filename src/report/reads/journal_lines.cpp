/*
 * Opens the journal for the reports, sorts lines by their heads alone, and turns parsed entries
 * into table texts and amounts. The head checks look at the kind's name and the raw fields, so a
 * report can pass over a line before it is parsed; may_name_room can let too much through, and its
 * caller tests the parsed entry again. summary_of and correction_of visit the entry's variant, and
 * overloads on the body's type write the row. Which kinds name receipts, rooms or corrections
 * comes from the kinds' facts, not from a list kept here.
 */
#include "report/reads/journal_lines.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "data/records/exit_status.h"
#include "data/records/record_io.h"
#include "data/records/records.h"
#include "data/rules/rules.h"
#include "report/reads/receipt_rows.h"

namespace report {

namespace {

/// True when `text` holds `digits` (some digits) anywhere. Each place that
/// starts with the first digit is compared on the second before the rest:
/// the first digit alone is common in a line's numbers and dates.
bool holds(std::string_view text, std::string_view digits) {
  // `digits` must not be empty, since its first character is read. Looking for 12 in "1 312", the
  // first 1 is dropped because a space follows it; the search steps on by one and finds the 1
  // before the last 2.
  const char* at = text.data();
  const char* const end = at + text.size();
  while (static_cast<std::size_t>(end - at) >= digits.size()) {
    at = static_cast<const char*>(std::memchr(at, digits.front(), static_cast<std::size_t>(end - at)));
    // memchr may have moved `at` close to the end, so the length is tested again; without that,
    // at[1] below could read past the text.
    if (at == nullptr || static_cast<std::size_t>(end - at) < digits.size()) return false;
    if ((digits.size() == 1 || at[1] == digits[1]) && std::string_view(at, digits.size()) == digits) {
      return true;
    }
    ++at;
  }
  return false;
}

// ---- each kind's lines in the reports -------------------------------------------
//
// Each kind's summary in the journal report (summary_of_kind) and, for a
// correction, its row in the day report (correction_row_of).

/// A correction's reason as the journal table shows it after its details.
std::string because(const data::reason_text& reason) { return ": " + reason.text; }

entry_summary summary_of_kind(const data::booking_entry& b) {
  const data::guest_record& g = b.guest;
  return {{},
          std::to_string(g.room),
          data::rules::stay_charge(g.charge_per_day, g.days),
          g.first_name + ' ' + g.family_name + ' ' + g.city + ' ' + g.telephone + ' ' + letter(g.room_type) +
              ' ' + money_text(g.charge_per_day) + " x " + std::to_string(g.days)};
}

entry_summary summary_of_kind(const data::salon_entry& s) {
  const data::party_record& p = s.party;
  return {{},
          {},
          data::rules::salon_total(p.duration, p.price_per_hour),
          p.date + ' ' + quantity_text(p.duration) + " h x " + money_text(p.price_per_hour)};
}

entry_summary summary_of_kind(const data::checkout_entry& c) {
  const data::rules::bill_amounts& a = c.bill;
  return {std::int64_t{c.receipt}, room_list(c.rooms), a.total,
          "sub total " + money_text(a.sub_total) + " discount " + money_text(a.discount) + " tax " +
              money_text(a.tax) + " service tax " + money_text(a.service_tax)};
}

entry_summary summary_of_kind(const data::payroll_entry& p) {
  return {{},
          {},
          p.entry.pay_roll,
          letter(p.entry.job) + ' ' + quantity_text(p.entry.hours) + " h deduction " +
              money_text(p.entry.deduction)};
}

entry_summary summary_of_kind(const data::charge_entry& c) {
  return {{}, {}, c.charge.amount, c.charge.branch + " fee " + money_text(c.charge.fee)};
}

// A void shows no amount: the period report leaves out the checkout it voids instead of
// subtracting it.
entry_summary summary_of_kind(const data::void_entry& v) { return {std::int64_t{v.receipt}, {}, {}, {}}; }

entry_summary summary_of_kind(const data::cancel_room_entry& c) {
  const data::guest_record& g = c.guest;
  return {{}, std::to_string(g.room), {}, "room " + g.first_name + ' ' + g.family_name + because(c.reason)};
}
correction_row correction_row_of(const data::cancel_room_entry& c) {
  return {"room " + std::to_string(c.guest.room), {}, c.reason.text};
}

/// A cancelled salon booking takes back its total, on the day of the cancel.
double taken_back(const data::cancel_salon_entry& c) {
  // The sign is turned here, as the entry holds only the party: a booking whose salon_total is 300
  // gives -300.
  return -data::rules::salon_total(c.party.duration, c.party.price_per_hour);
}
entry_summary summary_of_kind(const data::cancel_salon_entry& c) {
  return {{}, {}, taken_back(c), "salon " + c.party.date + because(c.reason)};
}
correction_row correction_row_of(const data::cancel_salon_entry& c) {
  return {"salon " + c.party.date, taken_back(c), c.reason.text};
}

// The credit note's total goes in as recorded, with no change of sign, unlike taken_back. The
// receipt cell holds the note's own number; the refunded receipt is named in the details.
entry_summary summary_of_kind(const data::refund_entry& r) {
  return {std::int64_t{r.receipt}, room_list(r.rooms), r.bill.total,
          "credit note of receipt " + std::to_string(r.refunded) + because(r.reason)};
}
correction_row correction_row_of(const data::refund_entry& r) {
  return {"receipt " + std::to_string(r.refunded) + " by " + std::to_string(r.receipt), r.bill.total,
          r.reason.text};
}

entry_summary summary_of_kind(const data::reverse_entry& r) {
  return {{},
          {},
          r.reversal.amount,
          "charge " + std::to_string(r.charge) + ' ' + r.reversal.branch + " fee " +
              money_text(r.reversal.fee) + because(r.reason)};
}
correction_row correction_row_of(const data::reverse_entry& r) {
  return {"charge " + std::to_string(r.charge) + ' ' + r.reversal.branch, r.reversal.amount, r.reason.text};
}

entry_summary summary_of_kind(const data::correct_payroll_entry& c) {
  return {{},
          {},
          c.entry.pay_roll,
          "payroll " + letter(c.entry.job) + ' ' + quantity_text(c.entry.hours) + " h deduction " +
              money_text(c.entry.deduction) + because(c.reason)};
}
correction_row correction_row_of(const data::correct_payroll_entry& c) {
  return {"job " + letter(c.entry.job) + ' ' + quantity_text(c.entry.hours) + " h", c.entry.pay_roll,
          c.reason.text};
}

/// An opening line shows its file and its record as the file holds it.
template <data::record R, const std::string_view& File>
entry_summary summary_of_kind(const data::opening_entry<R, File>& o) {
  std::string line = data::format_record(o.record);
  // The record's line end would break the table row. The test for empty comes first because back()
  // is undefined on an empty string.
  if (!line.empty() && line.back() == '\n') line.pop_back();
  return {{}, {}, {}, std::string(File) + ": " + line};
}

/// A `chain` line says where the chain begins.
entry_summary summary_of_kind(const data::chain_entry& c) {
  if (c.earlier == data::empty_journal_hash) return {{}, {}, {}, "the chain begins: the journal began empty"};
  return {{}, {}, {}, "the chain begins after the lines before it, their hash " + c.earlier};
}

/// A reseal shows the break it acknowledges, which stays in the journal.
entry_summary summary_of_kind(const data::reseal_entry& r) {
  return {{},
          {},
          {},
          "break at line " + std::to_string(r.line) + " acknowledged: found " + r.found + ", expected " +
              r.expected + because(r.reason)};
}

/// A close shows its number, the period's total and the lines it covers.
entry_summary summary_of_kind(const data::close_entry& c) {
  std::string covered = c.first_line == 0
                            ? std::string("no lines since the last close")
                            : "lines " + std::to_string(c.first_line) + " to " + std::to_string(c.last_line);
  return {{},
          {},
          c.amounts.period_total,
          "close " + std::to_string(c.number) + ' ' + covered + " grand total " +
              money_text(c.amounts.grand_total) + (c.reason.text.empty() ? "" : ": " + c.reason.text)};
}

}  // namespace

// After true, callers dereference files.journal without a test of their own. A failed snapshot
// sets the status here; a journal that cannot be opened is left to problems.journal, with an empty
// pass since nothing was read.
bool journal_of(command_files& files, read_problems& problems, std::ostream& err) {
  if (!take_snapshot(std::nullopt, true, files, err)) {
    problems.status = data::exit_status::failed;
    return false;
  }
  if (cannot_open(*files.journal)) {
    problems.journal(err, *files.journal, {});
    return false;
  }
  return true;
}

bool names_a_receipt(const data::line_head& head) {
  return data::some_kind_named(
      head.kind, [](const data::kind_facts& f) { return f.receipt != data::receipt_use::none; });
}

// The kind is asked first, because another kind's first field may also read as a number. No value
// comes back both for such a kind and for a field that does not parse.
std::optional<std::int32_t> receipt_of(const data::line_head& head) {
  std::int32_t number = 0;
  if (!names_a_receipt(head) || !data::parse_field(head.first_field(), number)) return std::nullopt;
  return number;
}

bool may_name_room(const data::line_head& head, std::int32_t room) {
  const auto about_rooms = [](const data::kind_facts& f) { return f.about_rooms; };
  if (!data::some_kind_named(head.kind, about_rooms)) return false;
  // Any text that reads as the number holds its digits: most lines are
  // passed over by that search alone.
  std::array<char, 16> text{};
  // Widened before the sign is turned, as the lowest 32-bit number has no positive counterpart in
  // 32 bits. The result has at most ten digits, so the buffer always holds it. The sign is left to
  // parse_field below.
  const std::int64_t magnitude = room < 0 ? -std::int64_t{room} : std::int64_t{room};
  const std::string_view digits(
      text.data(),
      static_cast<std::size_t>(std::to_chars(text.begin(), text.end(), magnitude).ptr - text.data()));
  // For room 12 a field of 312 passes this search, but then no item reads as 12 and the answer is
  // false. A field that does read as 12 passes whatever it stands for, so true means only
  // "perhaps".
  if (!holds(head.fields, digits)) return false;
  std::size_t pos = 0;
  for (std::string_view item = data::detail::next_item(head.fields, pos); !item.empty();
       item = data::detail::next_item(head.fields, pos)) {
    std::int32_t number = 0;
    if (data::parse_field(item, number) && number == room) return true;
  }
  return false;
}

bool takes_a_number(std::string_view kind) {
  return data::some_kind_named(
      kind, [](const data::kind_facts& f) { return f.receipt == data::receipt_use::takes; });
}

// The overload is chosen by the body's type. A new summary_of_kind must stand above this point:
// the entries belong to another namespace, so one declared below would not be found.
entry_summary summary_of(const data::entry_body& body) {
  return std::visit([](const auto& e) { return summary_of_kind(e); }, body);
}

correction_row correction_of(const data::entry_body& body) {
  return std::visit(
      [](const auto& e) -> correction_row {
        // The branch not taken is never instantiated, so kinds that are no correction need no
        // correction_row_of, while a correction without one fails to compile.
        if constexpr (std::decay_t<decltype(e)>::facts.correction) {
          return correction_row_of(e);
        } else {
          return {};
        }
      },
      body);
}

std::string_view kind_of(const data::entry_body& body) {
  return std::visit([](const auto& e) { return std::decay_t<decltype(e)>::kind; }, body);
}

}  // namespace report
