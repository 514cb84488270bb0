/*
 * Prints the journal as one table, a row for each entry that passes the filter's dates and room.
 * Lines are first sifted by their head, so that only likely ones are read in full, and each entry
 * read is then checked again. The entry's body is boiled down to an entry_summary, whose parts
 * fill the last cells of the row beside the time, user, terminal and kind. Rows are written during
 * the one pass over the journal, in the order it hands them over; the problems of that pass are
 * reported after the table is finished.
 */
#include "report/journal_report.h"

#include <array>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "data/journal.h"
#include "data/journal_reading.h"
#include "data/record_io.h"
#include "data/records.h"
#include "data/rules.h"
#include "report/command_files.h"
#include "report/journal_lines.h"
#include "report/receipt_rows.h"

namespace report {

namespace {

constexpr std::array<section_column, 8> journal_columns{{
    {"time", "Time", kind::word, 25},
    {"user", "User", kind::word, 8},
    {"terminal", "Term.", kind::word, 7},
    {"kind", "Kind", kind::word, 8},
    {"receipt", "No.", kind::count, 4},
    {"rooms", "Rooms", kind::word, 9},
    {"amount", "Amount", kind::amount, 10},
    {"details", "details", kind::word, 0, true},
}};

/// What a journal table shows of an entry's body: its receipt, rooms, one
/// amount (what the change comes to) and the rest in words.
struct entry_summary {
  // Left as {} for kinds that carry no receipt number of their own.
  row_value receipt;
  std::string rooms;
  // Left as {}, not 0, where the entry has no single amount to show, as for a void or a cancelled
  // room.
  row_value amount;
  std::string details;
};

/// A correction's reason as the journal table shows it after its details.
std::string because(const data::reason_text& reason) { return ": " + reason.text; }

/// An opening line shows its file and its record as the file holds it.
template <data::record R, const std::string_view& File>
entry_summary opening_summary(const data::opening_entry<R, File>& o) {
  std::string line = data::format_record(o.record);
  // The record may end in a newline, which would break the table row; the empty test comes first
  // because back() on an empty string is undefined.
  if (!line.empty() && line.back() == '\n') line.pop_back();
  return {{}, {}, {}, std::string(File) + ": " + line};
}

entry_summary summary_of(const data::entry_body& body) {
  struct visitor {
    entry_summary operator()(const data::booking_entry& b) const {
      const data::guest_record& g = b.guest;
      // The charge is worked out here from the daily price and the days, and the details end with
      // those same two factors, so a reader can check the amount.
      return {{},
              std::to_string(g.room),
              data::rules::stay_charge(g.charge_per_day, g.days),
              g.first_name + ' ' + g.family_name + ' ' + g.city + ' ' + g.telephone + ' ' +
                  letter(g.room_type) + ' ' + money_text(g.charge_per_day) + " x " + std::to_string(g.days)};
    }
    entry_summary operator()(const data::salon_entry& s) const {
      const data::party_record& p = s.party;
      return {{},
              {},
              data::rules::salon_total(p.duration, p.price_per_hour),
              p.date + ' ' + quantity_text(p.duration) + " h x " + money_text(p.price_per_hour)};
    }
    // The amounts come from the bill kept in the entry and are not worked out again from the
    // rooms.
    entry_summary operator()(const data::checkout_entry& c) const {
      const data::rules::bill_amounts& a = c.bill;
      return {std::int64_t{c.receipt}, room_list(c.rooms), a.total,
              "sub total " + money_text(a.sub_total) + " discount " + money_text(a.discount) + " tax " +
                  money_text(a.tax) + " service tax " + money_text(a.service_tax)};
    }
    entry_summary operator()(const data::payroll_entry& p) const {
      return {{},
              {},
              p.entry.pay_roll,
              letter(p.entry.job) + ' ' + quantity_text(p.entry.hours) + " h deduction " +
                  money_text(p.entry.deduction)};
    }
    entry_summary operator()(const data::charge_entry& c) const {
      return {{}, {}, c.charge.amount, c.charge.branch + " fee " + money_text(c.charge.fee)};
    }
    entry_summary operator()(const data::void_entry& v) const {
      return {std::int64_t{v.receipt}, {}, {}, {}};
    }
    entry_summary operator()(const data::cancel_room_entry& c) const {
      const data::guest_record& g = c.guest;
      return {
          {}, std::to_string(g.room), {}, "room " + g.first_name + ' ' + g.family_name + because(c.reason)};
    }
    entry_summary operator()(const data::cancel_salon_entry& c) const {
      return {{}, {}, {}, "salon " + c.party.date + because(c.reason)};
    }
    // The receipt cell holds the credit note's own number and the details name the receipt it
    // undoes: note 12 for receipt 7 shows 12 under "No." and "credit note of receipt 7: " before
    // the reason.
    entry_summary operator()(const data::refund_entry& r) const {
      return {std::int64_t{r.receipt}, room_list(r.rooms), r.bill.total,
              "credit note of receipt " + std::to_string(r.refunded) + because(r.reason)};
    }
    entry_summary operator()(const data::reverse_entry& r) const {
      return {{},
              {},
              r.reversal.amount,
              "charge " + std::to_string(r.charge) + ' ' + r.reversal.branch + " fee " +
                  money_text(r.reversal.fee) + because(r.reason)};
    }
    entry_summary operator()(const data::correct_payroll_entry& c) const {
      return {{},
              {},
              c.entry.pay_roll,
              "payroll " + letter(c.entry.job) + ' ' + quantity_text(c.entry.hours) + " h deduction " +
                  money_text(c.entry.deduction) + because(c.reason)};
    }
    entry_summary operator()(const data::opening_guest& o) const { return opening_summary(o); }
    entry_summary operator()(const data::opening_party& o) const { return opening_summary(o); }
    entry_summary operator()(const data::opening_totals& o) const { return opening_summary(o); }
    entry_summary operator()(const data::opening_charge& o) const { return opening_summary(o); }
  };
  // std::visit needs a call that fits each alternative of the variant, so a new kind of entry does
  // not compile until the visitor can take it.
  return std::visit(visitor{}, body);
}

}  // namespace

int journal_report(const journal_filter& filter, form how, std::ostream& out, std::ostream& err) {
  read_problems problems;
  command_files files;
  // On failure the status is already set and nothing has been written to out; files.journal may be
  // dereferenced only after this succeeds.
  if (!journal_of(files, problems, err)) return problems.status;
  data::snapshot& journal = *files.journal;
  document doc(out, how);
  doc.begin_section("journal", "Journal", journal_columns);
  // Decides from the head alone, so it may let through a line that merely might name the room, but
  // must not refuse one that the full check below would keep.
  const auto wanted = [&filter](const data::line_head& head) {
    return admits(filter, head.date()) && (!filter.room || may_name_room(head, *filter.room));
  };
  const data::journal_pass pass = read_entries(journal, wanted, [&](const data::journal_entry& e) {
    // The body settles what the head could only suggest; without a room in the filter, the dates
    // alone decide.
    if (!admits(filter, e) || (filter.room && !data::names_room(e.body, *filter.room))) return;
    entry_summary s = summary_of(e.body);
    // The cells must stand in the order of journal_columns. Too many would not compile, but a
    // forgotten last one would silently become an empty cell.
    const std::array<row_value, journal_columns.size()> cells{e.time,     e.user,
                                                              e.terminal, std::string(kind_of(e.body)),
                                                              s.receipt,  std::move(s.rooms),
                                                              s.amount,   std::move(s.details)};
    doc.row(cells);
  });
  doc.finish();
  // Must come before the return, since it can still change the status.
  problems.journal(err, journal, pass);
  return problems.status;
}

}  // namespace report
