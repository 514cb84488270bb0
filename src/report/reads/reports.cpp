#include "report/reads/reports.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "data/books/journal.h"
#include "data/books/journal_reading.h"
#include "data/books/salon_lines.h"
#include "data/records/exit_status.h"
#include "data/records/file_procedures.h"
#include "data/records/files.h"
#include "data/records/record_io.h"
#include "data/records/records.h"
#include "data/records/room_types.h"
#include "data/records/snapshot.h"
#include "data/rules/rules.h"
#include "data/rules/salon_date.h"
#include "report/reads/bookings.h"
#include "report/reads/branch_fees.h"
#include "report/reads/command_files.h"
#include "report/reads/period_report.h"

namespace report {

namespace {

constexpr std::array<section_column, 13> room_columns{{
    {"room", "Room", kind::count, 4},
    {"first_name", "First", kind::word, 10},
    {"family_name", "Family", kind::word, 10},
    {"city", "City", kind::word, 10},
    {"telephone", "Telephone", kind::word, 10},
    {"type", "Type", kind::word, 4},
    {"charge_per_day", "Per day", kind::amount, 8},
    {"days", "Days", kind::count, 4},
    {"stay_total", "Stay", kind::amount, 10},
    {"booked_at", "booked", kind::word, 0, true},
    {"booked_by", "by", kind::word, 0, true},
    {"arrived", "arrived", kind::word, 0, true},
    {"due_out", "due out", kind::word, 0, true},
}};

constexpr std::array<section_column, 4> room_type_columns{{
    {"type", "Type", kind::word, 4},
    {"rooms", "Rooms", kind::count, 6},
    {"booked", "Booked", kind::count, 6},
    {"free", "Free", kind::count, 6},
}};

constexpr std::array<section_column, 6> salon_columns{{
    {"date", "Date", kind::word, 12},
    {"evening", "Evening", kind::word, 10},
    {"hours", "Hours", kind::quantity, 8},
    {"price_per_hour", "Per hour", kind::amount, 10},
    {"total", "Total", kind::amount, 12},
    {"booked_at", "Booked at", kind::word, 25},
}};

constexpr std::array<section_column, 4> payroll_columns{{
    {"job", "Job", kind::word, 4},
    {"hours", "Hours", kind::quantity, 12},
    {"deduction", "Deduction", kind::amount, 12},
    {"pay_roll", "Pay roll", kind::amount, 12},
}};

constexpr std::array<section_column, 5> charge_columns{{
    {"branch", "Branch", kind::word, 10},
    {"amount", "Amount", kind::amount, 12},
    {"fee", "Hotel fee", kind::amount, 12},
    {"reverses", "reverses charge", kind::count, 0, true, true},
    {"reversed_by", "reversed by charge", kind::count, 0, true, true},
}};

constexpr std::array<section_column, 2> branch_total_columns{{
    {"branch", "Branch", kind::word, 10},
    {"fees", "Hotel fees", kind::amount, 12},
}};

}  // namespace

int rooms_report(form how, std::ostream& out, std::ostream& err) {
  read_problems problems;
  command_files files;
  if (!snapshot_of(data::information_file, true, files, problems, err)) return problems.status;
  std::vector<data::guest_record> guests;
  const data::pass_result walk = data::read_pass<data::guest_record>(
      *files.file, [&guests](const data::guest_record& g) { guests.push_back(g); });
  problems.passed(err, *files.file, walk);
  std::stable_sort(guests.begin(), guests.end(),
                   [](const data::guest_record& a, const data::guest_record& b) { return a.room < b.room; });
  data::journal_pass pass;
  const auto booking = booking_lines(*files.journal, guests, pass);
  problems.journal(err, *files.journal, pass);

  document doc(out, how);
  doc.begin_section("rooms", "Rooms booked now", room_columns);
  for (std::size_t at = 0; at < guests.size(); ++at) {
    const data::guest_record& g = guests[at];
    const stay_dates dates(booking[at], g.days);
    const std::array<row_value, room_columns.size()> cells{std::int64_t{g.room},
                                                           g.first_name,
                                                           g.family_name,
                                                           g.city,
                                                           g.telephone,
                                                           letter(g.room_type),
                                                           g.charge_per_day,
                                                           std::int64_t{g.days},
                                                           data::rules::stay_charge(g.charge_per_day, g.days),
                                                           dates.booked_at,
                                                           dates.booked_by,
                                                           dates.arrived,
                                                           dates.due_out};
    doc.row(cells);
  }
  doc.begin_section("types", "Rooms by type", room_type_columns);
  for (const data::room_type& type : data::room_types) {
    const auto booked = std::count_if(guests.begin(), guests.end(), [&type](const data::guest_record& g) {
      return g.room_type == type.letter;
    });
    const std::array<row_value, room_type_columns.size()> cells{
        letter(type.letter), std::int64_t{type.rooms()}, std::int64_t{booked},
        std::int64_t{type.rooms() - booked}};
    doc.row(cells);
  }
  doc.finish();
  return problems.status;
}

row_value evening_cell(std::string_view date, data::calendar_date booked_on) {
  const data::salon_evening read = data::read_salon_date(date, booked_on);
  if (read.form != data::date_form::evening) return {};
  return data::format_day(read.evening);
}

/// The journal's salon lines that still stand for a record of party.txt, as
/// data::salon_lines keeps them, found without holding them: a cancel takes
/// away the first line that holds its record while one stands, so the lines
/// a record's cancels take are always the first of that record's lines, and
/// a count of them for each record cancelled says which they are.
class standing_salon_lines {
 public:
  /// A salon line's record as party.txt holds it, and the line's time.
  using line = data::salon_lines::line;

