#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/books/journal.h"
#include "data/records/records.h"
#include "data/rules/rules.h"
#include "report/reads/document.h"

// A receipt number as a row of a report: the receipts report and the day's
// checkouts show the same columns.

namespace report {

inline constexpr std::array<section_column, 14> receipt_columns{{
    {"receipt", "No.", kind::count, 5},
    {"time", "Time", kind::word, 25},
    {"user", "User", kind::word, 10},
    {"terminal", "terminal", kind::word, 0, true},
    {"rooms", "Rooms", kind::word, 16},
    {"sub_total", "sub total", kind::amount, 0, true},
    {"discount", "discount", kind::amount, 0, true},
    {"tax", "tax", kind::amount, 0, true},
    {"service_tax", "service tax", kind::amount, 0, true},
    {"rounding", "rounding", kind::amount, 0, true},
    {"total", "Total", kind::amount, 12},
    {"void", "Void", kind::word, 4},
    {"credit_note_of", "credit note of receipt", kind::count, 0, true, true},
    {"refunded_by", "refunded by credit note", kind::count, 0, true, true},
}};

/// A receipt number as the journal took it: a checkout's, a credit note's,
/// or a void one's.
struct receipt_line {
  data::journal_entry entry;
  bool voided = false;
  std::optional<std::int32_t> refunded_by;  ///< the credit note that undoes a checkout
};

/// The receipt number a line takes or names; 0 for a line of no receipt.
[[nodiscard]] std::int32_t receipt_number(const data::entry_body& body);

/// The room numbers of a checkout, separated by blanks.
[[nodiscard]] std::string room_list(const std::vector<data::guest_record>& rooms);

/// A receipt number's cell: empty for none.
[[nodiscard]] row_value count_cell(const std::optional<std::int32_t>& n);

/// A receipt's row; the text form shows a void one as "void", the others
/// carry the fact as yes or no.
[[nodiscard]] std::array<row_value, receipt_columns.size()> receipt_cells(const receipt_line& r, form how);

}  // namespace report
