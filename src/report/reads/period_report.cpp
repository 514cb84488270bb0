/*
 * Adds up the journal's entries over a span of days and prints them as sections by day, source,
 * bill, salon, branch, job and correction. period_report reads one snapshot in several passes: the
 * void numbers, the sums per day, the branch charges, the payroll, the corrections. Each pass runs
 * only if the one before ended with its records known, and `pass` keeps the last one run for the
 * closing report of problems. Money is summed in cents and turned into amounts when a row is
 * written.
 */
#include "report/reads/period_report.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "data/books/journal.h"
#include "data/books/journal_reading.h"
#include "data/records/record_io.h"
#include "data/rules/rules.h"
#include "report/reads/command_files.h"
#include "report/reads/journal_lines.h"
#include "report/reads/takings.h"

namespace report {

namespace {

// Here and in the tables below, cells are matched to columns by place. Most neighbours are amounts
// of the same type, so the compiler will not notice two that are swapped.
constexpr std::array<section_column, 7> day_columns{{
    {"date", "Date", kind::word, 10},
    {"rooms", "Rooms", kind::amount, 10},
    {"refunds", "Refunds", kind::amount, 10},
    {"salon", "Salon", kind::amount, 10},
    {"no_shows", "No-shows", kind::amount, 10},
    {"branch_fees", "Fees", kind::amount, 10},
    {"total", "Total", kind::amount, 11},
}};

constexpr std::array<section_column, 2> source_columns{{
    {"source", "Source", kind::word, 16},
    {"amount", "Amount", kind::amount, 14},
}};

constexpr std::array<section_column, 8> bill_columns{{
    {"date", "Date", kind::word, 10},
    {"count", "Count", kind::count, 5},
    {"sub_total", "Sub total", kind::amount, 10},
    {"discount", "Discount", kind::amount, 9},
    {"tax", "Tax", kind::amount, 9},
    {"service_tax", "Serv. tax", kind::amount, 9},
    {"rounding", "Rounding", kind::amount, 8},
    {"total", "Total", kind::amount, 10},
}};

constexpr std::array<section_column, 4> salon_columns{{
    {"date", "Date", kind::word, 10},
    {"booked", "Booked", kind::count, 6},
    {"cancelled", "Cancelled", kind::count, 9},
    {"total", "Total", kind::amount, 12},
}};

constexpr std::array<section_column, 4> branch_columns{{
    {"branch", "Branch", kind::word, 10},
    {"charges", "Charges", kind::count, 7},
    {"amount", "Amount", kind::amount, 14},
    {"fee", "Hotel fee", kind::amount, 14},
}};

constexpr std::array<section_column, 5> payroll_columns{{
    {"job", "Job", kind::word, 4},
    {"entries", "Entries", kind::count, 7},
    {"hours", "Hours", kind::quantity, 10},
    {"deduction", "Deduction", kind::amount, 12},
    {"pay_roll", "Pay roll", kind::amount, 12},
}};

constexpr std::array<section_column, 6> correction_columns{{
    {"time", "Time", kind::word, 25},
    {"kind", "Kind", kind::word, 8},
    {"what", "What", kind::word, 24},
    {"amount", "Amount", kind::amount, 12},
    {"user", "by", kind::word, 0, true},
    {"reason", "reason", kind::word, 0, true},
}};

constexpr std::string_view total_row = "total";

/// The rooms' bills of one day, checkouts or credit notes.
struct bill_sums {
  std::int64_t count = 0;
  cents sub_total = 0, discount = 0, tax = 0, service_tax = 0, rounding = 0, total = 0;