  /// Counts the lines over the journal's snapshot, in two passes of the lines
  /// that are salon bookings or cancels by their head: the records cancelled,
  /// then how many lines of each the cancels take, and how many stand.
  explicit standing_salon_lines(data::snapshot& journal) {
    pass_ = read_entries(journal, salon_or_cancel, [this](const data::journal_entry& e) {
      if (const auto* c = std::get_if<data::cancel_salon_entry>(&e.body)) {
        taken_.try_emplace(data::format_record(c->party));
      }
    });
    if (!data::records_known(pass_.ended)) taken_.clear();
    std::map<std::string, std::size_t, std::less<>> seen;
    std::size_t lines = 0;
    std::size_t taken = 0;
    pass_ = read_entries(journal, salon_or_cancel, [&](const data::journal_entry& e) {
      if (const auto* s = std::get_if<data::salon_entry>(&e.body)) {
        ++lines;
        if (const auto found = taken_.find(data::format_record(s->party)); found != taken_.end()) {
          ++seen[found->first];
        }
      } else if (const auto* c = std::get_if<data::cancel_salon_entry>(&e.body)) {
        const auto found = taken_.find(data::format_record(c->party));
        if (found != taken_.end() && seen[found->first] > found->second) {
          ++found->second;
          ++taken;
        }
      }
    });
    count_ = lines - taken;
  }

  /// How the counting ended.
  [[nodiscard]] const data::journal_pass& pass() const noexcept { return pass_; }
  /// How many lines stand.
  [[nodiscard]] std::size_t count() const noexcept { return count_; }

  /// Hands each standing line to `on_line(const line&)`, in journal order,
  /// in one more pass over the snapshot.
  template <typename F>
  void each(data::snapshot& journal, F&& on_line) {
    std::map<std::string, std::size_t, std::less<>> left = taken_;
    static_cast<void>(read_entries(journal, salon_or_cancel, [&](const data::journal_entry& e) {
      const auto* s = std::get_if<data::salon_entry>(&e.body);
      if (s == nullptr) return;
      line l{data::format_record(s->party), e.time};
      if (const auto found = left.find(l.first); found != left.end() && found->second != 0) {
        --found->second;
        return;
      }
      on_line(std::as_const(l));
    }));
  }

 private:
  static bool salon_or_cancel(const data::line_head& head) {
    return head.kind == data::salon_entry::kind || head.kind == data::cancel_salon_entry::kind;
  }

  data::journal_pass pass_;
  std::size_t count_ = 0;
  /// Each record cancelled, and how many of its lines the cancels take.
  std::map<std::string, std::size_t, std::less<>> taken_;
};

/// The records of party.txt's snapshot one at a time, as a read pass hands
/// them over: a line that does not read whole (blank or damaged) holds none.
class next_party {
 public:
  explicit next_party(data::snapshot& file) : lines_(file) {}
  [[nodiscard]] bool next(data::party_record& p) {
    std::string_view line;
    while (lines_.next(line)) {
      if (data::parse_line(line, p).whole()) return true;
    }
    return false;
  }

