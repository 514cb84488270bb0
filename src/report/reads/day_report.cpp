#include "report/reads/day_report.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "data/books/journal.h"
#include "data/books/journal_reading.h"
#include "data/records/record_io.h"
#include "data/records/records.h"
#include "data/rules/rules.h"
#include "data/rules/salon_date.h"
#include "report/reads/branch_fees.h"
#include "report/reads/command_files.h"
#include "report/reads/journal_dates.h"
#include "report/reads/journal_lines.h"
#include "report/reads/receipt_rows.h"
#include "report/reads/reports.h"

namespace report {

namespace {

// --- the day ----------------------------------------------------------------

constexpr std::array<section_column, 9> day_booking_columns{{
    {"time", "Time", kind::word, 25},
    {"room", "Room", kind::count, 4},
    {"first_name", "First", kind::word, 9},
    {"family_name", "Family", kind::word, 9},
    {"type", "Type", kind::word, 4},
    {"charge_per_day", "Per day", kind::amount, 8},
    {"days", "Days", kind::count, 4},
    {"stay_total", "Stay", kind::amount, 9},
    {"booked_by", "by", kind::word, 0, true},
}};

// The rounding stands before the total, as on a receipt, so that the row adds
// up: sub total - discount + tax + service tax + rounding = total.
constexpr std::array<section_column, 10> day_checkout_sum_columns{{
    {"checkouts", "Checkouts", kind::count, 9},
    {"rooms", "Rooms", kind::count, 5},
    {"sub_total", "Sub total", kind::amount, 10},
    {"discount", "Discount", kind::amount, 9},
    {"tax", "Tax", kind::amount, 9},
    {"service_tax", "Serv. tax", kind::amount, 9},
    {"rounding", "Rounding", kind::amount, 8},
    {"total", "Total", kind::amount, 10},
    {"first_receipt", "first receipt", kind::count, 0, true},
    {"last_receipt", "last receipt", kind::count, 0, true},
}};

constexpr std::array<section_column, 7> day_salon_columns{{
    {"time", "Time", kind::word, 25},
    {"date", "Date", kind::word, 12},
    {"evening", "Evening", kind::word, 10},
    {"hours", "Hours", kind::quantity, 8},
    {"price_per_hour", "Per hour", kind::amount, 10},
    {"total", "Total", kind::amount, 10},
    {"booked_by", "by", kind::word, 0, true},
}};

constexpr std::array<section_column, 5> day_payroll_columns{{
    {"job", "Job", kind::word, 4},
    {"entries", "Entries", kind::count, 7},
    {"hours", "Hours", kind::quantity, 10},
    {"deduction", "Deduction", kind::amount, 12},
    {"pay_roll", "Pay roll", kind::amount, 12},
}};

constexpr std::array<section_column, 5> day_charge_columns{{
    {"time", "Time", kind::word, 25},
    {"branch", "Branch", kind::word, 8},
    {"amount", "Amount", kind::amount, 12},
    {"fee", "Hotel fee", kind::amount, 12},
    {"user", "by", kind::word, 0, true},
}};

constexpr std::array<section_column, 2> day_takings_columns{{
    {"source", "Source", kind::word, 16},
    {"amount", "Amount", kind::amount, 12},
}};

constexpr std::array<section_column, 6> day_correction_columns{{
    {"time", "Time", kind::word, 25},
    {"kind", "Kind", kind::word, 8},
    {"what", "What", kind::word, 24},
    {"amount", "Amount", kind::amount, 12},
    {"user", "by", kind::word, 0, true},
    {"reason", "reason", kind::word, 0, true},
}};

constexpr std::string_view rooms_source = "rooms";
constexpr std::string_view refunds_source = "refunds";
constexpr std::string_view salon_source = "salon";
constexpr std::string_view total_source = "total";

/// The sums of a day's payroll entries of one job.
struct job_sums {
  std::int64_t entries = 0;
  double hours = 0;
  double deduction = 0;
  double pay_roll = 0;
};

/// Journal entries held for a later section, as their lines in one text:
/// about a third of the room of the entries themselves, which matters for a
/// day of many lines. Each line is read back when its section is written.
class held_entries {
 public:
  void add(const data::journal_entry& e) { text_ += data::format_entry(e); }

  /// Hands each held entry to `on_entry`, in the order they were added.
  template <typename F>
  void each(F&& on_entry) const {
    data::journal_entry entry;
    for (std::size_t start = 0; start < text_.size();) {
      const std::size_t end = text_.find('\n', start);
      const std::string_view line(text_.data() + start, end - start);
      // Each line was written from a whole entry, so it reads back as one.
      if (data::parse_entry(line, entry) == data::outcome::done) on_entry(std::as_const(entry));
      start = end + 1;
    }
  }

