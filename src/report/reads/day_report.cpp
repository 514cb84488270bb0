#include "report/reads/day_report.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <ostream>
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

constexpr std::array<section_column, 12> day_reservation_columns{{
    {"time", "Time", kind::word, 25},
    {"kind", "Kind", kind::word, 11},
    {"reservation", "No.", kind::count, 5},
    {"room", "Room", kind::count, 4},
    {"arrival", "Arrival", kind::word, 10},
    {"nights", "Nights", kind::count, 6},
    {"fee", "Fee", kind::amount, 10},
    {"receipt", "receipt", kind::count, 0, true, true},
    {"guest", "guest", kind::word, 0, true, true},
    {"charge_per_day", "per day", kind::amount, 0, true, true},
    {"user", "by", kind::word, 0, true},
    {"reason", "reason", kind::word, 0, true, true},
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
constexpr std::string_view no_show_source = "no-show fees";
constexpr std::string_view total_source = "total";

/// The sums of a day's payroll entries of one job.
struct job_sums {
  std::int64_t entries = 0;
  double hours = 0;
  double deduction = 0;
  double pay_roll = 0;
};

/// The journal read again for a section whose lines were too many to hold:
/// a failed read is told once.
struct journal_again {
  data::snapshot& journal;
  const std::string& date;
  read_problems& problems;
  std::ostream& err;
  bool failed = false;

  /// Hands each entry of the day to `on_entry`, in journal order.
  void each_of_the_day(const std::function<void(const data::journal_entry&)>& on_entry) {
    const data::journal_pass pass = read_entries(
        journal, [this](const data::line_head& head) { return head.date() == date; },
        [&](const data::journal_entry& e) {
          if (date_of(e) == date) on_entry(e);
        });
    if (!data::records_known(pass.ended) && !failed) {
      failed = true;
      problems.journal(err, journal, pass);
    }
  }
};

/// Which entries a section holds.
using section_entry = bool (*)(const data::journal_entry&);

/// The most a section holds of its lines: a day of more lines is read again
/// from the journal when its section is written, so that the report's memory
/// stays that of a day of a few thousand lines however many the day has.
constexpr std::size_t held_limit = std::size_t{1} << 18;

/// Journal entries held for a later section, as their lines in one text:
/// about a third of the room of the entries themselves, which matters for a
/// day of many lines. Each line is read back when its section is written,
/// or, past held_limit, the section's entries are read again from the journal.
class held_entries {
 public:
  explicit held_entries(section_entry of_section, std::size_t limit = held_limit)
      : of_section_(of_section), limit_(limit) {}

  void add(const data::journal_entry& e) {
    if (reread_) return;
    text_ += data::format_entry(e);
    if (text_.size() > limit_) {
      reread_ = true;
      std::string().swap(text_);
    }
  }

  /// Hands each held entry to `on_entry`, in the order they were added.
  template <typename F>
  void each(journal_again& again, F&& on_entry) const {
    if (reread_) {
      again.each_of_the_day([&](const data::journal_entry& e) {
        if (of_section_(e)) on_entry(e);
      });
      return;
    }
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
  section_entry of_section_;
  std::size_t limit_;
  bool reread_ = false;  ///< too many to hold: read again from the journal
  std::string text_;
};

bool is_receipt_line(const data::journal_entry& e) {
  return std::holds_alternative<data::checkout_entry>(e.body) ||
         std::holds_alternative<data::void_entry>(e.body);
}

/// Whether each receipt line comes in number order: its number is no lower
/// than that of the last line that did.
class number_order {
 public:
  bool in_order(std::int32_t number) {
    if (last_ && number < *last_) return false;
    last_ = number;
    return true;
  }

 private:
  std::optional<std::int32_t> last_;
};

/// The day's receipt lines (its checkouts and voids), to be written in
/// number order, one line a number: the first of each number in the journal,
/// as a stable sort and a pass dropping the repeats would leave them. Checkouts
/// take their numbers in turn, so the lines in journal order are in number
/// order but for a few (a void of an earlier day's receipt): those are held
/// apart, however many lines the day has, and merged in.
class held_receipts {
 public:
  void add(const data::journal_entry& e) {
    if (order_.in_order(receipt_number(e.body))) {
      in_order_.add(e);
    } else {
      out_of_order_.add(e);
    }
  }

  template <typename F>
  void each(journal_again& again, F&& on_entry) const {
    std::vector<data::journal_entry> late;
    out_of_order_.each(again, [&late](const data::journal_entry& e) { late.push_back(e); });
    // A line held apart has a lower number than a line in order before it,
    // so none in order of its number follows it: of two lines of one
    // number, the one in order came first.
    std::stable_sort(late.begin(), late.end(),
                     [](const data::journal_entry& a, const data::journal_entry& b) {
                       return receipt_number(a.body) < receipt_number(b.body);
                     });
    auto next_late = late.cbegin();
    std::optional<std::int32_t> last;
    const auto write = [&](const data::journal_entry& e) {
      const std::int32_t number = receipt_number(e.body);
      if (last && *last == number) return;
      last = number;
      on_entry(e);
    };
    number_order order;
    in_order_.each(again, [&](const data::journal_entry& e) {
      if (!order.in_order(receipt_number(e.body))) return;  // held apart, as when it was added
      for (; next_late != late.cend() && receipt_number(next_late->body) < receipt_number(e.body);
           ++next_late) {
        write(*next_late);
      }
      write(e);
    });
    for (; next_late != late.cend(); ++next_late) write(*next_late);
  }

 private:
  number_order order_;
  held_entries in_order_{is_receipt_line};
  held_entries out_of_order_{is_receipt_line, std::numeric_limits<std::size_t>::max()};
};

/// What the day report gathers of one date in its one pass over the journal.
struct day_lines {
  held_entries bookings{
      [](const data::journal_entry& e) { return std::holds_alternative<data::booking_entry>(e.body); }};
  held_entries salon{
      [](const data::journal_entry& e) { return std::holds_alternative<data::salon_entry>(e.body); }};
  held_entries charges{
      [](const data::journal_entry& e) { return std::holds_alternative<data::charge_entry>(e.body); }};
  held_receipts receipts;
  // A line about reservations (a cancel among them) is listed with the day's reservations.
  held_entries corrections{[](const data::journal_entry& e) {
    const data::kind_facts facts = data::facts_of(e.body);
    return facts.correction && !facts.about_reservations;
  }};
  held_entries reservations{
      [](const data::journal_entry& e) { return data::facts_of(e.body).about_reservations; }};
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
    if (is_receipt_line(e)) day.receipts.add(e);
    const data::kind_facts facts = data::facts_of(e.body);
    if (facts.about_reservations) {
      day.reservations.add(e);
    } else if (facts.correction) {
      day.corrections.add(e);
    }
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

/// A day's line about a reservation as its row: what the line holds of it.
std::array<row_value, day_reservation_columns.size()> reservation_cells(const data::journal_entry& e) {
  // The columns' places, in day_reservation_columns' order.
  enum column : std::size_t {
    at_time,
    at_kind,
    at_number,
    at_room,
    at_arrival,
    at_nights,
    at_fee,
    at_receipt,
    at_guest,
    at_per_day,
    at_user,
    at_reason
  };
  std::array<row_value, day_reservation_columns.size()> cells{};
  cells[at_time] = e.time;
  cells[at_kind] = std::string(kind_of(e.body));
  cells[at_user] = e.user;
  if (const auto n = data::reservation_of(e.body)) cells[at_number] = std::int64_t{*n};
  const auto stay = [&cells](std::int32_t r, const std::string& first, const std::string& family,
                             double charge, std::int32_t k) {
    cells[at_room] = std::int64_t{r};
    cells[at_nights] = std::int64_t{k};
    cells[at_guest] = first + ' ' + family;
    cells[at_per_day] = charge;
  };
  if (const auto* r = std::get_if<data::reserve_entry>(&e.body)) {
    const data::reservation_record& v = r->reservation;
    stay(v.room, v.first_name, v.family_name, v.charge_per_day, v.nights);
    cells[at_arrival] = v.arrival;
  } else if (const auto* c = std::get_if<data::check_in_entry>(&e.body)) {
    stay(c->guest.room, c->guest.first_name, c->guest.family_name, c->guest.charge_per_day, c->guest.days);
    cells[at_arrival] = std::string(date_of(e));
  } else if (const auto* x = std::get_if<data::cancel_reservation_entry>(&e.body)) {
    cells[at_reason] = x->reason.text;
  } else if (const auto* n = std::get_if<data::no_show_entry>(&e.body)) {
    cells[at_reason] = n->reason.text;
  } else if (const auto* f = std::get_if<data::no_show_fee_entry>(&e.body)) {
    cells[at_fee] = f->fee;
    cells[at_receipt] = std::int64_t{f->receipt};
    cells[at_reason] = f->reason.text;
  }
  return cells;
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
  journal_again again{journal, date, problems, err};

  document doc(out, how);
  doc.begin_section("bookings", "Rooms booked on " + date, day_booking_columns);
  day.bookings.each(again, [&doc](const data::journal_entry& e) {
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

  checkout_sums sums;
  std::optional<std::int32_t> first;
  std::optional<std::int32_t> last;
  doc.begin_section("checkouts", "Checkouts on " + date, receipt_columns);
  day.receipts.each(again, [&](const data::journal_entry& e) {
    const auto* c = std::get_if<data::checkout_entry>(&e.body);
    const receipt_line r{e, c == nullptr || day.voided.contains(c->receipt), {}};
    if (!first) first = receipt_number(e.body);
    last = receipt_number(e.body);
    doc.row(receipt_cells(r, how));
    if (c == nullptr || r.voided) return;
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
  });
  doc.begin_section("checkout_sums", "Checkouts on " + date + ", void receipts left out",
                    day_checkout_sum_columns);
  const std::array<row_value, day_checkout_sum_columns.size()> sum_cells{
      sums.checkouts,   sums.rooms,    sums.sub_total, sums.discount,     sums.tax,
      sums.service_tax, sums.rounding, sums.total,     count_cell(first), count_cell(last)};
  doc.row(sum_cells);

  double salon_total = 0;
  doc.begin_section("salon", "Salon booked on " + date, day_salon_columns);
  day.salon.each(again, [&](const data::journal_entry& e) {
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
  day.charges.each(again, [&](const data::journal_entry& e) {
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
  day.corrections.each(again, [&](const data::journal_entry& e) {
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

  // The day's reservations, check-ins, cancellations and no-shows; a
  // no-show's fee, not voided, is taken on its day.
  double no_show_fees = 0;
  doc.begin_section("reservations", "Reservations on " + date, day_reservation_columns);
  day.reservations.each(again, [&](const data::journal_entry& e) {
    if (const auto* f = std::get_if<data::no_show_fee_entry>(&e.body);
        f != nullptr && !day.voided.contains(f->receipt)) {
      no_show_fees += data::to_cent(f->fee);
    }
    doc.row(reservation_cells(e));
  });

  // The day's takings: the rooms' bills less the credit notes, the salon
  // bookings less the cancelled ones, the no-shows' fees, and the hotel's
  // fees on each branch's charges.
  doc.begin_section("takings", "Takings on " + date, day_takings_columns);
  double takings = sums.total + refunds + salon_total + no_show_fees;
  const auto taking = [&doc](std::string source, double amount) {
    const std::array<row_value, day_takings_columns.size()> cells{std::move(source), amount};
    doc.row(cells);
  };
  taking(std::string(rooms_source), sums.total);
  taking(std::string(refunds_source), refunds);
  taking(std::string(no_show_source), no_show_fees);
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