  // Each amount becomes cents before it is added, so binary fractions do not pile up: 0.10 added
  // three times as a double is not exactly 0.30, while 10 + 10 + 10 cents is 30. The rounding is
  // derived from the bill by the shared rule.
  void add(const data::rules::bill_amounts& a) {
    ++count;
    sub_total += cents_of(a.sub_total);
    discount += cents_of(a.discount);
    tax += cents_of(a.tax);
    service_tax += cents_of(a.service_tax);
    rounding += cents_of(data::rules::rounding_of(a));
    total += cents_of(a.total);
  }
  void add(const bill_sums& o) {
    count += o.count;
    sub_total += o.sub_total;
    discount += o.discount;
    tax += o.tax;
    service_tax += o.service_tax;
    rounding += o.rounding;
    total += o.total;
  }
};

/// The salon of one day.
struct salon_sums {
  // A cancel counts on its own day, not the booking's, so a day's total can fall below zero: no
  // booking and one cancel worth 300 gives -300.
  std::int64_t booked = 0, cancelled = 0;
  cents total = 0;
};

/// What one day of the period took.
struct day_sums {
  takings taken;
  bill_sums checkouts, credit_notes;
  salon_sums salon;
};

/// A branch's charges over the period.
struct branch_sums {
  std::int64_t charges = 0;
  cents amount = 0, fee = 0;
};

/// A job's payroll entries over the period.
struct job_sums {
  std::int64_t entries = 0;
  double hours = 0;
  cents deduction = 0, pay_roll = 0;
};

/// What the report holds: a sum per day.
struct period_sums {
  std::map<std::string, day_sums, std::less<>> days;
};

// Finds the key's sums or appends empty ones, so rows later come out in the order the keys were
// first met. The search is linear, meant for short lists. The reference holds only until the next
// call, as an insert may move the vector's elements.
template <typename Key, typename Sums>
Sums& sums_of(std::vector<std::pair<Key, Sums>>& list, const Key& key) {
  auto found = std::find_if(list.begin(), list.end(), [&key](const auto& s) { return s.first == key; });
  if (found == list.end()) found = list.insert(list.end(), {key, Sums{}});
  return found->second;
}

// Serves charges and reversals alike: a charge and its reversal count as 2, and the reversal's
// amount and fee are added as recorded.
void add_charge(std::vector<std::pair<std::string, branch_sums>>& branches, const data::charge_record& c) {
  branch_sums& b = sums_of(branches, c.branch);
  ++b.charges;
  b.amount += cents_of(c.amount);
  b.fee += cents_of(c.fee);
}

void add_entry(period_sums& sums, const data::journal_entry& e, const std::set<std::int32_t>& voided) {
  // A voided checkout is dropped before its day is looked up, so by itself it neither adds to the
  // takings nor opens a day.
  if (const auto* c = std::get_if<data::checkout_entry>(&e.body);
      c != nullptr && voided.contains(c->receipt)) {
    return;
  }
  // Any other entry opens its day, even one that takes no money, such as a payroll entry; that day
  // then has a row of zeros in the first table. The map sorts by the date's text, which is
  // calendar order.
  day_sums& day = sums.days[std::string(date_of(e))];
  day.taken.add(e.body);
  const auto& body = e.body;
  if (const auto* c = std::get_if<data::checkout_entry>(&body)) day.checkouts.add(c->bill);
  if (const auto* r = std::get_if<data::refund_entry>(&body)) day.credit_notes.add(r->bill);
  if (const auto* s = std::get_if<data::salon_entry>(&body)) {
    ++day.salon.booked;
    day.salon.total += cents_of(data::rules::salon_total(s->party.duration, s->party.price_per_hour));
  }
  if (const auto* s = std::get_if<data::cancel_salon_entry>(&body)) {
    ++day.salon.cancelled;
    // Worked out by the same rule as the booking above, so a cancel with the same hours and price
    // takes back exactly what was added.
    day.salon.total -= cents_of(data::rules::salon_total(s->party.duration, s->party.price_per_hour));
  }
}

void bill_row(document& doc, std::string date, const bill_sums& b) {
  const std::array<row_value, bill_columns.size()> cells{std::move(date),        b.count,
                                                         amount_of(b.sub_total), amount_of(b.discount),
                                                         amount_of(b.tax),       amount_of(b.service_tax),
                                                         amount_of(b.rounding),  amount_of(b.total)};
  doc.row(cells);
}

/// A section of the bills of each day, and their total.
template <typename Pick>
void bill_section(document& doc, const period_sums& sums, std::string_view key, const std::string& title,
                  Pick pick) {
  doc.begin_section(key, title, bill_columns);
  bill_sums all;
  for (const auto& [date, day] : sums.days) {
    const bill_sums& b = pick(day);
    // Days without bills get no row, but the total row below is written even when all its sums are
    // zero.
    if (b.count == 0) continue;
    bill_row(doc, date, b);
    all.add(b);
  }
  bill_row(doc, std::string(total_row), all);
}

}  // namespace

// An open end is left out of the words, so a filter with only `to` reads "to" and that date.
// Section titles end with this phrase or carry it inside.
std::string period_words(const journal_filter& dates) {
  if (!dates.from && !dates.to) return "on every day";
  if (!dates.to) return "from " + *dates.from;
  if (!dates.from) return "to " + *dates.to;
  return "from " + *dates.from + " to " + *dates.to;
}

// Sums the whole pass before the section begins, as a branch's row is complete only after the last
// line. If the read ends early, the rows show what was added until then, and the returned pass
// tells the caller.
data::journal_pass branch_section(document& doc, data::snapshot& journal, const journal_filter& dates) {
  std::vector<std::pair<std::string, branch_sums>> branches;
  const data::journal_pass pass = read_entries(
      journal,
      [&dates](const data::line_head& head) {
        return admits(dates, head.date()) &&
               (head.kind == data::charge_entry::kind || head.kind == data::reverse_entry::kind);
      },
      [&](const data::journal_entry& e) {
        if (!admits(dates, e)) return;
        if (const auto* c = std::get_if<data::charge_entry>(&e.body)) add_charge(branches, c->charge);
        if (const auto* r = std::get_if<data::reverse_entry>(&e.body)) add_charge(branches, r->reversal);
      });
  doc.begin_section("period_charges", "Branch charges " + period_words(dates) + ", reversals included",
                    branch_columns);
  for (const auto& [branch, b] : branches) {
    const std::array<row_value, branch_columns.size()> cells{branch, b.charges, amount_of(b.amount),
                                                             amount_of(b.fee)};
    doc.row(cells);
  }
  return pass;
}

data::journal_pass payroll_section(document& doc, data::snapshot& journal, const journal_filter& dates) {
  std::vector<std::pair<char, job_sums>> jobs;
  const data::journal_pass pass = read_entries(
      journal,
      [&dates](const data::line_head& head) {
        return admits(dates, head.date()) && head.kind == data::payroll_entry::kind;
      },
      [&](const data::journal_entry& e) {
        // Only payroll entries are added; a correct_payroll_entry is another type in the variant
        // and does not change these sums.
        const auto* p = std::get_if<data::payroll_entry>(&e.body);
        if (p == nullptr || !admits(dates, e)) return;
        job_sums& j = sums_of(jobs, p->entry.job);
        ++j.entries;
        j.hours += p->entry.hours;
        j.deduction += cents_of(p->entry.deduction);
        j.pay_roll += cents_of(p->entry.pay_roll);
      });
  doc.begin_section("period_payroll", "Payroll entries " + period_words(dates), payroll_columns);
  for (const auto& [job, j] : jobs) {
    const std::array<row_value, payroll_columns.size()> cells{letter(job), j.entries, j.hours,
                                                              amount_of(j.deduction), amount_of(j.pay_roll)};
    doc.row(cells);
  }
  return pass;
}

int period_report(const journal_filter& dates, form how, std::ostream& out, std::ostream& err) {
  read_problems problems;
  command_files files;
  if (!journal_of(files, problems, err)) return problems.status;
  data::snapshot& journal = *files.journal;
  // Only the dates are taken over; a room set in `dates` plays no part in this report.
  const journal_filter period{dates.from, dates.to, std::nullopt};
  const std::string span = period_words(dates);

  // A void may follow its checkout on a later day: the void numbers first.
  std::set<std::int32_t> voided;
  // This pass has no date test on purpose: with a period ending on the 5th, a void made on the 6th
  // still removes a checkout of the 5th. The same period can therefore show less once a later void
  // is written.
  data::journal_pass pass = read_entries(
      journal, [](const data::line_head& head) { return head.kind == data::void_entry::kind; },
      [&voided](const data::journal_entry& e) {
        if (const auto* v = std::get_if<data::void_entry>(&e.body)) voided.insert(v->receipt);
      });
  period_sums sums;
  // With the void numbers incomplete, a voided checkout could be counted as takings, so the sums
  // are then left empty. Skipping the later passes also keeps the failed one in `pass` for
  // problems.journal.
  if (data::records_known(pass.ended)) {
    pass = read_entries(
        journal, [&period](const data::line_head& head) { return admits(period, head.date()); },
        [&](const data::journal_entry& e) {
          if (admits(period, e)) add_entry(sums, e, voided);
        });
  }

  document doc(out, how);
  doc.begin_section("days", "Takings by day " + span, day_columns);
  takings all;
  const auto day_row = [&doc](std::string date, const takings& t) {
    const std::array<row_value, day_columns.size()> cells{
        std::move(date),       amount_of(t.rooms),         amount_of(t.refunds), amount_of(t.salon),
        amount_of(t.no_shows), amount_of(t.branch_fees()), amount_of(t.total())};
    doc.row(cells);
  };
  for (const auto& [date, day] : sums.days) {
    day_row(date, day.taken);
    // The total row and the sources section both use `all`, so the two tables end on the same
    // total.
    all.add(day.taken);
  }
  day_row(std::string(total_row), all);

  doc.begin_section("sources", "Takings by source " + span, source_columns);
  const auto source = [&doc](std::string name, cents amount) {
    const std::array<row_value, source_columns.size()> cells{std::move(name), amount_of(amount)};
    doc.row(cells);
  };
  source("rooms", all.rooms);
  source("refunds", all.refunds);
  source("salon", all.salon);
  source("no-shows", all.no_shows);
  for (const auto& [branch, fee] : all.fees) source(branch, fee);
  source(std::string(total_row), all.total());

  bill_section(doc, sums, "checkouts", "Checkouts " + span + ", void receipts left out",
               [](const day_sums& d) -> const bill_sums& { return d.checkouts; });
  bill_section(doc, sums, "refunds", "Credit notes " + span,
               [](const day_sums& d) -> const bill_sums& { return d.credit_notes; });

  doc.begin_section("salon", "Salon booked " + span, salon_columns);
  salon_sums salon;
  for (const auto& [date, day] : sums.days) {
    const salon_sums& s = day.salon;
    // The counts are tested, not the total: one booking and one cancel of equal worth come to 0
    // and still get their row.
    if (s.booked == 0 && s.cancelled == 0) continue;
    const std::array<row_value, salon_columns.size()> cells{date, s.booked, s.cancelled, amount_of(s.total)};
    doc.row(cells);
    salon.booked += s.booked;
    salon.cancelled += s.cancelled;
    salon.total += s.total;
  }
  const std::array<row_value, salon_columns.size()> salon_total{std::string(total_row), salon.booked,
                                                                salon.cancelled, amount_of(salon.total)};
  doc.row(salon_total);

  // After a failed pass these two sections are missing altogether, while the corrections section
  // still begins and stays without rows.
  if (data::records_known(pass.ended)) pass = branch_section(doc, journal, period);
  if (data::records_known(pass.ended)) pass = payroll_section(doc, journal, period);

  // The corrections, read again as they come: the report holds none of them.
  doc.begin_section("corrections", "Corrections " + span, correction_columns);
  if (data::records_known(pass.ended)) {
    const auto corrects = [](const data::kind_facts& f) { return f.correction; };
    // The rows are written during the read, so the section must have begun before this pass.
    pass = read_entries(
        journal,
        [&](const data::line_head& head) {
          return admits(period, head.date()) && data::some_kind_named(head.kind, corrects);
        },
        [&](const data::journal_entry& e) {
          // The head is matched by the kind's name alone; the parsed body's own facts decide
          // whether the entry is a correction.
          if (!admits(period, e) || !data::facts_of(e.body).correction) return;
          correction_row row = correction_of(e.body);
          const std::array<row_value, correction_columns.size()> cells{
              e.time, std::string(kind_of(e.body)), std::move(row.what), row.amount,
              e.user, std::move(row.reason)};
          doc.row(cells);
        });
  }
  // The document is finished before the problems are reported, so a read that ended early still
  // leaves a complete document, and the status tells of the failure.
  doc.finish();
  problems.journal(err, journal, pass);
  return problems.status;
}

}  // namespace report
