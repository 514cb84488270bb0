/*
 * Writes one table row for each journal entry that the dates and the room admit, in the order
 * read. Rows go to the document from within the read, so no list of entries is built up. Every
 * line meets two tests, a cheap one on its head and an exact one once parsed.
 */
#include "report/reads/journal_report.h"

#include <array>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "data/books/journal.h"
#include "data/books/journal_reading.h"
#include "data/records/records.h"
#include "data/rules/rules.h"
#include "report/reads/command_files.h"
#include "report/reads/journal_lines.h"
#include "report/reads/receipt_rows.h"

namespace report {

namespace {

// The cells in journal_report are matched to these columns by place, so the two orders must change
// together.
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

}  // namespace

int journal_report(const journal_filter& filter, form how, std::ostream& out, std::ostream& err) {
  read_problems problems;
  command_files files;
  if (!journal_of(files, problems, err)) return problems.status;
  data::snapshot& journal = *files.journal;
  document doc(out, how);
  doc.begin_section("journal", "Journal", journal_columns);
  const auto wanted = [&filter](const data::line_head& head) {
    return admits(filter, head.date()) && (!filter.room || may_name_room(head, *filter.room));
  };
  const data::journal_pass pass = read_entries(journal, wanted, [&](const data::journal_entry& e) {
    // The head test can pass a line in which another field happens to equal the room's number;
    // names_room on the parsed body settles it.
    if (!admits(filter, e) || (filter.room && !data::names_room(e.body, *filter.room))) return;
    entry_summary s = summary_of(e.body);
    const std::array<row_value, journal_columns.size()> cells{e.time,     e.user,
                                                              e.terminal, std::string(kind_of(e.body)),
                                                              s.receipt,  std::move(s.rooms),
                                                              s.amount,   std::move(s.details)};
    doc.row(cells);
  });
  doc.finish();
  problems.journal(err, journal, pass);
  return problems.status;
}

}  // namespace report
