/*
 * Reads the guest file, and for two of the three reports the journal as well, and writes the
 * result to the caller's stream. Each report takes a snapshot of its files, collects the matching
 * guest records in memory and then prints them. The search and the departure list share
 * booked_rooms, which returns guests and their booking lines as two vectors joined by index; the
 * bill needs no booking dates and makes its own pass. Faults met on the way gather in a
 * read_problems, whose status becomes the exit status unless a report has a failure of its own to
 * return.
 */
#include "report/reads/desk.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <vector>

#include "data/books/journal.h"
#include "data/books/journal_reading.h"
#include "data/records/exit_status.h"
#include "data/records/files.h"
#include "data/records/records.h"
#include "data/records/text_fold.h"
#include "data/rules/calendar.h"
#include "data/rules/rules.h"
#include "report/reads/bookings.h"
#include "report/reads/command_files.h"
#include "report/reads/receipts.h"

namespace report {

namespace {

constexpr std::string_view bill_title = "Bill, not paid   ";

// The columns up to the stay take 67 characters and 7 separators, 74 of the 80, which leaves 5 for
// one more after its separator. The booking time therefore goes on the line below. The cells in
// find_report follow this order.
constexpr std::array<section_column, 9> found_columns{{
    {"room", "Room", kind::count, 4},
    {"first_name", "First", kind::word, 10},
    {"family_name", "Family", kind::word, 10},
    {"city", "City", kind::word, 10},
    {"telephone", "Telephone", kind::word, 12},
    {"type", "Type", kind::word, 4},
    {"days", "Days", kind::count, 5},
    {"stay_total", "Stay", kind::amount, 12},
    {"booked_at", "booked", kind::word, 0, true},
}};

// Both sections of the departure list use these columns, which come to 74 characters with their
// separators. A change of order here needs the same change in departure_cells, as values and
// columns are matched by position alone.
constexpr std::array<section_column, 8> departure_columns{{
    {"room", "Room", kind::count, 4},
    {"first_name", "First", kind::word, 10},
    {"family_name", "Family", kind::word, 10},
    {"type", "Type", kind::word, 4},
    {"days", "Days", kind::count, 5},
    {"stay_total", "Stay", kind::amount, 12},
    {"arrived", "Arrived", kind::word, 11},
    {"due_out", "Due out", kind::word, 11},
}};

/// The booked rooms that `keep` takes, sorted by room (in file order within
/// a room), and when each was booked.
template <typename Keep>
bool booked_rooms(Keep keep, std::vector<data::guest_record>& guests,
                  std::vector<std::optional<booking_line>>& booked, read_problems& problems,
                  std::ostream& err) {
  // The true goes with the use of files.journal further down; bill_report passes false and leaves
  // the journal alone. A false return means that no snapshot was had and the vectors are
  // untouched, so callers return problems.status at once.
  command_files files;
  if (!snapshot_of(data::information_file, true, files, problems, err)) return false;
  const data::pass_result walk =
      data::read_pass<data::guest_record>(*files.file, [&](const data::guest_record& g) {
        if (keep(g)) guests.push_back(g);
      });
  // A fault in the pass is noted in problems but does not stop the report: the guests read so far
  // are still sorted and shown.
  problems.passed(err, *files.file, walk);
  // This has to come before booking_lines: booked[i] belongs to guests[i], and sorting guests
  // afterwards would give rooms the dates of others.
  std::stable_sort(guests.begin(), guests.end(),
                   [](const data::guest_record& a, const data::guest_record& b) { return a.room < b.room; });
  data::journal_pass pass;
  booked = booking_lines(*files.journal, guests, pass);
  problems.journal(err, *files.journal, pass);
  return true;
}

// Takes dates apart from the record because arrival and due date come from the journal's booking
// line, while the stay total is worked out from the guest record alone.
std::array<row_value, departure_columns.size()> departure_cells(const data::guest_record& g,
                                                                const stay_dates& dates) {
  return {std::int64_t{g.room}, g.first_name,         g.family_name,
          letter(g.room_type),  std::int64_t{g.days}, data::rules::stay_charge(g.charge_per_day, g.days),
          dates.arrived,        dates.due_out};
}

}  // namespace

int bill_report(std::span<const std::int32_t> rooms, form how, std::ostream& out, std::ostream& err) {
  read_problems problems;
  command_files files;
  if (!snapshot_of(data::information_file, false, files, problems, err)) return problems.status;
  // The first record of each room, as the Bill screen charges it.
  std::vector<std::optional<data::guest_record>> found(rooms.size());
  // Counts the slots of found still empty. It relies on rooms holding no number twice: std::find
  // stops at the first match, so a second slot for the same room would stay empty and be reported
  // as not booked.
  std::size_t left = rooms.size();
  const data::pass_result walk =
      data::read_pass<data::guest_record>(*files.file, [&](const data::guest_record& g) {
        const auto at = std::find(rooms.begin(), rooms.end(), g.room);
        if (at != rooms.end() && !found[static_cast<std::size_t>(at - rooms.begin())]) {
          found[static_cast<std::size_t>(at - rooms.begin())] = g;
          --left;
        }
        // False once each room has its record, as the rest of the file could add nothing to the
        // bill.
        return left > 0;
      });
  problems.passed(err, *files.file, walk);
  data::checkout_entry bill;
  double sub_total = 0;
  // Goes by the order in which the rooms were asked for, not by the order of the file, so the bill
  // lists them as the clerk gave them.
  for (std::size_t at = 0; at < rooms.size(); ++at) {
    if (!found[at]) {
      err << "hotel: room " << rooms[at] << " is not booked\n";
      problems.status = data::exit_status::failed;
      continue;
    }
    // The new sum is tried before it is kept. With 200 so far and a stay of 150, charged is 350;
    // if bill_finite refuses it, sub_total stays 200 and the rooms after this one can still be
    // added.
    const double charged = sub_total + data::rules::stay_charge(found[at]->charge_per_day, found[at]->days);
    if (!data::rules::bill_finite(charged)) {
      err << "hotel: room " << rooms[at] << " would make the bill too large to show\n";
      problems.status = data::exit_status::failed;
      continue;
    }
    sub_total = charged;
    bill.rooms.push_back(*found[at]);
  }
  if (bill.rooms.empty()) return problems.status;
  bill.bill = data::rules::bill_of(sub_total);
  const data::entry_origin here = data::current_origin();
  const std::string title = std::string(bill_title) + here.time + "   " +
                            shown_text(data::journal_name(here.user)) + ' ' +
                            shown_text(data::journal_name(here.terminal));
  const int written = write_bill(title, bill, false, how, out, err);
  // A failure to write the bill outranks the earlier faults. A bill written in full still returns
  // failed when a room was left out of it above.
  return written != data::exit_status::done ? written : problems.status;
}

int find_report(std::string_view text, form how, std::ostream& out, std::ostream& err) {
  read_problems problems;
  // Folded once, before the pass, as the lambda below compares it with four fields of each record.
  const std::string wanted = data::folded(text);
  std::vector<data::guest_record> guests;
  std::vector<std::optional<booking_line>> booked;
  const auto matches = [&wanted](const data::guest_record& g) {
    return data::contains_folded(g.first_name, wanted) || data::contains_folded(g.family_name, wanted) ||
           data::contains_folded(g.city, wanted) || data::contains_folded(g.telephone, wanted);
  };
  if (!booked_rooms(matches, guests, booked, problems, err)) return problems.status;
  document doc(out, how);
  doc.begin_section("rooms", "Booked rooms that hold " + shown_text(text), found_columns);
  for (std::size_t at = 0; at < guests.size(); ++at) {
    const data::guest_record& g = guests[at];
    // A guest without a booking line still gets a row here, since the question is where the guest
    // is and not when the stay ends.
    const stay_dates dates(booked[at], g.days);
    const std::array<row_value, found_columns.size()> cells{
        std::int64_t{g.room}, g.first_name,
        g.family_name,        g.city,
        g.telephone,          letter(g.room_type),
        std::int64_t{g.days}, data::rules::stay_charge(g.charge_per_day, g.days),
        dates.booked_at};
    doc.row(cells);
  }
  doc.finish();
  // Tested after finish, so that a search without a match still leaves a complete document with an
  // empty section on out.
  if (guests.empty()) {
    err << "hotel: no booked room holds " << shown_text(text) << '\n';
    return data::exit_status::failed;
  }
  return problems.status;
}

int departures_report(const std::string& date, form how, std::ostream& out, std::ostream& err) {
  read_problems problems;
  // Empty when date is not a day that day_number can read; the loop below then skips each room,
  // and both sections come out without rows.
  const auto day = data::day_number(date);
  std::vector<data::guest_record> guests;
  std::vector<std::optional<booking_line>> booked;
  if (!booked_rooms([](const data::guest_record&) { return true; }, guests, booked, problems, err)) {
    return problems.status;
  }
  // The rooms past their date, the longest past first.
  std::vector<std::pair<std::int64_t, std::size_t>> past;
  // Rows are written as they come, so the rooms past their date cannot go out while the first
  // section is open. Their indexes wait in past until the second section begins.
  document doc(out, how);
  doc.begin_section("due", "Due out on " + date, departure_columns);
  for (std::size_t at = 0; at < guests.size(); ++at) {
    if (!booked[at]) continue;
    const auto due = due_day(*booked[at], guests[at].days);
    if (!due || !day || *due > *day) continue;
    // With day at 103, a room due on 103 is printed at once, one due on 100 goes to past, and one
    // due on 104 was skipped above.
    if (*due < *day) {
      past.emplace_back(*due, at);
      continue;
    }
    doc.row(departure_cells(guests[at], stay_dates(booked[at], guests[at].days)));
  }
  // Being stable, it leaves rooms with the same due day in the order of their numbers, which
  // booked_rooms gave them.
  std::stable_sort(past.begin(), past.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  doc.begin_section("past", "Past their date on " + date, departure_columns);
  for (const auto& [due, at] : past) {
    doc.row(departure_cells(guests[at], stay_dates(booked[at], guests[at].days)));
  }
  doc.finish();
  return problems.status;
}

}  // namespace report
