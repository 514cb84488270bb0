/*
 * Prints the closes recorded in the journal, either one with its breakdown or all as a list. Both
 * reports read a snapshot of the journal, pick the close lines by their heads and build the same
 * overview row from each. The single report must finish its pass before it writes, since it has to
 * know whether the close exists; the list writes its rows during the pass. Read problems go to err
 * and set the exit status, whatever was printed.
 */
#include "report/reads/close_reports.h"

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "data/books/journal.h"
#include "data/books/journal_reading.h"
#include "data/records/exit_status.h"
#include "data/records/files.h"
#include "report/reads/command_files.h"
#include "report/reads/journal_lines.h"
#include "report/reads/takings.h"

namespace report {

namespace {

// close_cells fills these columns by position, so a change of order or number here needs the same
// change there. A cell forgotten at the end would still compile and leave its column empty.
constexpr std::array<section_column, 13> close_columns{{
    {"close", "No.", kind::count, 4},
    {"time", "Time", kind::word, 25},
    {"user", "User", kind::word, 8},
    {"takings", "Takings", kind::amount, 14},
    {"grand_total", "Grand total", kind::amount, 16},
    {"terminal", "terminal", kind::word, 0, true},
    {"first_line", "from line", kind::count, 0, true},
    {"last_line", "to line", kind::count, 0, true},
    {"first_receipt", "from receipt", kind::count, 0, true, true},
    {"last_receipt", "to receipt", kind::count, 0, true, true},
    {"empty", "empty period", kind::word, 0, true, true},
    {"chain", "chain", kind::word, 0, true},
    {"reason", "reason", kind::word, 0, true, true},
}};

constexpr std::array<section_column, 2> source_columns{{
    {"source", "Source", kind::word, 28},
    {"amount", "Amount", kind::amount, 16},
}};

constexpr std::array<section_column, 6> bill_columns{{
    {"sub_total", "Sub total", kind::amount, 13},
    {"discount", "Discount", kind::amount, 12},
    {"tax", "Tax", kind::amount, 12},
    {"service_tax", "Serv. tax", kind::amount, 12},
    {"rounding", "Rounding", kind::amount, 9},
    {"total", "Total", kind::amount, 14},
}};

constexpr std::array<section_column, 2> count_columns{{
    {"kind", "Kind", kind::word, 24},
    {"count", "Count", kind::count, 8},
}};

/// A count that a close writes as 0 for none, as a row shows it: empty.
row_value line_cell(std::int32_t n) {
  // For example 0 gives an empty cell and 12 gives the count 12.
  if (n == 0) return {};
  return std::int64_t{n};
}

// The entry must hold a close, or std::get throws; both callers test the body before they call.
std::array<row_value, close_columns.size()> close_cells(const data::journal_entry& e, form how) {
  const auto& c = std::get<data::close_entry>(e.body);
  // A first line of 0 marks a close that covers no journal lines.
  const bool none = c.first_line == 0;
  // Text shows "yes" for an empty period and otherwise leaves the cell empty, while the other
  // forms get true or false every time. A first line of 0 gives "yes" or true; a first line of 12
  // gives an empty cell or false.
  row_value nothing =
      how == form::text ? (none ? row_value{std::string("yes")} : row_value{}) : row_value{none};
  return {std::int64_t{c.number},
          e.time,
          e.user,
          c.amounts.period_total,
          c.amounts.grand_total,
          e.terminal,
          line_cell(c.first_line),
          line_cell(c.last_line),
          line_cell(c.first_receipt),
          line_cell(c.last_receipt),
          std::move(nothing),
          c.chain,
          c.reason.text.empty() ? row_value{} : row_value{c.reason.text}};
}

// Needs only the head of a line, so lines of other kinds are passed over unread.
bool is_close(const data::line_head& head) { return head.kind == data::close_entry::kind; }

}  // namespace

int close_report(std::int32_t number, form how, std::ostream& out, std::ostream& err) {
  read_problems problems;
  command_files files;
  if (!journal_of(files, problems, err)) return problems.status;
  data::snapshot& journal = *files.journal;
  std::optional<data::journal_entry> found;
  // The number is compared as text with the first field of the line's head, so close 7 is looked
  // for as "7".
  const std::string wanted = std::to_string(number);
  const data::journal_pass pass = read_entries(
      journal, [&](const data::line_head& head) { return is_close(head) && head.first_field() == wanted; },
      [&](const data::journal_entry& e) {
        // The first match is kept if a number occurs twice, and it is copied because it is used
        // after the pass has ended. The test of the body makes the later std::get sure to succeed.
        if (!found && std::holds_alternative<data::close_entry>(e.body)) found = e;
      });
  // Comes before the test of found, which relies on the status set here.
  problems.journal(err, journal, pass);
  if (!found) {
    // Absence is claimed only after a complete read: if the read failed, the close may stand in
    // the part that was not reached, and err already names that failure.
    if (problems.status == data::exit_status::done) {
      err << "hotel: there is no close " << wanted << " in " << data::journal_file << '\n';
    }
    return data::exit_status::failed;
  }
  const auto& c = std::get<data::close_entry>(found->body);
  const data::close_amounts& a = c.amounts;
  document doc(out, how);
  doc.begin_section("close", "Close " + wanted, close_columns);
  doc.row(close_cells(*found, how));

  doc.begin_section("takings", "Takings of close " + wanted + " by source", source_columns);
  const auto source = [&doc](std::string name, double amount) {
    const std::array<row_value, source_columns.size()> cells{std::move(name), amount};
    doc.row(cells);
  };
  source("rooms", a.rooms);
  source("refunds", a.refunds);
  source("salon", a.salon);
  source("no-shows", a.no_shows);
  source("branch fees", a.branch_fees);
  source("period total", a.period_total);
  // Derived, not stored: a grand total of 1500.00 with a period total of 200.00 gives 1300.00
  // carried. The subtraction is done in cents.
  source("carried from earlier closes", amount_of(cents_of(a.grand_total) - cents_of(a.period_total)));
  source("grand total", a.grand_total);

  doc.begin_section("bills", "Rooms' bills of close " + wanted + ", credit notes included", bill_columns);
  // The total is worked out from rooms and refunds. Refunds are added because they carry their own
  // minus sign: rooms of 500.00 and refunds of -50.00 give 450.00.
  const std::array<row_value, bill_columns.size()> bill{
      a.sub_total,   a.discount, a.tax,
      a.service_tax, a.rounding, amount_of(cents_of(a.rooms) + cents_of(a.refunds))};
  doc.row(bill);

  doc.begin_section("changes", "Changes of close " + wanted, count_columns);
  for (const data::kind_count& k : c.counts) {
    const std::array<row_value, count_columns.size()> cells{k.kind, std::int64_t{k.count}};
    doc.row(cells);
  }
  if (c.first_line == 0) doc.note("Nothing since the last close.");
  doc.finish();
  // Can still be a failure after a full report, when the close was found but the journal could not
  // be read to its end.
  return problems.status;
}

// Finding no close is not a failure here, unlike in close_report.
int closes_report(form how, std::ostream& out, std::ostream& err) {
  read_problems problems;
  command_files files;
  if (!journal_of(files, problems, err)) return problems.status;
  data::snapshot& journal = *files.journal;
  document doc(out, how);
  doc.begin_section("closes", "Closes", close_columns);
  const data::journal_pass pass = read_entries(journal, is_close, [&](const data::journal_entry& e) {
    if (std::holds_alternative<data::close_entry>(e.body)) doc.row(close_cells(e, how));
  });
  doc.finish();
  // Said after the document is finished, so a read that breaks off midway still leaves the closes
  // reached before it in the list, with a failed status.
  problems.journal(err, journal, pass);
  return problems.status;
}

}  // namespace report
