#include "report/journal_reports.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "data/exit_status.h"
#include "data/files.h"
#include "data/journal.h"
#include "data/receipt_header.h"
#include "data/record_io.h"
#include "data/records.h"
#include "data/rules.h"
#include "data/salon_date.h"
#include "data/workstation.h"
#include "report/branch_fees.h"
#include "report/reports.h"
#include "report/snapshot.h"

namespace report {

namespace {

constexpr std::size_t date_length = 10;  // YYYY-MM-DD
constexpr int status_failed = data::exit_status::failed;

/// The local date of a journal line, from its time.
std::string_view date_of(const data::journal_entry& e) {
  return std::string_view(e.time).substr(0, date_length);
}

bool admits(const journal_filter& filter, std::string_view date) {
  return (!filter.from || date >= *filter.from) && (!filter.to || date <= *filter.to);
}

bool admits(const journal_filter& filter, const data::journal_entry& e) { return admits(filter, date_of(e)); }

// --- lines found by their head ---------------------------------------------
// A report reads in full only the lines it may keep: these look at a line's
// head, and are true for every line the report keeps (and perhaps a few it
// then leaves out once read).

/// The kinds whose first field is a receipt number: a checkout takes it, the
/// others name a number taken earlier and change how that receipt reads.
constexpr std::array<std::string_view, 3> receipt_kinds{data::checkout_entry::kind, data::void_entry::kind,
                                                        data::refund_entry::kind};

bool names_a_receipt(const data::line_head& head) {
  return std::find(receipt_kinds.begin(), receipt_kinds.end(), head.kind) != receipt_kinds.end();
}

/// The receipt number of a line of one of receipt_kinds, as its first field reads.
std::optional<std::int32_t> receipt_of(const data::line_head& head) {
  std::int32_t number = 0;
  if (!names_a_receipt(head) || !data::parse_field(head.first_field(), number)) return std::nullopt;
  return number;
}

/// The kinds whose lines may name a room: see about_room.
constexpr std::array<std::string_view, 4> room_kinds{data::booking_entry::kind, data::checkout_entry::kind,
                                                     data::cancel_room_entry::kind, data::refund_entry::kind};

/// True when the line may be about `room` (see about_room): a line of one of
/// room_kinds with a field that reads as the room's number.
bool may_name_room(const data::line_head& head, std::int32_t room) {
  if (std::find(room_kinds.begin(), room_kinds.end(), head.kind) == room_kinds.end()) return false;
  // Any text that reads as the number holds its digits: most lines are
  // passed over by that search alone.
  const std::string digits = std::to_string(room < 0 ? -std::int64_t{room} : std::int64_t{room});
  if (head.fields.find(digits) == std::string_view::npos) return false;
  std::size_t pos = 0;
  for (std::string_view item = data::detail::next_item(head.fields, pos); !item.empty();
       item = data::detail::next_item(head.fields, pos)) {
    std::int32_t number = 0;
    if (data::parse_field(item, number) && number == room) return true;
  }
  return false;
}

/// The room numbers of a checkout, separated by blanks.
std::string room_list(const std::vector<data::guest_record>& rooms) {
  std::string list;
  for (const data::guest_record& g : rooms) {
    if (!list.empty()) list += ' ';
    list += std::to_string(g.room);
  }
  return list;
}

/// The journal in one shared step; false, with the status in `problems`,
/// when the snapshot could not be taken or the journal cannot be opened.
bool journal_of(command_files& files, read_problems& problems, std::ostream& err) {
  if (!take_snapshot(std::nullopt, true, files, err)) {
    problems.status = status_failed;
    return false;
  }
  if (unreadable(*files.journal)) {
    problems.journal(err, *files.journal, {});
    return false;
  }
  return true;
}

// --- the receipts ---------------------------------------------------------

constexpr std::array<column, 14> receipt_columns{{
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

/// A checkout's amounts as the journal keeps them.
data::rules::bill_amounts bill_of(const data::checkout_entry& c) {
  return {c.sub_total, c.discount, c.tax, c.service_tax, c.total};
}

/// A credit note's amounts as the journal keeps them (each negated).
data::rules::bill_amounts bill_of(const data::refund_entry& r) {
  return {r.sub_total, r.discount, r.tax, r.service_tax, r.total};
}

/// A receipt number as the journal took it: a checkout's, a credit note's,
/// or a void one's.
struct receipt_line {
  data::journal_entry entry;
  bool voided = false;
  std::optional<std::int32_t> refunded_by;  ///< the credit note that undoes a checkout
};

/// The receipt number of a checkout, a refund or a void entry.
std::int32_t receipt_number(const data::entry_body& body) {
  if (const auto* c = std::get_if<data::checkout_entry>(&body)) return c->receipt;
  if (const auto* r = std::get_if<data::refund_entry>(&body)) return r->receipt;
  return std::get<data::void_entry>(body).receipt;
}

cell count_cell(const std::optional<std::int32_t>& n) {
  if (n) return std::int64_t{*n};
  return {};
}

/// A receipt's row; the text form shows a void one as "void", the others
/// carry the fact as yes or no.
std::array<cell, receipt_columns.size()> receipt_cells(const receipt_line& r, form how) {
  const data::journal_entry& e = r.entry;
  const cell voided = how == form::text ? cell{std::string(r.voided ? "void" : "")} : cell{r.voided};
  // A checkout and a credit note have the same amounts, a credit note's negated.
  const auto bill_cells = [&](const auto& c, cell credit_note_of, cell refunded_by) {
    return std::array<cell, receipt_columns.size()>{std::int64_t{c.receipt},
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
    return bill_cells(*c, std::int64_t{c->refunded}, {});
  }
  const auto& v = std::get<data::void_entry>(e.body);
  return {std::int64_t{v.receipt}, e.time, e.user, e.terminal, {}, {}, {}, {}, {}, {}, {}, voided, {}, {}};
}

/// Whether a line of receipt_kinds takes its receipt number: a checkout or a credit note.
bool takes_a_number(std::string_view kind) {
  return kind == data::checkout_entry::kind || kind == data::refund_entry::kind;
}

/// Every receipt number the journal took on the filter's dates, in number
/// order: a voided checkout stays a checkout marked void; a number voided
/// without a checkout is a line of its own. This form holds them all; the
/// receipts report uses it only for a journal whose checkouts are out of
/// number order (see for_each_receipt).
std::vector<receipt_line> receipt_lines(data::snapshot& journal, const journal_filter& filter,
                                        data::journal_pass& pass) {
  std::map<std::int32_t, receipt_line> by_number;
  std::set<std::int32_t> voided;
  std::map<std::int32_t, std::int32_t> refunded;
  pass = read_entries(journal, names_a_receipt, [&](const data::journal_entry& e) {
    if (const auto* v = std::get_if<data::void_entry>(&e.body)) {
      voided.insert(v->receipt);
      if (admits(filter, e)) by_number.try_emplace(v->receipt, receipt_line{e, true, {}});
      return;
    }
    if (const auto* r = std::get_if<data::refund_entry>(&e.body)) {
      refunded.try_emplace(r->refunded, r->receipt);
    }
    if (admits(filter, e)) by_number.insert_or_assign(receipt_number(e.body), receipt_line{e, false, {}});
  });
  std::vector<receipt_line> lines;
  lines.reserve(by_number.size());
  for (auto& [number, line] : by_number) {
    line.voided = voided.contains(number);
    if (const auto found = refunded.find(number);
        found != refunded.end() && std::holds_alternative<data::checkout_entry>(line.entry.body)) {
      line.refunded_by = found->second;
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

/// What a first pass learns of the receipt numbers: which are void, the
/// lines of numbers voided on the filter's dates, and whether the checkouts
/// on those dates come in rising number order, as this program writes them.
struct receipt_index {
  std::set<std::int32_t> voided;                          // over the whole journal
  std::map<std::int32_t, std::int32_t> refunded;          // receipt -> credit note, over the whole journal
  std::map<std::int32_t, data::journal_entry> void_rows;  // the first on the dates, of each number
  bool in_order = true;
};

/// The same receipts as receipt_lines, handed to on_receipt(const
/// receipt_line&) one by one in number order, in two passes: the first
/// reads only the void lines, the second only the checkouts on the dates.
/// Holds only the void numbers, not the receipts.
template <typename F>
data::journal_pass for_each_receipt(data::snapshot& journal, const journal_filter& filter, F&& on_receipt) {
  receipt_index index;
  std::optional<std::int32_t> last_checkout;
  const auto first_pass = [&](const data::line_head& head) {
    if (head.kind == data::void_entry::kind || head.kind == data::refund_entry::kind) return true;
    if (head.kind != data::checkout_entry::kind || !admits(filter, head.date())) return false;
    // A line that does not read is no checkout; one that does reads this number.
    if (const auto number = receipt_of(head)) {
      if (last_checkout && *number <= *last_checkout) index.in_order = false;
      last_checkout = number;
    }
    return false;
  };
  data::journal_pass pass = read_entries(journal, first_pass, [&](const data::journal_entry& e) {
    if (const auto* r = std::get_if<data::refund_entry>(&e.body)) {
      index.refunded.try_emplace(r->refunded, r->receipt);
      // A credit note takes its number in journal order, among the checkouts.
      if (admits(filter, e)) {
        if (last_checkout && r->receipt <= *last_checkout) index.in_order = false;
        last_checkout = r->receipt;
      }
      return;
    }
    const std::int32_t number = std::get<data::void_entry>(e.body).receipt;
    index.voided.insert(number);
    if (admits(filter, e)) index.void_rows.try_emplace(number, e);
  });
  if (pass.ended == data::outcome::unreadable) return pass;
  if (!index.in_order) {
    for (const receipt_line& r : receipt_lines(journal, filter, pass)) on_receipt(r);
    return pass;
  }
  // The void numbers that had no checkout on the dates come between the checkouts.
  const auto void_rows_before = [&](std::optional<std::int32_t> number) {
    auto row = index.void_rows.begin();
    for (; row != index.void_rows.end() && (!number || row->first < *number); ++row) {
      on_receipt(receipt_line{std::move(row->second), true, {}});
    }
    index.void_rows.erase(index.void_rows.begin(), row);
  };
  const auto second_pass = [&](const data::line_head& head) {
    return takes_a_number(head.kind) && admits(filter, head.date());
  };
  pass = read_entries(journal, second_pass, [&](const data::journal_entry& e) {
    const std::int32_t number = receipt_number(e.body);
    void_rows_before(number);
    index.void_rows.erase(number);
    std::optional<std::int32_t> refunded_by;
    if (const auto found = index.refunded.find(number);
        found != index.refunded.end() && std::holds_alternative<data::checkout_entry>(e.body)) {
      refunded_by = found->second;
    }
    on_receipt(receipt_line{e, index.voided.contains(number), refunded_by});
  });
  void_rows_before(std::nullopt);
  return pass;
}

// --- the journal ------------------------------------------------------------

constexpr std::array<column, 8> journal_columns{{
    {"time", "Time", kind::word, 25},
    {"user", "User", kind::word, 8},
    {"terminal", "Term.", kind::word, 7},
    {"kind", "Kind", kind::word, 8},
    {"receipt", "No.", kind::count, 4},
    {"rooms", "Rooms", kind::word, 9},
    {"amount", "Amount", kind::amount, 10},
    {"details", "details", kind::word, 0, true},
}};

/// What a journal table shows of an entry's body: its receipt, rooms, one
/// amount (what the change comes to) and the rest in words.
struct entry_summary {
  cell receipt;
  std::string rooms;
  cell amount;
  std::string details;
};

/// A correction's reason as the journal table shows it after its details.
std::string because(const data::reason_text& reason) { return ": " + reason.text; }

/// An opening line shows its file and its record as the file holds it.
template <data::record R, const std::string_view& File>
entry_summary opening_summary(const data::opening_entry<R, File>& o) {
  std::string line = data::format_record(o.record);
  if (!line.empty() && line.back() == '\n') line.pop_back();
  return {{}, {}, {}, std::string(File) + ": " + line};
}

entry_summary summary_of(const data::entry_body& body) {
  struct visitor {
    entry_summary operator()(const data::booking_entry& b) const {
      const data::guest_record& g = b.guest;
      return {{},
              std::to_string(g.room),
              data::rules::stay_charge(g.charge_per_day, g.days),
              g.first_name + ' ' + g.family_name + ' ' + g.city + ' ' + g.telephone + ' ' +
                  letter(g.room_type) + ' ' + money_text(g.charge_per_day) + " x " + std::to_string(g.days)};
    }
    entry_summary operator()(const data::salon_entry& s) const {
      const data::party_record& p = s.party;
      return {{},
              {},
              data::rules::salon_total(p.duration, p.price_per_hour),
              p.date + ' ' + quantity_text(p.duration) + " h x " + money_text(p.price_per_hour)};
    }
    entry_summary operator()(const data::checkout_entry& c) const {
      return {std::int64_t{c.receipt}, room_list(c.rooms), c.total,
              "sub total " + money_text(c.sub_total) + " discount " + money_text(c.discount) + " tax " +
                  money_text(c.tax) + " service tax " + money_text(c.service_tax)};
    }
    entry_summary operator()(const data::payroll_entry& p) const {
      return {{},
              {},
              p.entry.pay_roll,
              letter(p.entry.job) + ' ' + quantity_text(p.entry.hours) + " h deduction " +
                  money_text(p.entry.deduction)};
    }
    entry_summary operator()(const data::charge_entry& c) const {
      return {{}, {}, c.charge.amount, c.charge.branch + " fee " + money_text(c.charge.fee)};
    }
    entry_summary operator()(const data::void_entry& v) const {
      return {std::int64_t{v.receipt}, {}, {}, {}};
    }
    entry_summary operator()(const data::cancel_room_entry& c) const {
      const data::guest_record& g = c.guest;
      return {
          {}, std::to_string(g.room), {}, "room " + g.first_name + ' ' + g.family_name + because(c.reason)};
    }
    entry_summary operator()(const data::cancel_salon_entry& c) const {
      return {{}, {}, {}, "salon " + c.party.date + because(c.reason)};
    }
    entry_summary operator()(const data::refund_entry& r) const {
      return {std::int64_t{r.receipt}, room_list(r.rooms), r.total,
              "credit note of receipt " + std::to_string(r.refunded) + because(r.reason)};
    }
    entry_summary operator()(const data::reverse_entry& r) const {
      return {{},
              {},
              r.reversal.amount,
              "charge " + std::to_string(r.charge) + ' ' + r.reversal.branch + " fee " +
                  money_text(r.reversal.fee) + because(r.reason)};
    }
    entry_summary operator()(const data::correct_payroll_entry& c) const {
      return {{},
              {},
              c.entry.pay_roll,
              "payroll " + letter(c.entry.job) + ' ' + quantity_text(c.entry.hours) + " h deduction " +
                  money_text(c.entry.deduction) + because(c.reason)};
    }
    entry_summary operator()(const data::opening_guest& o) const { return opening_summary(o); }
    entry_summary operator()(const data::opening_party& o) const { return opening_summary(o); }
    entry_summary operator()(const data::opening_totals& o) const { return opening_summary(o); }
    entry_summary operator()(const data::opening_charge& o) const { return opening_summary(o); }
  };
  return std::visit(visitor{}, body);
}

std::string_view kind_of(const data::entry_body& body) {
  return std::visit([](const auto& e) { return std::decay_t<decltype(e)>::kind; }, body);
}

bool about_room(const data::entry_body& body, std::int32_t room) {
  const auto holds_room = [room](const std::vector<data::guest_record>& rooms) {
    return std::any_of(rooms.begin(), rooms.end(),
                       [room](const data::guest_record& g) { return g.room == room; });
  };
  if (const auto* b = std::get_if<data::booking_entry>(&body)) return b->guest.room == room;
  if (const auto* c = std::get_if<data::cancel_room_entry>(&body)) return c->guest.room == room;
  if (const auto* c = std::get_if<data::checkout_entry>(&body)) return holds_room(c->rooms);
  if (const auto* r = std::get_if<data::refund_entry>(&body)) return holds_room(r->rooms);
  return false;
}

// --- the day ----------------------------------------------------------------

constexpr std::array<column, 9> day_booking_columns{{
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

constexpr std::array<column, 9> day_checkout_sum_columns{{
    {"checkouts", "Checkouts", kind::count, 9},
    {"rooms", "Rooms", kind::count, 5},
    {"sub_total", "Sub total", kind::amount, 10},
    {"discount", "Discount", kind::amount, 9},
    {"tax", "Tax", kind::amount, 9},
    {"service_tax", "Serv. tax", kind::amount, 9},
    {"total", "Total", kind::amount, 10},
    {"first_receipt", "First", kind::count, 5},
    {"last_receipt", "Last", kind::count, 5},
}};

constexpr std::array<column, 7> day_salon_columns{{
    {"time", "Time", kind::word, 25},
    {"date", "Date", kind::word, 12},
    {"evening", "Evening", kind::word, 10},
    {"hours", "Hours", kind::quantity, 8},
    {"price_per_hour", "Per hour", kind::amount, 10},
    {"total", "Total", kind::amount, 10},
    {"booked_by", "by", kind::word, 0, true},
}};

constexpr std::array<column, 5> day_payroll_columns{{
    {"job", "Job", kind::word, 4},
    {"entries", "Entries", kind::count, 7},
    {"hours", "Hours", kind::quantity, 10},
    {"deduction", "Deduction", kind::amount, 12},
    {"pay_roll", "Pay roll", kind::amount, 12},
}};

constexpr std::array<column, 5> day_charge_columns{{
    {"time", "Time", kind::word, 25},
    {"branch", "Branch", kind::word, 8},
    {"amount", "Amount", kind::amount, 12},
    {"fee", "Hotel fee", kind::amount, 12},
    {"user", "by", kind::word, 0, true},
}};

constexpr std::array<column, 2> day_takings_columns{{
    {"source", "Source", kind::word, 16},
    {"amount", "Amount", kind::amount, 12},
}};

constexpr std::array<column, 6> day_correction_columns{{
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

/// The kinds that correct an earlier change.
bool is_correction(const data::entry_body& body) {
  return std::holds_alternative<data::cancel_room_entry>(body) ||
         std::holds_alternative<data::cancel_salon_entry>(body) ||
         std::holds_alternative<data::refund_entry>(body) ||
         std::holds_alternative<data::reverse_entry>(body) ||
         std::holds_alternative<data::correct_payroll_entry>(body);
}

/// A correction's row of the day report: what it corrects, its amount and its reason.
struct correction_row {
  std::string what;
  cell amount;
  std::string reason;
};

correction_row correction_of(const data::entry_body& body) {
  if (const auto* c = std::get_if<data::cancel_room_entry>(&body)) {
    return {"room " + std::to_string(c->guest.room), {}, c->reason.text};
  }
  if (const auto* c = std::get_if<data::cancel_salon_entry>(&body)) {
    return {"salon " + c->party.date, {}, c->reason.text};
  }
  if (const auto* r = std::get_if<data::refund_entry>(&body)) {
    return {"receipt " + std::to_string(r->refunded) + " by " + std::to_string(r->receipt), r->total,
            r->reason.text};
  }
  if (const auto* r = std::get_if<data::reverse_entry>(&body)) {
    return {"charge " + std::to_string(r->charge) + ' ' + r->reversal.branch, r->reversal.amount,
            r->reason.text};
  }
  const auto& c = std::get<data::correct_payroll_entry>(body);
  return {"job " + letter(c.entry.job) + ' ' + quantity_text(c.entry.hours) + " h", c.entry.pay_roll,
          c.reason.text};
}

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
    if (is_correction(e.body)) day.corrections.add(e);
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
  double sub_total = 0, discount = 0, tax = 0, service_tax = 0, total = 0;
};

// --- a receipt -------------------------------------------------------------

constexpr std::array<column, 7> receipt_room_columns{{
    {"room", "Room", kind::count, 4},
    {"first_name", "First Name", kind::word, 12},
    {"family_name", "Family Name", kind::word, 12},
    {"type", "Type", kind::word, 4},
    {"charge_per_day", "Price", kind::amount, 10},
    {"days", "Days", kind::count, 5},
    {"stay_total", "Stay", kind::amount, 12},
}};

constexpr std::string_view receipt_title = "Receipt No. ";

/// The amounts as the Bill shows them, each after its label.
struct amount_line {
  std::string_view label;
  double data::checkout_entry::*amount;
};

constexpr std::array<amount_line, 4> amount_lines{{
    {"Sub Total : ", &data::checkout_entry::sub_total},
    {"Discount : ", &data::checkout_entry::discount},
    {"Tax : ", &data::checkout_entry::tax},
    {"Service Tax : ", &data::checkout_entry::service_tax},
}};

/// Between the amounts and the total when the rounded amounts do not add up
/// to the rounded total: the cent or two that makes them.
constexpr std::string_view rounding_label = "Rounding : ";
constexpr std::string_view total_label = "Total : ";

constexpr std::array<column, 6> bill_amount_columns{{
    {"sub_total", "Sub total", kind::amount, 10},
    {"discount", "Discount", kind::amount, 10},
    {"tax", "Tax", kind::amount, 10},
    {"service_tax", "Serv. tax", kind::amount, 10},
    {"total", "Total", kind::amount, 10},
    {"paid", "Paid", kind::word, 4},
}};

void write_bill_rooms(document& doc, std::string_view title, const data::checkout_entry& c) {
  doc.begin_section("rooms", title, receipt_room_columns);
  for (const data::guest_record& g : c.rooms) {
    const std::array<cell, receipt_room_columns.size()> cells{
        std::int64_t{g.room},
        g.first_name,
        g.family_name,
        letter(g.room_type),
        g.charge_per_day,
        std::int64_t{g.days},
        data::rules::stay_charge(g.charge_per_day, g.days)};
    doc.row(cells);
  }
}

void print_receipt_text(const std::vector<std::string>& header, std::string_view title,
                        const data::checkout_entry& c, std::ostream& out) {
  for (const std::string& line : header) out << shown_text(line) << '\n';
  if (!header.empty()) out << '\n';
  document doc(out, form::text);
  write_bill_rooms(doc, title, c);
  doc.note("");
  for (const amount_line& a : amount_lines) doc.note(std::string(a.label) + money_text(c.*(a.amount)));
  if (const double rounding = data::rules::rounding_of(bill_of(c)); rounding != 0) {
    doc.note(std::string(rounding_label) + money_text(rounding));
  }
  doc.note(std::string(total_label) + money_text(c.total));
  doc.finish();
}

/// The title line of a receipt: its number, time, user and terminal.
std::string receipt_heading(const data::journal_entry& e, const data::checkout_entry& c) {
  return std::string(receipt_title) + std::to_string(c.receipt) + "   " + e.time + "   " +
         shown_text(e.user) + ' ' + shown_text(e.terminal);
}

constexpr std::string_view credit_note_title = "Credit note No. ";

/// A credit note as a receipt prints it: its rooms with their prices and
/// stays negated, as its amounts are, under a title that names the receipt
/// it undoes.
int print_credit_note(const data::journal_entry& e, const data::refund_entry& r, std::ostream& out,
                      std::ostream& err) {
  data::checkout_entry shown{r.receipt, r.rooms, r.sub_total, r.discount, r.tax, r.service_tax, r.total};
  for (data::guest_record& g : shown.rooms) g.charge_per_day = -g.charge_per_day;
  const std::string title = std::string(credit_note_title) + std::to_string(r.receipt) + " for receipt " +
                            std::to_string(r.refunded) + "   " + e.time + "   " + shown_text(e.user) + ' ' +
                            shown_text(e.terminal);
  return write_bill(title, shown, true, form::text, out, err);
}

/// Prints a receipt found in the journal: 1 when it is none or void.
int print_found(const std::optional<data::journal_entry>& found, bool voided, std::int32_t number,
                std::ostream& out, std::ostream& err) {
  if (const auto* refund = found ? std::get_if<data::refund_entry>(&found->body) : nullptr) {
    return print_credit_note(*found, *refund, out, err);
  }
  const auto* checkout = found ? std::get_if<data::checkout_entry>(&found->body) : nullptr;
  if (!found || checkout == nullptr || voided) {
    err << "hotel: receipt " << number << (!found ? " is not in " : " is void in ") << data::journal_file
        << '\n';
    return status_failed;
  }
  return write_bill(receipt_heading(*found, *checkout), *checkout, true, form::text, out, err);
}

}  // namespace

bool is_date(std::string_view text) {
  if (text.size() != date_length || text[4] != '-' || text[7] != '-') return false;
  int fields[3] = {0, 0, 0};
  const std::array<std::pair<std::size_t, std::size_t>, 3> spans{{{0, 4}, {5, 2}, {8, 2}}};
  for (std::size_t at = 0; at < spans.size(); ++at) {
    for (std::size_t i = 0; i < spans[at].second; ++i) {
      const char c = text[spans[at].first + i];
      if (c < '0' || c > '9') return false;
      fields[at] = fields[at] * 10 + (c - '0');
    }
  }
  const int year = fields[0];
  const int month = fields[1];
  const int day = fields[2];
  if (month < 1 || month > 12 || day < 1) return false;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  constexpr std::array<int, 12> days_in{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const int last = days_in[static_cast<std::size_t>(month - 1)] + (month == 2 && leap ? 1 : 0);
  return day <= last;
}

std::optional<std::int64_t> day_number(std::string_view date) {
  if (!is_date(date)) return std::nullopt;
  const auto field = [date](std::size_t at, std::size_t length) {
    std::int64_t v = 0;
    for (const char c : date.substr(at, length)) v = v * 10 + (c - '0');
    return v;
  };
  // Days from civil dates, counted in eras of 400 years that start on 1 March.
  const std::int64_t month = field(5, 2);
  const std::int64_t year = field(0, 4) - (month <= 2 ? 1 : 0);
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t year_of_era = year - era * 400;
  const std::int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + field(8, 2) - 1;
  const std::int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

std::string date_of_day(std::int64_t day) {
  const std::int64_t z = day + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t day_of_era = z - era * 146097;
  const std::int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const std::int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const std::int64_t shifted_month = (5 * day_of_year + 2) / 153;
  const std::int64_t day_of_month = day_of_year - (153 * shifted_month + 2) / 5 + 1;
  const std::int64_t month = shifted_month + (shifted_month < 10 ? 3 : -9);
  const std::int64_t year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
  std::string text = std::to_string(year);
  if (text.size() < 4) text.insert(0, 4 - text.size(), '0');
  for (const std::int64_t two_digits : {month, day_of_month}) {
    text += '-';
    text += static_cast<char>('0' + two_digits / 10);
    text += static_cast<char>('0' + two_digits % 10);
  }
  return text;
}

std::string today() { return data::format_time(data::os::now()).substr(0, date_length); }

int receipts_report(const journal_filter& filter, form how, std::ostream& out, std::ostream& err) {
  read_problems problems;
  command_files files;
  if (!journal_of(files, problems, err)) return problems.status;
  data::snapshot& journal = *files.journal;
  document doc(out, how);
  doc.begin_section("receipts", "Receipts", receipt_columns);
  const data::journal_pass pass =
      for_each_receipt(journal, filter, [&](const receipt_line& r) { doc.row(receipt_cells(r, how)); });
  doc.finish();
  problems.journal(err, journal, pass);
  return problems.status;
}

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
    if (!admits(filter, e) || (filter.room && !about_room(e.body, *filter.room))) return;
    entry_summary s = summary_of(e.body);
    const std::array<cell, journal_columns.size()> cells{e.time,     e.user,
                                                         e.terminal, std::string(kind_of(e.body)),
                                                         s.receipt,  std::move(s.rooms),
                                                         s.amount,   std::move(s.details)};
    doc.row(cells);
  });
  doc.finish();
  problems.journal(err, journal, pass);
  return problems.status;
}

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
    const std::array<cell, day_booking_columns.size()> cells{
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
    sums.sub_total += data::to_cent(c->sub_total);
    sums.discount += data::to_cent(c->discount);
    sums.tax += data::to_cent(c->tax);
    sums.service_tax += data::to_cent(c->service_tax);
    sums.total += data::to_cent(c->total);
  }
  const auto receipt_cell = [](const std::optional<std::int32_t>& n) -> cell {
    if (n) return std::int64_t{*n};
    return {};
  };
  doc.begin_section("checkout_sums", "Checkouts on " + date + ", void receipts left out",
                    day_checkout_sum_columns);
  const std::array<cell, day_checkout_sum_columns.size()> sum_cells{
      sums.checkouts,   sums.rooms, sums.sub_total,      sums.discount,     sums.tax,
      sums.service_tax, sums.total, receipt_cell(first), receipt_cell(last)};
  doc.row(sum_cells);

  double salon_total = 0;
  doc.begin_section("salon", "Salon booked on " + date, day_salon_columns);
  day.salon.each([&](const data::journal_entry& e) {
    const data::party_record& p = std::get<data::salon_entry>(e.body).party;
    const double total = data::rules::salon_total(p.duration, p.price_per_hour);
    salon_total += data::to_cent(total);
    const cell evening = evening_cell(p.date, data::day_of_time(e.time).value_or(data::today()));
    const std::array<cell, day_salon_columns.size()> cells{e.time,           p.date, evening, p.duration,
                                                           p.price_per_hour, total,  e.user};
    doc.row(cells);
  });

  doc.begin_section("payroll", "Payroll entries on " + date, day_payroll_columns);
  for (const auto& [job, s] : day.payroll) {
    const std::array<cell, day_payroll_columns.size()> cells{letter(job), s.entries, s.hours, s.deduction,
                                                             s.pay_roll};
    doc.row(cells);
  }

  branch_fees fees;
  doc.begin_section("charges", "Branch charges on " + date, day_charge_columns);
  day.charges.each([&](const data::journal_entry& e) {
    const data::charge_record& c = std::get<data::charge_entry>(e.body).charge;
    const std::array<cell, day_charge_columns.size()> cells{e.time, c.branch, c.amount, c.fee, e.user};
    doc.row(cells);
    fees.add(c);
  });

  // The day's corrections; a credit note pays back what its receipt took,
  // and a reversal takes back the hotel's fee on its charge.
  double refunds = 0;
  doc.begin_section("corrections", "Corrections on " + date, day_correction_columns);
  day.corrections.each([&](const data::journal_entry& e) {
    if (const auto* r = std::get_if<data::refund_entry>(&e.body)) refunds += data::to_cent(r->total);
    if (const auto* r = std::get_if<data::reverse_entry>(&e.body)) fees.add(r->reversal);
    correction_row row = correction_of(e.body);
    const std::array<cell, day_correction_columns.size()> cells{
        e.time, std::string(kind_of(e.body)), std::move(row.what), row.amount, e.user, std::move(row.reason)};
    doc.row(cells);
  });

  // The day's takings: the rooms' bills less the credit notes, the salon
  // bookings, and the hotel's fees on each branch's charges.
  doc.begin_section("takings", "Takings on " + date, day_takings_columns);
  double takings = sums.total + refunds + salon_total;
  const auto taking = [&doc](std::string source, double amount) {
    const std::array<cell, day_takings_columns.size()> cells{std::move(source), amount};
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

int print_receipt(std::int32_t number, std::ostream& out, std::ostream& err) {
  read_problems problems;
  command_files files;
  if (!journal_of(files, problems, err)) return problems.status;
  data::snapshot& journal = *files.journal;
  // The receipt reads as its last checkout line, void when a line of another
  // kind names its number, anywhere later: every line that names it is read,
  // and no other.
  std::optional<data::journal_entry> found;
  bool voided = false;
  const auto names_it = [number](const data::line_head& head) { return receipt_of(head) == number; };
  const data::journal_pass pass = read_entries(journal, names_it, [&](const data::journal_entry& e) {
    if (takes_a_number(kind_of(e.body))) {
      found = e;
    } else {
      voided = voided || std::holds_alternative<data::void_entry>(e.body);
      if (!found) found = e;
    }
  });
  problems.journal(err, journal, pass);
  const int printed = print_found(found, voided, number, out, err);
  return printed != 0 ? printed : problems.status;
}

int print_last_receipt(std::ostream& out, std::ostream& err) {
  read_problems problems;
  command_files files;
  if (!journal_of(files, problems, err)) return problems.status;
  data::snapshot& journal = *files.journal;
  const std::string here = data::journal_name(data::os::terminal_name());
  // In number order: the newest printable one of each kind wins.
  std::optional<data::journal_entry> newest_here;
  std::optional<data::journal_entry> newest_any;
  const journal_filter all;
  const data::journal_pass pass = for_each_receipt(journal, all, [&](const receipt_line& r) {
    if (r.voided || !std::holds_alternative<data::checkout_entry>(r.entry.body)) return;
    if (r.entry.terminal == here) newest_here = r.entry;
    newest_any = r.entry;
  });
  problems.journal(err, journal, pass);
  if (!newest_here) {
    if (!newest_any) {
      err << "hotel: " << data::journal_file << " holds no receipt that can be printed\n";
      return status_failed;
    }
    err << "hotel: this terminal (" << shown_text(here)
        << ") took no receipt; the newest of any terminal is receipt " << receipt_number(newest_any->body)
        << ", taken at " << shown_text(newest_any->terminal) << '\n';
    newest_here = std::move(newest_any);
  }
  const int printed = print_found(newest_here, false, receipt_number(newest_here->body), out, err);
  return printed != 0 ? printed : problems.status;
}

int write_bill(std::string_view title, const data::checkout_entry& bill, bool paid, form how,
               std::ostream& out, std::ostream& err) {
  if (how == form::text) {
    const auto header = data::read_receipt_header(data::receipt_header_file);
    if (!header) {
      err << "hotel: " << data::receipt_header_file << " could not be read\n";
      return status_failed;
    }
    print_receipt_text(*header, title, bill, out);
    return 0;
  }
  document doc(out, how);
  write_bill_rooms(doc, title, bill);
  doc.begin_section("amounts", "Amounts", bill_amount_columns);
  const std::array<cell, bill_amount_columns.size()> cells{bill.sub_total,   bill.discount, bill.tax,
                                                           bill.service_tax, bill.total,    paid};
  doc.row(cells);
  doc.finish();
  return 0;
}

}  // namespace report
