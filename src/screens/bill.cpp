#include "screens/bill.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iomanip>
#include <limits>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/input.h"
#include "console/layout.h"
#include "console/shown_word.h"
#include "data/books/journalled_change.h"
#include "data/records/file_procedures.h"
#include "data/records/files.h"
#include "data/records/number_text.h"
#include "data/records/record_io.h"
#include "data/records/records.h"
#include "data/rules/rules.h"
#include "screens/common.h"
#include "screens/hotel.h"
#include "screens/prompt.h"
#include "screens/steps.h"
#include "screens/table.h"

namespace screens {

namespace {

constexpr int prompt_column = 5;
constexpr console::placed_text count_prompt{prompt_column, 15, "How many rooms you want to pay ? "};
constexpr std::string_view room_prompt = "Please input the room number: ";

// The room-number prompts go one per row from row 16 down and start at row 16
// again after row 24: an Enter typed on the console's last row (25) would
// scroll the main menu up.
constexpr int first_room_row = 16;
constexpr int last_room_row = 24;

constexpr std::array<column, 8> header{{
    {"NO.", 4},
    {"First Name", 12},
    {"Family Name", 12},
    {"City", 10},
    {"Telephone", 15},
    {"Type", 5},
    {"Price", 6},
    {"Days", 6},
}};

constexpr std::string_view rule =
    "|_____________________________________________________________________________|";

// Deliberately column 0, outside the console: the console ignores the table's
// moves, so each line starts where the line break before it left the cursor,
// and the counter starts at the title's row.
constexpr table_head table{
    .title = {33, 3, "Customer Information"},
    .line_column = 0,
    .first_row = 3,
    .top_rule = "______________________________________________________________________________",
    .columns = header,
    .rule = rule,
};

constexpr std::string_view summary_rule = "----------------------";

/// Below the summary: the total as the receipt has it, rounded to the cent.
constexpr std::string_view collect_label = "To collect : ";

/// On the main menu after a bill was paid, around its receipt number and
/// around its total as the receipt has it.
constexpr std::string_view paid_before = "Receipt ";
constexpr std::string_view paid_total = " paid: total ";
constexpr std::string_view paid_print = ". Print it with: hotel receipt ";

/// Around the room number in the note below a room-number prompt when the
/// number is already on this bill.
constexpr std::string_view already_before = "Room ";
constexpr std::string_view already_after = " is already on this bill";

/// Below a room-number prompt when the room's charge would leave an amount
/// of the bill that is not a number.
constexpr std::string_view too_large_bill = "With this room the bill would be too large to be computed.";

/// Around the room number when the removal finds the charged record gone or
/// changed: the money was taken for a stay that another terminal settled or
/// altered during the key wait, and the clerk has to put that right by hand.
/// Below the total shown when no room is left to pay; above the total
/// computed again of the rooms still to pay when some are.
constexpr std::string_view changed_before = "The total above included room ";
constexpr std::string_view left_out_before = "The total below leaves out room ";
constexpr std::string_view changed_after = ", which another terminal has paid or changed.";

constexpr int room_row(std::int32_t index) {
  return first_room_row + index % (last_room_row - first_room_row + 1);
}

void write_record_row(std::ostream& out, const data::guest_record& g) {
  // Deliberately misaligned with the header: the word widths shrink by the word's length.
  out << '|' << std::setw(4) << g.room << '|';
  write_shrunk(out, 13, g.first_name);
  out << '|';
  write_shrunk(out, 13, g.family_name);
  out << '|';
  write_shrunk(out, 11, g.city);
  out << '|';
  write_shrunk(out, 16, g.telephone);
  out << '|' << std::setw(5) << console::shown_word(std::string_view(&g.room_type, 1)) << '|' << std::setw(6)
      << data::format_shown_money(g.charge_per_day) << '|' << std::setw(6) << g.days << '|';
}

/// What a lookup pass over information.txt found.
struct lookup {
  std::optional<data::guest_record> guest;  ///< the first record of the room
  /// How the pass ended: cannot_open when the file is there but could not be opened.
  data::outcome ended = data::outcome::done;
  /// The first damaged line the pass skipped before it found the room.
  std::optional<data::damaged_line> damage;
};

lookup look_up(console::console& con, std::int32_t room) {
  lookup result;
  auto guests = snapshot_step(con, data::information_file);
  const auto pass = data::read_pass<data::guest_record>(guests, [&](const data::guest_record& g) {
    if (g.room == room) result.guest = g;
    return !result.guest;
  });
  result.ended = pass.ended;
  result.damage = pass.damage;
  return result;
}

/// What the room's record adds to the sub total: days x charge per day, 0 for
/// a room without one.
double charge_of(const lookup& found) {
  return found.guest ? data::rules::stay_charge(found.guest->charge_per_day, found.guest->days) : 0;
}

/// A room typed at a room-number prompt and what its lookup found then. The
/// table shows, and the bill charges, the very record that the prompt's check
/// of the amounts saw.
struct paid_room {
  std::int32_t room;
  lookup found;
};

/// The customer table's outcome: the sub total of the records shown, and the
/// records charged, one per room, which the removal takes away.
struct customers {
  double sub_total = 0;
  std::vector<data::guest_record> charged;
};

/// Shows the paid rooms' records in the customer table. A room whose lookup
/// could not open the file gets "Error opening the file" before its empty-room
/// line; like a room without a record, it was not charged and is left out of
/// the removal. A room whose lookup skipped a damaged line gets the line that
/// names it before its row.
customers show_customers(console::console& con, const std::vector<paid_room>& rooms) {
  std::ostream& out = con.out();
  table_rows rows = draw_table_head(con, table);
  customers shown;
  for (const auto& [room, found] : rooms) {
    if (found.ended == data::outcome::cannot_open) out << '\n' << open_error;
    if (found.damage) out << '\n' << damage_note(*found.damage);
    if (found.guest) {
      // ask_rooms lets no room onto the bill twice.
      shown.charged.push_back(*found.guest);
      out << '\n';
      write_record_row(rows.next(), *found.guest);
      out << '\n';
      rows.next() << rule;
      shown.sub_total += charge_of(found);
    } else {
      out << "\nThe room " << room << " is empty.";
    }
  }
  return shown;
}

void show_summary(std::ostream& out, double sub_total) {
  const data::rules::bill_amounts a = data::rules::bill_of(sub_total);
  out << "\n\n\n"
      << summary_rule << '\n'
      << "Sub Total : " << data::format_shown_money(a.sub_total) << '\n'
      << "Discount : " << data::format_shown_money(a.discount) << '\n'
      << "Tax : " << data::format_shown_money(a.tax) << '\n'
      << "Service Tax : " << data::format_shown_money(a.service_tax) << '\n'
      << "Total : " << data::format_shown_money(a.total) << '\n'
      << summary_rule << '\n'
      << collect_label << data::cents_text(a.total) << '\n'
      << key_prompt;
}

/// The paid rooms, in the order typed. A number already on this bill is asked
/// again, with a note on the row below, so no room is charged twice; one
/// whose charge would leave an amount of the bill that is not a finite number
/// is asked again as a number that is not one would be. Each room is looked up
/// once, when it is typed.
std::vector<paid_room> ask_rooms(console::console& con) {
  const auto count = ask_number<std::int32_t>(con, placed_prompt(con, count_prompt));
  std::vector<paid_room> rooms;
  std::set<std::int32_t> on_bill;
  double sub_total = 0;
  // No reserve: the count is typed by the clerk, and a slip of the finger must
  // not allocate gigabytes before the first room number is asked.
  for (std::int32_t i = 0; i < count; ++i) {
    lookup found;      // of the number last typed at this prompt
    std::string note;  // why it was refused, shown below the prompt
    const auto takes = [&](std::int32_t room) -> refusal {
      if (on_bill.contains(room)) {
        note = std::string(already_before) + std::to_string(room) + std::string(already_after);
        return note;
      }
      found = look_up(con, room);
      const double charged = sub_total + charge_of(found);
      if (!bill_amounts_finite(charged)) return too_large_bill;
      sub_total = charged;
      return taken;
    };
    const console::placed_text prompt{prompt_column, room_row(i), room_prompt};
    const auto room = ask_number<std::int32_t>(con, placed_prompt(con, prompt, room_row(i + 1)), takes);
    on_bill.insert(room);
    // NOLINTNEXTLINE(performance-inefficient-vector-operation)
    rooms.push_back({room, std::move(found)});
  }
  return rooms;
}

/// How the checkout's removal of the charged rooms ended.
struct removal {
  /// done when the step ran through: the rooms are paid, unless some are
  /// `gone`; damaged, with `damage` set, when information.txt holds a damaged
  /// line: it may be a room's own, and a rewrite could not keep it;
  /// write_failed when the file could not be read, the lock not had, or the
  /// journal line and the new file not put in place; unconfirmed when the
  /// checkout stands but the disk did not confirm it. Nothing was paid but
  /// for done and unconfirmed, and the file is unchanged.
  data::outcome ended = data::outcome::write_failed;
  std::optional<data::damaged_line> damage;
  /// For each charged room, in their order: whether it is no longer stored
  /// as charged. When some is, the total shown is stale and nothing is paid;
  /// the others are still to pay, for a bill computed again.
  std::vector<bool> gone;
  /// The receipt number the checkout took, once it is done.
  std::optional<std::int32_t> receipt = std::nullopt;
};

/// Journals the checkout with its receipt number and has it remove the
/// records that were charged, all under one exclusive lock, so that the rooms
/// go and the receipt is written together or not at all. Between the lookups
/// and this lies the key wait, in which another terminal may have paid a room
/// and even booked it anew: only the first record of a room, and only while
/// it is still the one charged, is paid.
removal remove_charged(console::console& con, std::ifstream& guests, const customers& shown) {
  const std::vector<data::guest_record>& charged = shown.charged;
  removal refused{data::outcome::write_failed, std::nullopt, std::vector<bool>(charged.size(), false)};
  if (charged.empty()) return refused;
  return write_step(con, refused, [&]() -> removal {
    std::map<std::int32_t, std::size_t> charged_at;  // room -> its place on the bill
    for (std::size_t i = 0; i < charged.size(); ++i) charged_at.emplace(charged[i].room, i);
    data::charged_rooms still_charged(charged);
    removal found{data::outcome::done, std::nullopt, std::vector<bool>(charged.size(), true)};
    const auto pass =
        data::read_pass<data::guest_record>(guests, data::information_file, [&](const data::guest_record& g) {
          if (still_charged(g)) found.gone[charged_at.at(g.room)] = false;
        });
    if (pass.damage) return {data::outcome::damaged, pass.damage, refused.gone};
    // What could not be read may hold any room: it is said as a failed write.
    if (!data::records_known(pass.ended)) return refused;
    // A bill whose rooms all went takes no number; one of which some went is
    // computed again first.
    if (std::find(found.gone.begin(), found.gone.end(), true) != found.gone.end()) return found;
    const auto receipt = data::next_receipt();
    if (!receipt) return refused;
    const data::checkout_entry checkout{*receipt, charged, data::rules::bill_of(shown.sub_total)};
    const data::outcome paid = data::commit(checkout);
    // A checkout that stands unconfirmed has taken its number all the same.
    if (paid != data::outcome::done && paid != data::outcome::unconfirmed) {
      return {paid, std::nullopt, refused.gone};
    }
    found.ended = paid;
    found.receipt = receipt;
    return found;
  });
}

/// The rooms of `shown` still to pay after a removal that found some gone,
/// for the bill shown again; none after any other.
std::vector<paid_room> still_to_pay(const customers& shown, const removal& removed) {
  std::vector<paid_room> rooms;
  if (removed.ended != data::outcome::done) return rooms;
  if (std::find(removed.gone.begin(), removed.gone.end(), true) == removed.gone.end()) return rooms;
  for (std::size_t i = 0; i < removed.gone.size(); ++i) {
    if (!removed.gone[i]) {
      rooms.push_back({shown.charged[i].room, lookup{shown.charged[i], data::outcome::done, {}}});
    }
  }
  return rooms;
}

}  // namespace

bool bill_amounts_finite(double sub_total) { return data::rules::bill_finite(sub_total); }

void hotel::bill() {
  con.textcolor(console::yellow);
  // The console is not cleared: the prompts stand below the main menu.
  con.out() << '\n';
  customers shown = show_customers(con, ask_rooms(con));
  show_summary(con.out(), shown.sub_total);
  con.getch();
  bool all_removed = true;
  for (;;) {
    const removal removed = remove_charged(con, input1, shown);
    const std::vector<paid_room> rest = still_to_pay(shown, removed);
    std::string notes;  // what the clerk must read of this attempt
    const bool paid = removed.ended == data::outcome::done || removed.ended == data::outcome::unconfirmed;
    if (removed.ended == data::outcome::unconfirmed) {
      notes += '\n' + outcome_message(removed.ended);
      all_removed = false;
    }
    for (std::size_t i = 0; i < removed.gone.size(); ++i) {
      if (paid && !removed.gone[i]) continue;
      if (removed.gone[i]) {
        notes += '\n' + std::string(rest.empty() ? changed_before : left_out_before) +
                 std::to_string(shown.charged[i].room) + std::string(changed_after);
      } else if (removed.ended != data::outcome::damaged || i == 0) {
        // One damaged line is said once; a failure, once for each room.
        notes += '\n' + outcome_message(removed.ended, removed.damage);
      }
      all_removed = false;
    }
    if (rest.empty()) {
      con.out() << notes;
      if (removed.receipt) {
        const data::rules::bill_amounts a = data::rules::bill_of(shown.sub_total);
        menu_notice = std::string(paid_before) + std::to_string(*removed.receipt) + std::string(paid_total) +
                      data::cents_text(a.total) + std::string(paid_print) + std::to_string(*removed.receipt);
      }
      break;
    }
    // The total shown is stale: the bill of the rooms still to pay is shown
    // again, the room that went said below its table (the table's clear would
    // wipe a line written before it), and the next key pays that.
    con.out() << '\n';
    shown = show_customers(con, rest);
    con.out() << notes;
    show_summary(con.out(), shown.sub_total);
    con.getch();
    all_removed = true;
  }
  // The main menu clears the console at once; the clerk must read these lines first.
  if (!all_removed) {
    con.out() << '\n' << continue_prompt;
    con.getch();
  }
}

}  // namespace screens
