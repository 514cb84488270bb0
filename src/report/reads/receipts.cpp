#include "report/reads/receipts.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "data/platform/workstation.h"
#include "data/records/exit_status.h"
#include "data/records/files.h"
#include "data/records/receipt_header.h"
#include "data/records/records.h"
#include "data/rules/rules.h"
#include "report/reads/command_files.h"
#include "report/reads/journal_lines.h"
#include "report/reads/receipt_rows.h"

namespace report {

namespace {

/// Every receipt number the journal took on the filter's dates, in number
/// order: a voided checkout stays a checkout marked void; a number voided
/// without a checkout is a line of its own. This form holds them all; the
/// receipts report uses it only for a journal whose checkouts are out of
/// number order (see for_each_receipt).
std::vector<receipt_line> receipt_lines(data::snapshot& journal, const journal_filter& filter,
                                        data::journal_pass& pass) {
  std::map<std::int32_t, receipt_line> by_number;
  std::set<std::int32_t> voided;
  std::map<std::int32_t, std::int32_t> refunded;
  pass = read_entries(journal, names_a_receipt, [&](const data::journal_entry& e) {
    if (const auto* v = std::get_if<data::void_entry>(&e.body)) {
      voided.insert(v->receipt);
      if (admits(filter, e)) by_number.try_emplace(v->receipt, receipt_line{e, true, {}});
      return;
    }
    if (const auto* r = std::get_if<data::refund_entry>(&e.body)) {
      refunded.try_emplace(r->refunded, r->receipt);
    }
    if (admits(filter, e)) by_number.insert_or_assign(receipt_number(e.body), receipt_line{e, false, {}});
  });
  std::vector<receipt_line> lines;
  lines.reserve(by_number.size());
  for (auto& [number, line] : by_number) {
    line.voided = voided.contains(number);
    if (const auto found = refunded.find(number);
        found != refunded.end() && std::holds_alternative<data::checkout_entry>(line.entry.body)) {
      line.refunded_by = found->second;
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

/// What a first pass learns of the receipt numbers: which are void, the
/// lines of numbers voided on the filter's dates, and whether the checkouts
/// on those dates come in rising number order, as this program writes them.
struct receipt_index {
  std::set<std::int32_t> voided;                          // over the whole journal
  std::map<std::int32_t, std::int32_t> refunded;          // receipt -> credit note, over the whole journal
  std::map<std::int32_t, data::journal_entry> void_rows;  // the first on the dates, of each number
  bool in_order = true;
};

/// The same receipts as receipt_lines, handed to on_receipt(const
/// receipt_line&) one by one in number order, in two passes: the first
/// reads only the void lines, the second only the checkouts on the dates.
/// Holds only the void numbers, not the receipts.
template <typename F>
data::journal_pass for_each_receipt(data::snapshot& journal, const journal_filter& filter, F&& on_receipt) {
  receipt_index index;
  std::optional<std::int32_t> last_checkout;
  const auto first_pass = [&](const data::line_head& head) {
    if (head.kind == data::void_entry::kind || head.kind == data::refund_entry::kind) return true;
    if (head.kind != data::checkout_entry::kind || !admits(filter, head.date())) return false;
    // A line that does not read is no checkout; one that does reads this number.
    if (const auto number = receipt_of(head)) {
      if (last_checkout && *number <= *last_checkout) index.in_order = false;
      last_checkout = number;
    }
    return false;
  };
  data::journal_pass pass = read_entries(journal, first_pass, [&](const data::journal_entry& e) {
    if (const auto* r = std::get_if<data::refund_entry>(&e.body)) {
      index.refunded.try_emplace(r->refunded, r->receipt);
      // A credit note takes its number in journal order, among the checkouts.
      if (admits(filter, e)) {
        if (last_checkout && r->receipt <= *last_checkout) index.in_order = false;
        last_checkout = r->receipt;
      }
      return;
    }
    const auto* v = std::get_if<data::void_entry>(&e.body);
    if (v == nullptr) return;  // the first pass reads in full only the voids and the credit notes
    const std::int32_t number = v->receipt;
    index.voided.insert(number);
    if (admits(filter, e)) index.void_rows.try_emplace(number, e);
  });
  if (pass.ended == data::outcome::unreadable) return pass;
  if (!index.in_order) {
    for (const receipt_line& r : receipt_lines(journal, filter, pass)) on_receipt(r);
    return pass;
  }
  // The void numbers that had no checkout on the dates come between the checkouts.
  const auto void_rows_before = [&](std::optional<std::int32_t> number) {
    auto row = index.void_rows.begin();
    for (; row != index.void_rows.end() && (!number || row->first < *number); ++row) {
      on_receipt(receipt_line{std::move(row->second), true, {}});
    }
    index.void_rows.erase(index.void_rows.begin(), row);
  };
  const auto second_pass = [&](const data::line_head& head) {
    return takes_a_number(head.kind) && admits(filter, head.date());
  };
  // One receipt at a time, copied over the last one, so that its strings
  // keep their room from one receipt to the next.
  receipt_line current;
  pass = read_entries(journal, second_pass, [&](const data::journal_entry& e) {
    const std::int32_t number = receipt_number(e.body);
    void_rows_before(number);
    index.void_rows.erase(number);
    std::optional<std::int32_t> refunded_by;
    if (const auto found = index.refunded.find(number);
        found != index.refunded.end() && std::holds_alternative<data::checkout_entry>(e.body)) {
      refunded_by = found->second;
    }
    current.entry = e;
    current.voided = index.voided.contains(number);
    current.refunded_by = refunded_by;
    on_receipt(std::as_const(current));
  });
  void_rows_before(std::nullopt);
  return pass;
}

constexpr std::array<section_column, 7> receipt_room_columns{{
    {"room", "Room", kind::count, 4},
    {"first_name", "First Name", kind::word, 12},
    {"family_name", "Family Name", kind::word, 12},
    {"type", "Type", kind::word, 4},
    {"charge_per_day", "Price", kind::amount, 10},
    {"days", "Days", kind::count, 5},
    {"stay_total", "Stay", kind::amount, 12},
}};

constexpr std::string_view receipt_title = "Receipt No. ";

/// The amounts as the Bill shows them, each after its label.
struct amount_line {
  std::string_view label;
  double data::rules::bill_amounts::*amount;
};

constexpr std::array<amount_line, 4> amount_lines{{
    {"Sub Total : ", &data::rules::bill_amounts::sub_total},
    {"Discount : ", &data::rules::bill_amounts::discount},
    {"Tax : ", &data::rules::bill_amounts::tax},
    {"Service Tax : ", &data::rules::bill_amounts::service_tax},
}};

/// Between the amounts and the total when the rounded amounts do not add up
/// to the rounded total: the cent or two that makes them.
constexpr std::string_view rounding_label = "Rounding : ";
constexpr std::string_view total_label = "Total : ";

constexpr std::array<section_column, 6> bill_amount_columns{{
    {"sub_total", "Sub total", kind::amount, 10},
    {"discount", "Discount", kind::amount, 10},
    {"tax", "Tax", kind::amount, 10},
    {"service_tax", "Serv. tax", kind::amount, 10},
    {"total", "Total", kind::amount, 10},
    {"paid", "Paid", kind::word, 4},
}};

void write_bill_rooms(document& doc, std::string_view title, const data::checkout_entry& c) {
  doc.begin_section("rooms", title, receipt_room_columns);
  for (const data::guest_record& g : c.rooms) {
    const std::array<row_value, receipt_room_columns.size()> cells{
        std::int64_t{g.room},
        g.first_name,
        g.family_name,
        letter(g.room_type),
        g.charge_per_day,
        std::int64_t{g.days},
        data::rules::stay_charge(g.charge_per_day, g.days)};
    doc.row(cells);
  }
}

void print_receipt_text(const std::vector<std::string>& header, std::string_view title,
                        const data::checkout_entry& c, std::ostream& out) {
  for (const std::string& line : header) out << shown_text(line) << '\n';
  if (!header.empty()) out << '\n';
  document doc(out, form::text);
  write_bill_rooms(doc, title, c);
  doc.note("");
  for (const amount_line& a : amount_lines) doc.note(std::string(a.label) + money_text(c.bill.*(a.amount)));
  if (const double rounding = data::rules::rounding_of(c.bill); rounding != 0) {
    doc.note(std::string(rounding_label) + money_text(rounding));
  }
  doc.note(std::string(total_label) + money_text(c.bill.total));
  doc.finish();
}

/// The title line of a receipt: its number, time, user and terminal.
std::string receipt_heading(const data::journal_entry& e, const data::checkout_entry& c) {
  return std::string(receipt_title) + std::to_string(c.receipt) + "   " + e.time + "   " +
         shown_text(e.user) + ' ' + shown_text(e.terminal);
}

constexpr std::string_view credit_note_title = "Credit note No. ";

/// A credit note as a receipt prints it: its rooms with their prices and
/// stays negated, as its amounts are, under a title that names the receipt
/// it undoes.
int print_credit_note(const data::journal_entry& e, const data::refund_entry& r, std::ostream& out,
                      std::ostream& err) {
  data::checkout_entry shown{r.receipt, r.rooms, r.bill};
  for (data::guest_record& g : shown.rooms) g.charge_per_day = -g.charge_per_day;
  const std::string title = std::string(credit_note_title) + std::to_string(r.receipt) + " for receipt " +
                            std::to_string(r.refunded) + "   " + e.time + "   " + shown_text(e.user) + ' ' +
                            shown_text(e.terminal);
  return write_bill(title, shown, true, form::text, out, err);
}

/// A no-show's fee as a receipt prints it: no room, and the fee as its
/// sub total and total, under a title that names the reservation.
int print_no_show_fee(const data::journal_entry& e, const data::no_show_fee_entry& n, std::ostream& out,
                      std::ostream& err) {
  const data::checkout_entry shown{n.receipt, {}, {n.fee, 0, 0, 0, n.fee}};
  const std::string title = std::string(receipt_title) + std::to_string(n.receipt) +
                            " for the no-show of reservation " + std::to_string(n.reservation) + "   " +
                            e.time + "   " + shown_text(e.user) + ' ' + shown_text(e.terminal);
  return write_bill(title, shown, true, form::text, out, err);
}

/// Below a refunded receipt's total, before the credit note's number.
constexpr std::string_view refunded_label = "Refunded by credit note No. ";

/// Prints a receipt found in the journal, and the credit note that refunded
/// it: 1 when it is none or void.
int print_found(const std::optional<data::journal_entry>& found, bool voided,
                std::optional<std::int32_t> refunded_by, std::int32_t number, std::ostream& out,
                std::ostream& err) {
  if (const auto* refund = found ? std::get_if<data::refund_entry>(&found->body) : nullptr) {
    return print_credit_note(*found, *refund, out, err);
  }
  if (const auto* fee = found ? std::get_if<data::no_show_fee_entry>(&found->body) : nullptr) {
    return print_no_show_fee(*found, *fee, out, err);
  }
  const auto* checkout = found ? std::get_if<data::checkout_entry>(&found->body) : nullptr;
  if (!found || checkout == nullptr || voided) {
    err << "hotel: receipt " << number << (!found ? " is not in " : " is void in ") << data::journal_file
        << '\n';
    return data::exit_status::failed;
  }
  const int written = write_bill(receipt_heading(*found, *checkout), *checkout, true, form::text, out, err);
  if (written == data::exit_status::done && refunded_by) out << refunded_label << *refunded_by << '\n';
  return written;
}

}  // namespace

int receipts_report(const journal_filter& filter, form how, std::ostream& out, std::ostream& err) {
  read_problems problems;
  command_files files;
  if (!journal_of(files, problems, err)) return problems.status;
  data::snapshot& journal = *files.journal;
  document doc(out, how);
  doc.begin_section("receipts", "Receipts", receipt_columns);
  const data::journal_pass pass =
      for_each_receipt(journal, filter, [&](const receipt_line& r) { doc.row(receipt_cells(r, how)); });
  doc.finish();
  problems.journal(err, journal, pass);
  return problems.status;
}

int print_receipt(std::int32_t number, std::ostream& out, std::ostream& err) {
  read_problems problems;
  command_files files;
  if (!journal_of(files, problems, err)) return problems.status;
  data::snapshot& journal = *files.journal;
  // The receipt reads as its last checkout line, void when a line of another
  // kind names its number, anywhere later, and refunded by the first credit
  // note that names it: every line that names it is read, and every credit
  // note (a few), and no other.
  std::optional<data::journal_entry> found;
  bool voided = false;
  std::optional<std::int32_t> refunded_by;
  const auto names_it = [number](const data::line_head& head) {
    return head.kind == data::refund_entry::kind || receipt_of(head) == number;
  };
  const data::journal_pass pass = read_entries(journal, names_it, [&](const data::journal_entry& e) {
    if (const auto* r = std::get_if<data::refund_entry>(&e.body); r != nullptr && r->receipt != number) {
      if (r->refunded == number && !refunded_by) refunded_by = r->receipt;
      return;
    }
    if (takes_a_number(kind_of(e.body))) {
      found = e;
    } else {
      voided = voided || std::holds_alternative<data::void_entry>(e.body);
      if (!found) found = e;
    }
  });
  problems.journal(err, journal, pass);
  const int printed = print_found(found, voided, refunded_by, number, out, err);
  return printed != data::exit_status::done ? printed : problems.status;
}

int print_last_receipt(std::ostream& out, std::ostream& err) {
  read_problems problems;
  command_files files;
  if (!journal_of(files, problems, err)) return problems.status;
  data::snapshot& journal = *files.journal;
  const std::string here = data::journal_name(data::os::terminal_name());
  // In number order: the newest printable one of each kind wins.
  std::optional<receipt_line> newest_here;
  std::optional<receipt_line> newest_any;
  const journal_filter all;
  const data::journal_pass pass = for_each_receipt(journal, all, [&](const receipt_line& r) {
    if (r.voided || !std::holds_alternative<data::checkout_entry>(r.entry.body)) return;
    if (r.entry.terminal == here) newest_here = r;
    newest_any = r;
  });
  problems.journal(err, journal, pass);
  if (!newest_here) {
    if (!newest_any) {
      err << "hotel: " << data::journal_file << " holds no receipt that can be printed\n";
      return data::exit_status::failed;
    }
    err << "hotel: this terminal (" << shown_text(here)
        << ") took no receipt; the newest of any terminal is receipt "
        << receipt_number(newest_any->entry.body) << ", taken at " << shown_text(newest_any->entry.terminal)
        << '\n';
    newest_here = std::move(newest_any);
  }
  const int printed = print_found(newest_here->entry, false, newest_here->refunded_by,
                                  receipt_number(newest_here->entry.body), out, err);
  return printed != data::exit_status::done ? printed : problems.status;
}

int write_bill(std::string_view title, const data::checkout_entry& bill, bool paid, form how,
               std::ostream& out, std::ostream& err) {
  if (how == form::text) {
    const auto header = data::read_receipt_header(data::receipt_header_file);
    if (!header) {
      err << "hotel: " << data::receipt_header_file << " could not be read\n";
      return data::exit_status::failed;
    }
    print_receipt_text(*header, title, bill, out);
    return data::exit_status::done;
  }
  document doc(out, how);
  write_bill_rooms(doc, title, bill);
  doc.begin_section("amounts", "Amounts", bill_amount_columns);
  const data::rules::bill_amounts& a = bill.bill;
  const std::array<row_value, bill_amount_columns.size()> cells{a.sub_total,   a.discount, a.tax,
                                                                a.service_tax, a.total,    paid};
  doc.row(cells);
  doc.finish();
  return data::exit_status::done;
}

}  // namespace report
