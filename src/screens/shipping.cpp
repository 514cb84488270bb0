#include <algorithm>
#include <array>
#include <cstddef>
#include <fstream>
#include <iomanip>
#include <optional>
#include <ostream>
#include <string>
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

constexpr std::string_view menu_rule = "****************";

constexpr std::array<console::placed_text, 8> branch_menu_texts{{
    {33, 4, menu_rule},
    {33, 5, "Shipping"},
    {33, 6, " ------------ "},
    {33, 7, "Taxi->T"},
    {33, 8, " Shipping->S "},
    {33, 9, "Quit->Q"},
    {33, 10, menu_rule},
    {33, 11, "Enter Your Choice. "},
}};

constexpr console::placed_text amount_prompt{33, 13, "Enter The money to be Charged."};

/// On the row below the amount before it is asked again.
constexpr std::string_view too_large_fee_line =
    "The hotel's fee on it would be too large to be kept to the cent.";

/// The branch-menu letters.
enum class branch : char { taxi = 'T', shipper = 'S' };
constexpr char quit = 'Q';

struct branch_kind {
  branch letter;
  std::string_view word;  ///< stored in the charge record and shown in the table
};

constexpr std::array<branch_kind, 2> branches{{
    {branch::taxi, "Taxi"},
    {branch::shipper, "Shipper"},
}};

constexpr std::array<column, 3> header{{
    {"Branches(Taxi,Shipping)", 30},
    {"Amount Claimed", 15},
    {"Hotel Fee", 10},
}};

constexpr std::string_view rule = "|_________________________________________________________|";
constexpr std::string_view blank_row = "|                              |               |          |";

constexpr table_head table{
    .title = {33, 2, "Taxi and Shipping"},
    .line_column = 12,
    .first_row = 3,
    .top_rule = "__________________________________________________________",
    .columns = header,
    .rule = rule,
};

// Deliberately not the header's 30: a record row's branch field is this minus
// the branch's length wide, so the record rows' bars line up with nothing.
constexpr int branch_field_base = 31;

constexpr std::array<std::string_view, branches.size()> total_labels{"Total taxi income",
                                                                     "Total ship income"};

constexpr std::string_view wrong_key = "Wrong key pressed, try again";

/// The hotel's fee on an amount charged by the branch.
double fee_of(const branch_kind& kind, double amount) {
  // Every branch of the menu has its factor.
  return data::rules::fee_of(amount, data::rules::fee_factor(kind.word).value_or(0));
}

/// The index in `branches` of a stored branch word, compared exactly (case
/// counts), or branches.size() for a word of neither branch.
std::size_t branch_index(const std::string& word) {
  const auto* found = std::find_if(branches.begin(), branches.end(),
                                   [&word](const branch_kind& b) { return b.word == word; });
  return static_cast<std::size_t>(found - branches.begin());
}

void write_record_row(std::ostream& out, const data::charge_record& c) {
  out << '|';
  write_shrunk(out, branch_field_base, c.branch);
  out << '|' << std::setw(header[1].width) << data::format_shown_money(c.amount) << '|'
      << std::setw(header[2].width) << data::format_shown_money(c.fee) << '|';
}

void write_totals_row(std::ostream& out, std::string_view label, double total) {
  out << '|' << std::setw(header[0].width) << label << '|' << std::setw(header[1].width) << "" << '|'
      << std::setw(header[2].width) << data::format_shown_money(total) << '|';
}

/// The income table of every stored charge, with the sums of each branch's
/// stored hotel fees. Leaves the cursor at column 1 of the row after it.
/// Returns the table's read pass: when shipping.txt is there but could not be
/// opened or read (not records_known), the rows and totals are unknown, not
/// none and 0. A damaged line is skipped and named in the pass's `damage`.
data::pass_result show_table(console::console& con) {
  std::ostream& out = con.out();
  table_rows rows = draw_table_head(con, table);
  out << '\n';
  std::array<double, branches.size()> totals{};
  auto charges = snapshot_step(con, data::shipping_file);
  auto pass = data::read_pass<data::charge_record>(charges, [&](const data::charge_record& c) {
    if (const std::size_t at = branch_index(c.branch); at < totals.size()) totals[at] += c.fee;
    write_record_row(rows.next(), c);
    out << '\n';
    rows.next() << rule << '\n';
  });
  rows.next() << blank_row << '\n';
  for (std::size_t at = 0; at < totals.size(); ++at) {
    write_totals_row(rows.next(), total_labels[at], totals[at]);
    out << '\n';
    rows.next() << rule << '\n';
  }
  return pass;
}

}  // namespace

void hotel::shipping() {
  touch_step(con, output2, data::shipping_file);
  con.clrscr();
  con.textcolor(console::yellow);
  draw_texts(con, branch_menu_texts);
  // Nothing is dropped after the letter: an amount on the same line is taken from there.
  const char letter = console::console::toupper(console::read_letter(con.in()));
  const branch_kind* kind = find_letter(branches, letter);
  // Asked whatever the letter: Q and a wrong letter drop it. For a branch, an
  // amount, or its fee, whose cents could not be kept is asked again.
  const auto amount = ask_number<double>(con, placed_prompt(con, amount_prompt), [kind](double a) {
    if (kind == nullptr) return taken;
    if (!data::rules::amount_kept(a)) return refusal{too_large_amount_line()};
    return data::rules::amount_kept(fee_of(*kind, a)) ? taken : refusal{too_large_fee_line};
  });
  if (letter == quit) return;
  if (kind == nullptr) {
    con.out() << wrong_key;
    con.getch();
    return;
  }
  const data::charge_record charge{std::string(kind->word), amount, fee_of(*kind, amount)};
  const data::outcome stored =
      write_step(con, data::outcome::write_failed, [&] { return data::commit(data::charge_entry{charge}); });
  const data::pass_result shown = show_table(con);
  // Below the table the clerk learns that it could not show the file, or a
  // line of it, and that the charge is not in it.
  if (!data::records_known(shown.ended)) con.out() << open_error << '\n';
  if (shown.damage) con.out() << damage_note(*shown.damage) << '\n';
  if (stored != data::outcome::done) con.out() << outcome_message(stored) << '\n';
  con.out() << key_prompt;
  con.getch();
}

}  // namespace screens
