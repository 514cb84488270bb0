/*
 * Prints the rooms, salon, payroll and income reports, each from a snapshot of one data file. Each
 * report takes its copy with snapshot_of, walks the records with each_record and hands rows of
 * cells to a document, which writes them in the chosen form. A read_problems object goes along and
 * carries the exit status. When the snapshot fails, the report returns before it has made a
 * document, so it writes no part of a report to `out`.
 */
#include "report/reports.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "data/files.h"
#include "data/records.h"
#include "data/room_types.h"
#include "report/snapshot.h"

namespace report {

namespace {

// The rows below fill their cells by position, so a change of order here must be made in the
// matching report too. The cell arrays take their size from these tables: a cell too many does not
// compile, but two swapped ones can go unnoticed.
constexpr std::array<column, 9> room_columns{{
    {"room", "Room", kind::count, 4},
    {"first_name", "First", kind::word, 10},
    {"family_name", "Family", kind::word, 10},
    {"city", "City", kind::word, 10},
    {"telephone", "Telephone", kind::word, 10},
    {"type", "Type", kind::word, 4},
    {"charge_per_day", "Per day", kind::amount, 8},
    {"days", "Days", kind::count, 4},
    {"stay_total", "Stay", kind::amount, 10},
}};

constexpr std::array<column, 4> room_type_columns{{
    {"type", "Type", kind::word, 4},
    {"rooms", "Rooms", kind::count, 6},
    {"booked", "Booked", kind::count, 6},
    {"free", "Free", kind::count, 6},
}};

constexpr std::array<column, 4> salon_columns{{
    {"date", "Date", kind::word, 12},
    {"hours", "Hours", kind::amount, 8},
    {"price_per_hour", "Per hour", kind::amount, 10},
    {"total", "Total", kind::amount, 12},
}};

constexpr std::array<column, 4> payroll_columns{{
    {"job", "Job", kind::word, 4},
    {"hours", "Hours", kind::amount, 12},
    {"deduction", "Deduction", kind::amount, 12},
    {"pay_roll", "Pay roll", kind::amount, 12},
}};

constexpr std::array<column, 3> charge_columns{{
    {"branch", "Branch", kind::word, 10},
    {"amount", "Amount", kind::amount, 12},
    {"fee", "Hotel fee", kind::amount, 12},
}};

constexpr std::array<column, 2> branch_total_columns{{
    {"branch", "Branch", kind::word, 10},
    {"fees", "Hotel fees", kind::amount, 12},
}};

std::string letter(char c) { return {c}; }

/// Takes the snapshot of one data file: false, with the status in `status`,
/// when it could not be taken or the file could not be read.
bool snapshot_of(std::string_view name, file_copy& file, read_problems& problems, std::ostream& err) {
  std::vector<file_copy> files;
  const std::array<std::string_view, 1> names{name};
  // On failure `files` may hold nothing, so the status is set here and front() below is reached
  // only after success.
  if (!take_snapshot(names, files, nullptr, err)) {
    problems.status = 1;
    return false;
  }
  file = std::move(files.front());
  // A snapshot can succeed and still hold a file that could not be read, so this is a second,
  // separate test.
  if (file.unreadable) {
    problems.unreadable(err, file);
    return false;
  }
  return true;
}

}  // namespace

int rooms_report(form how, std::ostream& out, std::ostream& err) {
  read_problems problems;
  file_copy file;
  if (!snapshot_of(data::information_file, file, problems, err)) return problems.status;
  std::vector<data::guest_record> guests;
  // The guests are gathered before anything is written, because the rows are sorted by room and
  // the same records are counted again by type. The walk is therefore over, and damage reported,
  // before the document begins.
  const walk_result walk =
      each_record<data::guest_record>(file, [&guests](const data::guest_record& g) { guests.push_back(g); });
  problems.damaged(err, file, walk);
  // Stable, so records with the same room number keep their order in the file.
  std::stable_sort(guests.begin(), guests.end(),
                   [](const data::guest_record& a, const data::guest_record& b) { return a.room < b.room; });

  document doc(out, how);
  doc.begin_section("rooms", "Rooms booked now", room_columns);
  for (const data::guest_record& g : guests) {
    const std::array<cell, room_columns.size()> cells{
        std::int64_t{g.room}, g.first_name,   g.family_name, g.city,
        g.telephone,          letter(g.room_type), g.charge_per_day, std::int64_t{g.days},
        g.charge_per_day * g.days};
    doc.row(cells);
  }
  doc.begin_section("types", "Rooms by type", room_type_columns);
  for (const data::room_type& type : data::room_types) {
    // Counts records by their type letter, so a type with 10 rooms and 3 guest records shows 3
    // booked and 7 free. A type nobody has booked still gets its row, with 0 booked.
    const auto booked = std::count_if(guests.begin(), guests.end(),
                                      [&type](const data::guest_record& g) { return g.room_type == type.letter; });
    const std::array<cell, room_type_columns.size()> cells{letter(type.letter), std::int64_t{type.rooms()},
                                                            std::int64_t{booked},
                                                            std::int64_t{type.rooms() - booked}};
    doc.row(cells);
  }
  doc.finish();
  return problems.status;
}

int salon_report(form how, std::ostream& out, std::ostream& err) {
  read_problems problems;
  file_copy file;
  if (!snapshot_of(data::party_file, file, problems, err)) return problems.status;
  document doc(out, how);
  doc.begin_section("salon", "Salon bookings", salon_columns);
  // Rows are written as the records are read, in file order and without holding the file's records
  // in a list. Whether the walk met damage is known only when it ends, so the rows before that
  // point are already with the document.
  const walk_result walk = each_record<data::party_record>(file, [&doc](const data::party_record& p) {
    const std::array<cell, salon_columns.size()> cells{p.date, p.duration, p.price_per_hour,
                                                        p.duration * p.price_per_hour};
    doc.row(cells);
  });
  doc.finish();
  // Comes before the return because problems.status is what the caller gets, and the walk's
  // outcome has to be passed to `problems` first.
  problems.damaged(err, file, walk);
  return problems.status;
}

int payroll_report(form how, std::ostream& out, std::ostream& err) {
  read_problems problems;
  file_copy file;
  if (!snapshot_of(data::accounting_file, file, problems, err)) return problems.status;
  document doc(out, how);
  doc.begin_section("payroll", "Payroll totals by job", payroll_columns);
  // Nothing is summed here: each record already holds the totals of one job and becomes one row as
  // it stands.
  const walk_result walk = each_record<data::payroll_record>(file, [&doc](const data::payroll_record& p) {
    const std::array<cell, payroll_columns.size()> cells{letter(p.job), p.hours, p.deduction, p.pay_roll};
    doc.row(cells);
  });
  doc.finish();
  problems.damaged(err, file, walk);
  return problems.status;
}

int income_report(form how, std::ostream& out, std::ostream& err) {
  read_problems problems;
  file_copy file;
  if (!snapshot_of(data::shipping_file, file, problems, err)) return problems.status;
  document doc(out, how);
  doc.begin_section("charges", "Branch charges", charge_columns);
  // The branches in the order they first appear, each with its fees.
  std::vector<std::pair<std::string, double>> fees;
  // One pass does two jobs: it writes the charge's row and adds its fee to its branch. Fees of
  // North 10, South 4 and North 6 leave North 16 and South 4 for the second section.
  const walk_result walk = each_record<data::charge_record>(file, [&](const data::charge_record& c) {
    const std::array<cell, charge_columns.size()> cells{c.branch, c.amount, c.fee};
    doc.row(cells);
    // Names are compared exactly, so two spellings of a branch make two totals. The search is
    // linear, which keeps the order of first appearance that a sorted map would lose.
    auto found = std::find_if(fees.begin(), fees.end(), [&c](const auto& f) { return f.first == c.branch; });
    if (found == fees.end()) found = fees.insert(fees.end(), {c.branch, 0.0});
    found->second += c.fee;
  });
  // Has to wait for the end of the walk, since the last charge can still change any branch's
  // total. With no charges this section has no rows.
  doc.begin_section("branches", "Hotel fees by branch", branch_total_columns);
  for (const auto& [branch, total] : fees) {
    const std::array<cell, branch_total_columns.size()> cells{branch, total};
    doc.row(cells);
  }
  doc.finish();
  problems.damaged(err, file, walk);
  return problems.status;
}

}  // namespace report