 private:
  std::string text_;
};

/// What the day report gathers of one date in its one pass over the journal.
struct day_lines {
  held_entries bookings, salon, charges, receipts, corrections;
  std::vector<std::pair<char, job_sums>> payroll;
  std::set<std::int32_t> voided;  // over the whole journal: a void may follow on a later day
};

day_lines gather_day(data::snapshot& journal, const std::string& date, data::journal_pass& pass) {
  day_lines day;
  const auto on_the_day = [&date](const data::line_head& head) {
    return head.date() == date || head.kind == data::void_entry::kind;
  };
  pass = read_entries(journal, on_the_day, [&](const data::journal_entry& e) {
    if (const auto* v = std::get_if<data::void_entry>(&e.body)) day.voided.insert(v->receipt);
    if (date_of(e) != date) return;
    if (std::holds_alternative<data::booking_entry>(e.body)) day.bookings.add(e);
    if (std::holds_alternative<data::salon_entry>(e.body)) day.salon.add(e);
    if (std::holds_alternative<data::charge_entry>(e.body)) day.charges.add(e);
    if (std::holds_alternative<data::checkout_entry>(e.body) ||
        std::holds_alternative<data::void_entry>(e.body)) {
      day.receipts.add(e);
    }
    if (data::facts_of(e.body).correction) day.corrections.add(e);
    if (const auto* p = std::get_if<data::payroll_entry>(&e.body)) {
      auto found = std::find_if(day.payroll.begin(), day.payroll.end(),
                                [p](const auto& j) { return j.first == p->entry.job; });
      if (found == day.payroll.end()) found = day.payroll.insert(day.payroll.end(), {p->entry.job, {}});
      job_sums& sums = found->second;
      ++sums.entries;
      sums.hours += p->entry.hours;
      sums.deduction += data::to_cent(p->entry.deduction);
      sums.pay_roll += data::to_cent(p->entry.pay_roll);
    }
  });
  return day;
}

/// The amounts of a day's checkouts that were not voided.
struct checkout_sums {
  std::int64_t checkouts = 0;
  std::int64_t rooms = 0;
  double sub_total = 0, discount = 0, tax = 0, service_tax = 0, rounding = 0, total = 0;
};

}  // namespace

int day_report(const std::string& date, form how, std::ostream& out, std::ostream& err) {
  read_problems problems;
  command_files files;
  if (!journal_of(files, problems, err)) return problems.status;
  data::snapshot& journal = *files.journal;
  data::journal_pass pass;
  const day_lines day = gather_day(journal, date, pass);
  problems.journal(err, journal, pass);

  document doc(out, how);
  doc.begin_section("bookings", "Rooms booked on " + date, day_booking_columns);
  day.bookings.each([&doc](const data::journal_entry& e) {
    const data::guest_record& g = std::get<data::booking_entry>(e.body).guest;
    const std::array<row_value, day_booking_columns.size()> cells{
        e.time,
        std::int64_t{g.room},
        g.first_name,
        g.family_name,
        letter(g.room_type),
        g.charge_per_day,
        std::int64_t{g.days},
        data::rules::stay_charge(g.charge_per_day, g.days),
        e.user};
    doc.row(cells);
  });

  // The day's receipts, read back together to be put in number order.
  std::vector<receipt_line> receipts;
  day.receipts.each([&](const data::journal_entry& e) {
    const auto* c = std::get_if<data::checkout_entry>(&e.body);
    receipts.push_back({e, c == nullptr || day.voided.contains(c->receipt), {}});
  });
  std::stable_sort(receipts.begin(), receipts.end(), [](const receipt_line& a, const receipt_line& b) {
    return receipt_number(a.entry.body) < receipt_number(b.entry.body);
  });
  // One line a number, as in the receipts report: a void that follows its own
  // checkout (later in the journal, so after it here) is that checkout's mark.
  receipts.erase(std::unique(receipts.begin(), receipts.end(),
                             [](const receipt_line& a, const receipt_line& b) {
                               return receipt_number(a.entry.body) == receipt_number(b.entry.body);
                             }),
                 receipts.end());
  checkout_sums sums;
  std::optional<std::int32_t> first;
  std::optional<std::int32_t> last;
  if (!receipts.empty()) {
    first = receipt_number(receipts.front().entry.body);
    last = receipt_number(receipts.back().entry.body);
  }
  doc.begin_section("checkouts", "Checkouts on " + date, receipt_columns);
  for (const receipt_line& r : receipts) {
    doc.row(receipt_cells(r, how));
    const auto* c = std::get_if<data::checkout_entry>(&r.entry.body);
    if (c == nullptr || r.voided) continue;
    ++sums.checkouts;
    sums.rooms += static_cast<std::int64_t>(c->rooms.size());
    // Each receipt's amounts as its guest paid them, to the cent.
    const data::rules::bill_amounts& a = c->bill;
    sums.sub_total += data::to_cent(a.sub_total);
    sums.discount += data::to_cent(a.discount);
    sums.tax += data::to_cent(a.tax);
    sums.service_tax += data::to_cent(a.service_tax);
    sums.rounding += data::rules::rounding_of(a);
    sums.total += data::to_cent(a.total);
  }
  doc.begin_section("checkout_sums", "Checkouts on " + date + ", void receipts left out",
                    day_checkout_sum_columns);
  const std::array<row_value, day_checkout_sum_columns.size()> sum_cells{
      sums.checkouts,   sums.rooms,    sums.sub_total, sums.discount,     sums.tax,
      sums.service_tax, sums.rounding, sums.total,     count_cell(first), count_cell(last)};
  doc.row(sum_cells);

  double salon_total = 0;
  doc.begin_section("salon", "Salon booked on " + date, day_salon_columns);
  day.salon.each([&](const data::journal_entry& e) {
    const data::party_record& p = std::get<data::salon_entry>(e.body).party;
    const double total = data::rules::salon_total(p.duration, p.price_per_hour);
    salon_total += data::to_cent(total);
    const row_value evening = evening_cell(p.date, data::day_of_time(e.time).value_or(data::today()));
    const std::array<row_value, day_salon_columns.size()> cells{e.time,           p.date, evening, p.duration,
                                                                p.price_per_hour, total,  e.user};
    doc.row(cells);
  });

  doc.begin_section("payroll", "Payroll entries on " + date, day_payroll_columns);
  for (const auto& [job, s] : day.payroll) {
    const std::array<row_value, day_payroll_columns.size()> cells{letter(job), s.entries, s.hours,
                                                                  s.deduction, s.pay_roll};
    doc.row(cells);
  }

  branch_fees fees;
  doc.begin_section("charges", "Branch charges on " + date, day_charge_columns);
  day.charges.each([&](const data::journal_entry& e) {
    const data::charge_record& c = std::get<data::charge_entry>(e.body).charge;
    const std::array<row_value, day_charge_columns.size()> cells{e.time, c.branch, c.amount, c.fee, e.user};
    doc.row(cells);
    fees.add(c);
  });

  // The day's corrections; a credit note pays back what its receipt took,
  // a cancelled salon booking its total, and a reversal takes back the
  // hotel's fee on its charge: each on the day of the correction, as the
  // booking's own day keeps what it took.
  double refunds = 0;
  doc.begin_section("corrections", "Corrections on " + date, day_correction_columns);
  day.corrections.each([&](const data::journal_entry& e) {
    if (const auto* r = std::get_if<data::refund_entry>(&e.body)) refunds += data::to_cent(r->bill.total);
    if (const auto* c = std::get_if<data::cancel_salon_entry>(&e.body)) {
      salon_total -= data::to_cent(data::rules::salon_total(c->party.duration, c->party.price_per_hour));
    }
    if (const auto* r = std::get_if<data::reverse_entry>(&e.body)) fees.add(r->reversal);
    correction_row row = correction_of(e.body);
    const std::array<row_value, day_correction_columns.size()> cells{
        e.time, std::string(kind_of(e.body)), std::move(row.what), row.amount, e.user, std::move(row.reason)};
    doc.row(cells);
  });

  // The day's takings: the rooms' bills less the credit notes, the salon
  // bookings less the cancelled ones, and the hotel's fees on each branch's
  // charges.
  doc.begin_section("takings", "Takings on " + date, day_takings_columns);
  double takings = sums.total + refunds + salon_total;
  const auto taking = [&doc](std::string source, double amount) {
    const std::array<row_value, day_takings_columns.size()> cells{std::move(source), amount};
    doc.row(cells);
  };
  taking(std::string(rooms_source), sums.total);
  taking(std::string(refunds_source), refunds);
  taking(std::string(salon_source), salon_total);
  for (const auto& [branch, fee] : fees) {
    taking(branch, fee);
    takings += fee;
  }
  taking(std::string(total_source), takings);
  doc.finish();
  return problems.status;
}

}  // namespace report
