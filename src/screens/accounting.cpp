#include <array>
#include <fstream>
#include <iomanip>
#include <optional>
#include <ostream>
#include <string_view>

#include "console/input.h"
#include "console/layout.h"
#include "data/books/journalled_change.h"
#include "data/records/file_procedures.h"
#include "data/records/files.h"
#include "data/records/record_io.h"
#include "data/records/records.h"
#include "data/rules/rules.h"
#include "screens/common.h"
#include "screens/hotel.h"
#include "screens/prompt.h"
#include "screens/refusal.h"
#include "screens/steps.h"
#include "screens/table.h"

namespace screens {

namespace {

constexpr std::string_view menu_rule = "********************************";

constexpr std::array<console::placed_text, 9> job_menu_texts{{
    {25, 4, menu_rule},
    {25, 5, "* Accounting *"},
    {25, 6, "* -------------------------- *"},
    {25, 7, "* Secretary->S *"},
    {25, 8, "* Security->C *"},
    // Deliberately Quit on row 9, above Maintenance on row 10, as the clerks know the menu.
    {25, 9, "* Quit->Q *"},
    {25, 10, "* Maintenance & Cleaners->M*"},
    {25, 11, menu_rule},
    {25, 12, "Enter the type of jobs. "},
}};

constexpr console::placed_text hours_prompt{25, 14, "Enter the work hours: "};

/// On the row below the hours before they are asked again.
constexpr std::string_view too_large_pay_line =
    "The pay for these hours would be too large to be kept to the cent.";

/// The job-menu letters; C is Security, since S is Secretary.
enum class job : char { secretary = 'S', security = 'C', maintenance = 'M' };
constexpr char quit = 'Q';

struct job_type {
  job letter;
  std::string_view label;  ///< in the payroll table
};

constexpr std::array<job_type, 3> job_types{{
    {job::secretary, "Secretary"},
    {job::security, "Security"},
    {job::maintenance, "Maintenance"},
}};

constexpr std::array<column, 4> header{{
    {"Employee Type", 15},
    {"Hours Worked", 12},
    {"Deduction", 10},
    {"Pay Roll", 10},
}};

constexpr std::string_view rule = "|__________________________________________________|";

constexpr table_head table{
    .title = {33, 2, "Employee Accounting"},
    .line_column = 15,
    .first_row = 3,
    .top_rule = "___________________________________________________",
    .columns = header,
    .rule = rule,
};

constexpr std::string_view try_again = "Please try again";

/// The payroll figures of `hours` worked at the job's hourly rate.
data::payroll_record entry(job letter, double hours) {
  const auto code = static_cast<char>(letter);
  // Every job of the menu has its rate.
  const data::rules::pay p = data::rules::pay_of(hours, data::rules::hourly_rate(code).value_or(0));
  return {code, hours, p.deduction, p.pay_roll};
}

/// How a payroll entry's step ended.
struct totals_step {
  /// How the pass over accounting.txt ended; lock_failed when it was not made.
  data::outcome read = data::outcome::lock_failed;
  /// done when the new totals were journalled and put in place.
  data::outcome ended = data::outcome::lock_failed;
  /// The first damaged line of accounting.txt, which may hold the job's totals.
  std::optional<data::damaged_line> damage;
};

/// Journals `totals` with the stored figures of its job letter added, which
/// rewrites accounting.txt with the other job types' records unchanged and in
/// their order and the new totals last, the pass and the rewrite under one
/// exclusive lock so that no other terminal's entry is lost. False, with the
/// file unchanged, when the new file could not be put in place
/// (write_failed), when the file could not be read through (its pass's
/// outcome), or when the file holds a damaged line, which is then in
/// `damage`: it may hold this job's totals.
totals_step add_totals(std::ifstream& in, data::payroll_record totals) {
  const data::payroll_record added = totals;
  const auto pass =
      data::read_pass<data::payroll_record>(in, data::accounting_file, [&](const data::payroll_record& r) {
        if (r.job != totals.job) return;
        totals.hours += r.hours;
        totals.deduction += r.deduction;
        totals.pay_roll += r.pay_roll;
      });
  totals_step step{pass.ended, pass.ended, pass.damage};
  if (pass.ended != data::outcome::done && pass.ended != data::outcome::stopped &&
      pass.ended != data::outcome::missing) {
    // The stored totals are unknown: no totals may be journalled.
    return step;
  }
  step.ended = data::commit(data::payroll_entry{added, totals});
  return step;
}

void write_record_row(std::ostream& out, std::string_view label, const data::payroll_record& r) {
  out << '|' << std::setw(header[0].width) << label << '|' << std::setw(header[1].width)
      << data::format_shown_real(r.hours) << '|' << std::setw(header[2].width)
      << data::format_shown_money(r.deduction) << '|' << std::setw(header[3].width)
      << data::format_shown_money(r.pay_roll) << '|';
}

/// The payroll table of every stored record with a job letter of the menu.
/// Leaves the cursor right after its last rule. False when accounting.txt is
/// there but could not be opened or read (the pass returned is not
/// records_known): the table's rows are then unknown, not none. A damaged
/// line is skipped and named in the pass's `damage`.
data::pass_result show_table(console::console& con) {
  std::ostream& out = con.out();
  table_rows rows = draw_table_head(con, table);
  auto records = snapshot_step(con, data::accounting_file);
  auto pass = data::read_pass<data::payroll_record>(records, [&](const data::payroll_record& r) {
    const job_type* type = find_letter(job_types, r.job);
    if (type == nullptr) return;
    // The rules carry no line break, so each record row brings its own.
    out << '\n';
    write_record_row(rows.next(), type->label, r);
    out << '\n';
    rows.next() << rule;
  });
  return pass;
}

}  // namespace

void hotel::accounting() {
  con.clrscr();
  touch_step(con, output2, data::accounting_file);
  con.textcolor(console::yellow);
  draw_texts(con, job_menu_texts);
  const char letter = console::console::toupper(console::read_letter(con.in()));
  if (letter == quit) return;
  const job_type* type = find_letter(job_types, letter);
  if (type == nullptr) {
    con.out() << try_again;
    con.getch();
    return;
  }
  const auto hours = ask_number<double>(con, placed_prompt(con, hours_prompt), [type](double h) {
    const data::payroll_record e = entry(type->letter, h);
    return data::rules::amount_kept(e.deduction) && data::rules::amount_kept(e.pay_roll)
               ? taken
               : refusal{too_large_pay_line};
  });
  const totals_step step =
      write_step(con, totals_step{}, [&] { return add_totals(input2, entry(type->letter, hours)); });
  const bool not_opened = !data::file_opened(step.read);
  const std::optional<data::damaged_line>& refused_at = step.damage;
  const bool unconfirmed = step.ended == data::outcome::unconfirmed;
  const bool stored = step.ended == data::outcome::done || unconfirmed;
  const data::pass_result table_pass = show_table(con);
  const bool shown = data::records_known(table_pass.ended);
  const std::optional<data::damaged_line>& skipped = table_pass.damage;
  // Below the table, which clears the screen, the clerk learns that the entry
  // could not read the file or the table could not show it, or a line of it,
  // and that the entry is not in it. Each is named once.
  if (!shown || not_opened) con.out() << '\n' << open_error;
  if (skipped) con.out() << '\n' << damage_note(*skipped);
  if (refused_at && refused_at != skipped) {
    con.out() << '\n' << damage_note(*refused_at);
  } else if (!stored && !refused_at) {
    con.out() << '\n' << write_error;
  }
  if (unconfirmed) con.out() << '\n' << unconfirmed_write;
  if (!shown || not_opened || !stored || unconfirmed || skipped) con.out() << '\n';
  con.out() << key_prompt;
  con.getch();
  // Normally the line break that ended the hours.
  console::drop_char(con.in());
}

}  // namespace screens