 private:
  data::line_reader lines_;
};

int salon_report(form how, std::ostream& out, std::ostream& err) {
  read_problems problems;
  command_files files;
  if (!snapshot_of(data::party_file, true, files, problems, err)) return problems.status;
  // The records are counted by a pass that leaves the snapshot open, to be
  // read again beside the journal.
  std::size_t records = 0;
  auto count = [&records](const data::party_record& /*p*/) { ++records; };
  auto no_more = [](const data::damaged_line& /*d*/) {};
  data::pass_result walk;
  if (files.file->opened()) {
    data::detail::read_records<data::party_record>(*files.file, files.file->name(), count, no_more, walk);
  } else {
    walk.ended = files.file->missing() ? data::outcome::missing : data::outcome::cannot_open;
  }
  problems.passed(err, *files.file, walk);
  // The salon's bookings are added, and taken away only by a cancel, so the
  // journal's salon lines left are the file's last records in the same order;
  // a file begun before the journal has older records without a line. A
  // record whose line does not hold it as stored is not matched. Neither the
  // records nor the lines are held: the file is read again beside the
  // journal's last pass, each record as its line comes.
  standing_salon_lines salon(*files.journal);
  problems.journal(err, *files.journal, salon.pass());
  const data::calendar_date today = data::today();

  document doc(out, how);
  doc.begin_section("salon", "Salon bookings", salon_columns);
  const auto row = [&doc, today](const data::party_record& p, const standing_salon_lines::line* line) {
    row_value booked_at;
    data::calendar_date booked_on = today;  // the evening a record without its line may still hold
    if (line != nullptr && line->first == data::format_record(p)) {
      booked_at = line->second;
      booked_on = data::day_of_time(line->second).value_or(today);
    }
    const std::array<row_value, salon_columns.size()> cells{
        p.date,
        evening_cell(p.date, booked_on),
        p.duration,
        p.price_per_hour,
        data::rules::salon_total(p.duration, p.price_per_hour),
        booked_at};
    doc.row(cells);
  };
  if (files.file->rewind()) {
    next_party parties(*files.file);
    data::party_record p;
    std::size_t at = 0;
    // The records before the first with a line, then each with the line its
    // index among the records gives it (data::salon_line_of).
    while (at < records && !data::salon_line_of(at, records, salon.count()) && parties.next(p)) {
      row(p, nullptr);
      ++at;
    }
    std::size_t line_at = 0;
    salon.each(*files.journal, [&](const standing_salon_lines::line& line) {
      if (at < records && data::salon_line_of(at, records, salon.count()) == line_at && parties.next(p)) {
        row(p, &line);
        ++at;
      }
      ++line_at;
    });
    while (at < records && parties.next(p)) {
      row(p, nullptr);
      ++at;
    }
  }
  doc.finish();
  return problems.status;
}

namespace {

/// True when a report is asked for the days of a period as well.
bool has_period(const journal_filter& period) { return period.from || period.to; }

}  // namespace

int payroll_report(const journal_filter& period, form how, std::ostream& out, std::ostream& err) {
  read_problems problems;
  command_files files;
  if (!snapshot_of(data::accounting_file, has_period(period), files, problems, err)) return problems.status;
  document doc(out, how);
  doc.begin_section("payroll", "Payroll totals by job", payroll_columns);
  const data::pass_result walk =
      data::read_pass<data::payroll_record>(*files.file, [&doc](const data::payroll_record& p) {
        const std::array<row_value, payroll_columns.size()> cells{letter(p.job), p.hours, p.deduction,
                                                                  p.pay_roll};
        doc.row(cells);
      });
  if (has_period(period)) problems.journal(err, *files.journal, payroll_section(doc, *files.journal, period));
  doc.finish();
  problems.passed(err, *files.file, walk);
  return problems.status;
}

namespace {

/// Which charges, numbered from 1 as the report lists them, are reversals
/// and which are reversed, as the journal's reverse lines have it.
struct reversals {
  std::map<std::int64_t, std::int64_t> reverses;     ///< a reversal's number: the charge it reverses
  std::map<std::int64_t, std::int64_t> reversed_by;  ///< a reversed charge's number: its reversal's
};

/// The reversals of shipping.txt. Each charge line and reverse line of the
/// journal appended one record, so a reversal is the record its line
/// appended: counted from the end of the file, past the records the journal
/// never names (those of a file older than the journal). A reversal is
/// marked only where that record is the one its line holds and the charge it
/// names is the one it negates. Reads the file
/// once more only when the journal holds a reversal; `file` is then at its
/// start again.
reversals find_reversals(data::snapshot& journal, data::snapshot& file, read_problems& problems,
                         std::ostream& err) {
  struct reversal_line {
    std::int64_t appended;  ///< how many records the journal had appended with it
    std::int64_t charge;    ///< the charge it reverses
    std::string line;       ///< the record it appended, as stored
    std::string reversed;   ///< the record of the charge it reverses, as stored
  };
  const auto negated = [](double v) { return v == 0 ? 0.0 : -v; };
  std::vector<reversal_line> lines;
  std::int64_t appended = 0;
  const data::journal_pass pass = read_entries(journal, [&](const data::journal_entry& e) {
    if (const auto* r = std::get_if<data::reverse_entry>(&e.body)) {
      const data::charge_record reversed{r->reversal.branch, negated(r->reversal.amount),
                                         negated(r->reversal.fee)};
      lines.push_back(
          {++appended, r->charge, data::format_record(r->reversal), data::format_record(reversed)});
    } else if (std::holds_alternative<data::charge_entry>(e.body) ||
               std::holds_alternative<data::opening_charge>(e.body)) {
      ++appended;
    }
  });
  problems.journal(err, journal, pass);
  reversals found;
  if (lines.empty() || !file.opened()) return found;
  // The numbers of the records that read as some reversal's line, or as the
  // charge it reverses.
  std::map<std::string, std::vector<std::int64_t>> at;
  for (const reversal_line& r : lines) {
    at.try_emplace(r.line);
    at.try_emplace(r.reversed);
  }
  std::int64_t count = 0;
  data::pass_result counted;
  const auto on_record = [&](const data::charge_record& c) {
    ++count;
    if (const auto same = at.find(data::format_record(c)); same != at.end()) same->second.push_back(count);
  };
  const auto on_damage = [](const data::damaged_line&) {};
  data::detail::read_records<data::charge_record>(file, file.name(), on_record, on_damage, counted);
  if (!file.rewind() || counted.ended == data::outcome::unreadable) return found;
  const std::int64_t older = count - appended;
  if (older < 0) return found;
  for (const reversal_line& r : lines) {
    const std::int64_t number = older + r.appended;
    const auto holds = [&at](const std::string& line, std::int64_t n) {
      const std::vector<std::int64_t>& numbers = at[line];
      return std::binary_search(numbers.begin(), numbers.end(), n);
    };
    if (r.charge < 1 || r.charge >= number || !holds(r.line, number) || !holds(r.reversed, r.charge)) {
      continue;
    }
    found.reverses[number] = r.charge;
    found.reversed_by[r.charge] = number;
  }
  return found;
}

/// The number at `key` in `numbers`, or nothing.
row_value number_at(const std::map<std::int64_t, std::int64_t>& numbers, std::int64_t key) {
  const auto found = numbers.find(key);
  return found == numbers.end() ? row_value{} : row_value{found->second};
}

}  // namespace

int income_report(const journal_filter& period, form how, std::ostream& out, std::ostream& err) {
  read_problems problems;
  command_files files;
  if (!snapshot_of(data::shipping_file, true, files, problems, err)) return problems.status;
  const reversals marks = find_reversals(*files.journal, *files.file, problems, err);
  document doc(out, how);
  doc.begin_section("charges", "Branch charges", charge_columns);
  branch_fees fees;
  std::int64_t number = 0;
  const data::pass_result walk =
      data::read_pass<data::charge_record>(*files.file, [&](const data::charge_record& c) {
        ++number;
        const std::array<row_value, charge_columns.size()> cells{c.branch, c.amount, c.fee,
                                                                 number_at(marks.reverses, number),
                                                                 number_at(marks.reversed_by, number)};
        doc.row(cells);
        fees.add(c);
      });
  doc.begin_section("branches", "Hotel fees by branch", branch_total_columns);
  for (const auto& [branch, total] : fees) {
    const std::array<row_value, branch_total_columns.size()> cells{branch, total};
    doc.row(cells);
  }
  if (has_period(period)) problems.journal(err, *files.journal, branch_section(doc, *files.journal, period));
  doc.finish();
  problems.passed(err, *files.file, walk);
  return problems.status;
}

}  // namespace report
