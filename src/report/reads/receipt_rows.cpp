/*
 * Turns one journal entry into a row of cells in the order of receipt_columns. receipt_cells
 * visits the entry's variant and picks the layout at compile time from the fields its type has: a
 * bill, a fee, or neither. Whether the number is void or refunded can't be told from the entry
 * alone, so the caller settles both before the call.
 */
#include "report/reads/receipt_rows.h"

#include <type_traits>
#include <utility>
#include <variant>

namespace report {

row_value count_cell(const std::optional<std::int32_t>& n) {
  // Tests presence, not value: a held 0 gives a cell of 0, not an empty one.
  if (n) return std::int64_t{*n};
  return {};
}

std::int32_t receipt_number(const data::entry_body& body) { return data::receipt_of(body).value_or(0); }

std::string room_list(const std::vector<data::guest_record>& rooms) {
  std::string list;
  for (const data::guest_record& g : rooms) {
    // Rooms 101 and 102 give "101 102"; no rooms give an empty string.
    if (!list.empty()) list += ' ';
    list += std::to_string(g.room);
  }
  return list;
}

std::array<row_value, receipt_columns.size()> receipt_cells(const receipt_line& r, form how) {
  const data::journal_entry& e = r.entry;
  const row_value voided =
      how == form::text ? row_value{std::string(r.voided ? "void" : "")} : row_value{r.voided};
  const auto cells = [&](const auto& c) -> std::array<row_value, receipt_columns.size()> {
    using entry_type = std::decay_t<decltype(c)>;
    if constexpr (requires { c.bill; }) {
      // A checkout and a credit note have the same amounts, a credit note's negated.
      row_value credit_note_of;
      row_value refunded_by = count_cell(r.refunded_by);
      if constexpr (requires { c.refunded; }) {
        credit_note_of = std::int64_t{c.refunded};
        // A credit note's row leaves this cell empty even if the line carries a number.
        refunded_by = {};
      }
      // Cells go by position: two amounts swapped here would still compile and land under the
      // wrong headings.
      return {std::int64_t{c.receipt},
              e.time,
              e.user,
              e.terminal,
              room_list(c.rooms),
              c.bill.sub_total,
              c.bill.discount,
              c.bill.tax,
              c.bill.service_tax,
              data::rules::rounding_of(c.bill),
              c.bill.total,
              voided,
              std::move(credit_note_of),
              std::move(refunded_by)};
    } else if constexpr (requires { c.fee; }) {
      // A no-show's fee: its whole amount, no discount and no tax.
      return {std::int64_t{c.receipt},
              e.time,
              e.user,
              e.terminal,
              std::string(),
              c.fee,
              0.0,
              0.0,
              0.0,
              0.0,
              c.fee,
              voided,
              {},
              {}};
    } else {
      // Stops the build if a type that takes a number would get a row without amounts.
      static_assert(entry_type::facts.receipt != data::receipt_use::takes,
                    "a number taken has its bill or fee");
      // A void number's row, or a line of no receipt (none is made of one).
      return {std::int64_t{receipt_number(e.body)},
              e.time,
              e.user,
              e.terminal,
              {},
              {},
              {},
              {},
              {},
              {},
              {},
              voided,
              {},
              {}};
    }
  };
  return std::visit(cells, e.body);
}

}  // namespace report
