/*
 * Turns a journal entry that carries a receipt number into one row of the receipts table.
 * receipt_cells picks the row's shape by the kind of entry: a checkout and a credit note share one
 * path, and a void entry fills only a few cells. The helpers keep no state, and the bill_of
 * overloads let that shared path treat both kinds of bill alike.
 */
#include "report/receipt_rows.h"

#include <utility>
#include <variant>

namespace report {

row_value count_cell(const std::optional<std::int32_t>& n) {
  if (n) return std::int64_t{*n};
  return {};
}

data::rules::bill_amounts bill_of(const data::checkout_entry& c) {
  // The values go in by position, so their order has to follow the members of bill_amounts.
  return {c.sub_total, c.discount, c.tax, c.service_tax, c.total};
}

data::rules::bill_amounts bill_of(const data::refund_entry& r) {
  return {r.sub_total, r.discount, r.tax, r.service_tax, r.total};
}

std::int32_t receipt_number(const data::entry_body& body) {
  if (const auto* c = std::get_if<data::checkout_entry>(&body)) return c->receipt;
  if (const auto* r = std::get_if<data::refund_entry>(&body)) return r->receipt;
  // std::get throws std::bad_variant_access for a body of another kind, so callers pick out the
  // entries first.
  return std::get<data::void_entry>(body).receipt;
}

std::string room_list(const std::vector<data::guest_record>& rooms) {
  std::string list;
  for (const data::guest_record& g : rooms) {
    // A blank goes before each number but the first: rooms 101 and 102 give "101 102", and no
    // rooms give an empty string.
    if (!list.empty()) list += ' ';
    list += std::to_string(g.room);
  }
  return list;
}

std::array<row_value, receipt_columns.size()> receipt_cells(const receipt_line& r, form how) {
  const data::journal_entry& e = r.entry;
  // Taken from the line, not from the kind of entry, since a checkout voided by another entry is
  // still a checkout here.
  const row_value voided =
      how == form::text ? row_value{std::string(r.voided ? "void" : "")} : row_value{r.voided};
  // A checkout and a credit note have the same amounts, a credit note's negated.
  const auto bill_cells = [&](const auto& c, row_value credit_note_of, row_value refunded_by) {
    // Cells stand in the order of receipt_columns. The rounding is worked out from the bill's
    // amounts, not read from the entry.
    return std::array<row_value, receipt_columns.size()>{std::int64_t{c.receipt},
                                                         e.time,
                                                         e.user,
                                                         e.terminal,
                                                         room_list(c.rooms),
                                                         c.sub_total,
                                                         c.discount,
                                                         c.tax,
                                                         c.service_tax,
                                                         data::rules::rounding_of(bill_of(c)),
                                                         c.total,
                                                         voided,
                                                         std::move(credit_note_of),
                                                         std::move(refunded_by)};
  };
  if (const auto* c = std::get_if<data::checkout_entry>(&e.body)) {
    return bill_cells(*c, {}, count_cell(r.refunded_by));
  }
  if (const auto* c = std::get_if<data::refund_entry>(&e.body)) {
    // Credit note 12 for receipt 9 shows 12 as its number and 9 here; the row of receipt 9 shows
    // 12 under refunded_by.
    return bill_cells(*c, std::int64_t{c->refunded}, {});
  }
  const auto& v = std::get<data::void_entry>(e.body);
  // Rooms and amounts stay empty rather than zero, as a void entry has no bill to show.
  return {std::int64_t{v.receipt}, e.time, e.user, e.terminal, {}, {}, {}, {}, {}, {}, {}, voided, {}, {}};
}

}  // namespace report
