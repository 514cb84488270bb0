/*
 * Reads the words after `hotel`, finds the one command they name, and runs it. The table in
 * commands() drives the whole: add_command turns each row into CLI11 subcommands and options that
 * fill a single command_input, and the row's callback notes the row as chosen. After the parse,
 * read_values turns typed words into numbers and checks dates, and then the row's `run` gets the
 * filled input. When the parse throws, parse_fault finds how far the words got and words the fault
 * from the same row.
 */
#include "report/command_line/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

#include "data/records/exit_status.h"
#include "data/records/room_types.h"
#include "data/rules/calendar.h"
#include "report/changes/export.h"
#include "report/command_line/command_list.h"
#include "report/command_line/correction_commands.h"
#include "report/command_line/usage.h"
#include "report/reads/backup.h"
#include "report/reads/calendar_reports.h"
#include "report/reads/check_command.h"
#include "report/reads/close_reports.h"
#include "report/reads/day_report.h"
#include "report/reads/desk.h"
#include "report/reads/document.h"
#include "report/reads/group_report.h"
#include "report/reads/journal_dates.h"
#include "report/reads/journal_report.h"
#include "report/reads/period_report.h"
#include "report/reads/receipts.h"
#include "report/reads/reports.h"

namespace report {

namespace {

/// False when --from is later than --to: a range of no day at all.
bool in_order(const journal_filter& filter) {
  // The dates are compared as text, which sorts them by day because the year comes first and the
  // parts are zero-padded; read_values has checked their form by now. Either end may be missing,
  // and equal dates are one day.
  return !filter.from || !filter.to || *filter.from <= *filter.to;
}

// Needs both dates set, as they are when in_order is false.
int date_order_error(const journal_filter& filter, std::ostream& err) {
  return usage_error(err, "--from " + *filter.from + " is later than --to " + *filter.to);
}

/// A report that takes nothing but its form.
template <int (*report)(form, std::ostream&, std::ostream&)>
int form_report(const command_input& in, std::ostream& out, std::ostream& err) {
  // The report is a template argument, not a value, so each instance is a plain function of the
  // signature a row's `run` takes; form_report<rooms_report> passes on the chosen form alone.
  return report(in.chosen_form(), out, err);
}

// `in.date` is today's until a DATE is typed, so the report gets a day either way.
int day_command(const command_input& in, std::ostream& out, std::ostream& err) {
  return day_report(in.date, in.chosen_form(), out, err);
}

int departures_command(const command_input& in, std::ostream& out, std::ostream& err) {
  return departures_report(in.date, in.chosen_form(), out, err);
}

int receipts_command(const command_input& in, std::ostream& out, std::ostream& err) {
  if (!in_order(in.filter)) return date_order_error(in.filter, err);
  return receipts_report(in.filter, in.chosen_form(), out, err);
}

int journal_command(const command_input& in, std::ostream& out, std::ostream& err) {
  if (!in_order(in.filter)) return date_order_error(in.filter, err);
  return journal_report(in.filter, in.chosen_form(), out, err);
}

int check_command(const command_input& /*in*/, std::ostream& out, std::ostream& err) {
  return run_check(out, err);
}

std::string check_help(const command& /*c*/) { return check_details(); }

/// `hotel bill ROOM...`: a room given twice is a bad command line, as the
/// Bill screen asks again for a room already on the bill.
int bill_command(const command_input& in, std::ostream& out, std::ostream& err) {
  const std::vector<std::int32_t>& rooms = in.rooms;
  for (auto at = rooms.begin(); at != rooms.end(); ++at) {
    // Looks through the rooms before `at` alone: for 101 102 101 the third finds the first and is
    // refused. Comparing numbers, not words, also catches 101 and 0101.
    if (std::find(rooms.begin(), at, *at) != at) {
      return usage_error(err, "room " + std::to_string(*at) + " is given twice");
    }
  }
  return bill_report(rooms, in.chosen_form(), out, err);
}

int find_command(const command_input& in, std::ostream& out, std::ostream& err) {
  // words[0] is there to read: the row has one word parameter, marked required, and add_parameter
  // gave it the first slot.
  return find_report(in.words[0], in.chosen_form(), out, err);
}

constexpr std::string_view last_receipt_word = "last";

/// `hotel receipt N` or `hotel receipt last`. A word that is no number, and
/// a number that no receipt can have, are a bad command line.
int receipt_command(const command_input& in, std::ostream& out, std::ostream& err) {
  const std::string& word = in.words[0];
  // "last" is tested before read_number, which would call it not digits.
  if (word == last_receipt_word) return print_last_receipt(out, err);
  const auto number = read_number(word);
  if (const auto* n = std::get_if<std::int32_t>(&number)) return print_receipt(*n, out, err);
  // No number was read, so the variant holds a fault and std::get cannot throw. "0" and a number
  // past 32 bits get the line about numbering; "12a" gets the one about form.
  if (std::get<number_fault>(number) == number_fault::out_of_range) {
    return usage_error(err, "there is no receipt " + word + ": receipts are numbered 1, 2, 3 and on");
  }
  return usage_error(err, "receipt takes a receipt number or last, not '" + word + "'");
}

int backup_command(const command_input& in, std::ostream& out, std::ostream& err) {
  return backup(in.words[0], out, err);
}

/// The first night of a calendar report: --from, else today.
std::string first_night(const command_input& in) { return in.filter.from.value_or(in.date); }

int reservations_command(const command_input& in, std::ostream& out, std::ostream& err) {
  if (!in_order(in.filter)) return date_order_error(in.filter, err);
  return reservations_report(in.filter, in.chosen_form(), out, err);
}

int arrivals_command(const command_input& in, std::ostream& out, std::ostream& err) {
  return arrivals_report(in.date, in.chosen_form(), out, err);
}

int availability_command(const command_input& in, std::ostream& out, std::ostream& err) {
  // 0 means --nights was not given: read_number calls a typed 0 out of range, so read_values never
  // stores one.
  return availability_report(first_night(in), in.nights == 0 ? default_nights : in.nights, in.chosen_form(),
                             out, err);
}

int calendar_command(const command_input& in, std::ostream& out, std::ostream& err) {
  return calendar_report(first_night(in), in.nights == 0 ? default_nights : in.nights, in.room_type,
                         in.chosen_form(), out, err);
}

/// `hotel report occupancy`: both dates, in order, at most a year of days.
int occupancy_command(const command_input& in, std::ostream& out, std::ostream& err) {
  if (!in_order(in.filter)) return date_order_error(in.filter, err);
  // Both dates can be dereferenced because the row marks them required.
  const auto from = data::day_number(*in.filter.from);
  const auto to = data::day_number(*in.filter.to);
  // Both ends count, hence the 1: day numbers 1000 to 1365 make 366 days and pass, 1000 to 1366
  // make 367 and are refused.
  if (from && to && *to - *from + 1 > most_nights) {
    return usage_error(err, "report occupancy covers at most " + std::to_string(most_nights) + " days, not " +
                                std::to_string(*to - *from + 1));
  }
  return occupancy_report(*in.filter.from, *in.filter.to, in.chosen_form(), out, err);
}

int export_command(const command_input& in, std::ostream& out, std::ostream& err) {
  return export_books(in.db, in.house, out, err);
}

int group_day_command(const command_input& in, std::ostream& out, std::ostream& err) {
  return group_day_report(in.db, in.date, in.chosen_form(), out, err);
}

int group_period_command(const command_input& in, std::ostream& out, std::ostream& err) {
  if (!in_order(in.filter)) return date_order_error(in.filter, err);
  return group_period_report(in.db, in.filter, in.chosen_form(), out, err);
}

/// `hotel group report occupancy`: both dates, in order; the server counts any range.
int group_occupancy_command(const command_input& in, std::ostream& out, std::ostream& err) {
  if (!in_order(in.filter)) return date_order_error(in.filter, err);
  return group_occupancy_report(in.db, *in.filter.from, *in.filter.to, in.chosen_form(), out, err);
}

int payroll_command(const command_input& in, std::ostream& out, std::ostream& err) {
  if (!in_order(in.filter)) return date_order_error(in.filter, err);
  return payroll_report(in.filter, in.chosen_form(), out, err);
}

int income_command(const command_input& in, std::ostream& out, std::ostream& err) {
  if (!in_order(in.filter)) return date_order_error(in.filter, err);
  return income_report(in.filter, in.chosen_form(), out, err);
}

/// `hotel report close N`: a word that is no close number is a bad command line.
int close_report_command(const command_input& in, std::ostream& out, std::ostream& err) {
  const std::string& word = in.words[0];
  // Reads N as receipt_command does, without a word such as "last"; the refusals speak of closes
  // instead.
  const auto number = read_number(word);
  if (const auto* n = std::get_if<std::int32_t>(&number)) return close_report(*n, in.chosen_form(), out, err);
  if (std::get<number_fault>(number) == number_fault::out_of_range) {
    return usage_error(err, "there is no close " + word + ": closes are numbered 1, 2, 3 and on");
  }
  return usage_error(err, "report close takes a close number, not '" + word + "'");
}

int period_command(const command_input& in, std::ostream& out, std::ostream& err) {
  if (!in_order(in.filter)) return date_order_error(in.filter, err);
  return period_report(in.filter, in.chosen_form(), out, err);
}

using takes = parameter::kind;

// These words serve twice, in the option's own text and in the faults, where they follow "takes"
// or "needs". They must read well after both: "--from takes a date YYYY-MM-DD, not 'x'".
constexpr std::string_view a_date = "a date YYYY-MM-DD";
constexpr std::string_view a_room = "a room number";
constexpr parameter from_parameter{takes::from_date, "--from", a_date};
constexpr parameter to_parameter{takes::to_date, "--to", a_date};
constexpr parameter reason_parameter{takes::reason, "--reason", "the words that say why"};
// 366 is most_nights; the options' test reads this text at the bound and past it.
constexpr parameter nights_parameter{takes::nights, "--nights", "a number of nights from 1 to 366"};
// Stops the build when most_nights changes and the text above does not.
static_assert(most_nights == 366, "--nights says its bound in its words");
constexpr parameter db_parameter{takes::db, "--db", "the group's server, as libpq takes it", true};
// As from_parameter and to_parameter, but the parse fails without them; a row picks the pair it
// needs.
constexpr parameter period_from_parameter{takes::from_date, "--from", a_date, true};
constexpr parameter period_to_parameter{takes::to_date, "--to", a_date, true};

/// Sets up what `p` takes on `command`, to fill `in`.
void add_parameter(CLI::App& command, const parameter& p, command_input& in, std::size_t& next_word) {
  const std::string name(p.name);
  const std::string about(p.about);
  CLI::Option* option = nullptr;
  switch (p.what) {
    // Word parameters take the slots of in.words in the order of the row, and other kinds do not
    // move the count: in "correct payroll", --reason comes first, yet JOB fills words[0] and HOURS
    // words[1]. A run function reads by place, so reordering a row's words changes what it gets. A
    // row with more words than slots throws from at().
    case takes::word:
      option = command.add_option(name, in.words.at(next_word++), about);
      break;
    case takes::date:
      option = command.add_option(name, in.date, about);
      break;
    case takes::rooms:
      // Numbers are bound as text, here and for --room and --nights, so that a bad one is reported
      // by read_values in the program's words and not by CLI11's conversion.
      option = command.add_option(name, in.room_words, about);
      break;
    case takes::from_date:
      option = command.add_option(name, in.filter.from, about);
      break;
    case takes::to_date:
      option = command.add_option(name, in.filter.to, about);
      break;
    case takes::room:
      option = command.add_option(name, in.room_word, about);
      break;
    case takes::reason:
      option = command.add_option(name, in.reason, about);
      break;
    case takes::nights:
      option = command.add_option(name, in.nights_word, about);
      break;
    case takes::room_type:
      option = command.add_option(name, in.type_word, about);
      break;
    case takes::option:
      // The slot is made now, before the parse, under the name with its dashes, such as "--days".
      // CLI11 keeps a reference to it, so it must stay where it is until the parse is over.
      option = command.add_option(name, in.options[name], about);
      break;
    case takes::db:
      option = command.add_option(name, in.db, about);
      break;
    case takes::house:
      option = command.add_option(name, in.house, about);
      break;
  }
  // A missing required parameter ends the parse with a RequiredError, which parse_fault turns into
  // "needs". One not marked lets the parse succeed without it.
  if (p.required) option->required();
}

/// Sets up `c` under its words on `app`, to fill `in`; its callback makes it `chosen`.
void add_command(CLI::App& app, const command& c, command_input& in, const command*& chosen) {
  // Walks the words but the last as groups, then adds the last as the command. For "group report
  // day" the loop finds or makes `group`, then `report` below it, and leaves "day"; "check" has no
  // space, so it goes straight on the top.
  CLI::App* parent = &app;
  std::string_view word = c.words;
  for (auto space = word.find(' '); space != std::string_view::npos; space = word.find(' ')) {
    const std::string group(word.substr(0, space));
    word.remove_prefix(space + 1);
    // With a filter, get_subcommands searches the subcommands added, parsed or not; without one it
    // would give those parsed, none at this point. The search keeps a second "report ..." row from
    // adding the group again.
    const auto made = parent->get_subcommands([&](const CLI::App* s) { return s->get_name() == group; });
    if (!made.empty()) {
      parent = made.front();
    } else {
      // Looked up by the single word, so `report` below `group` gets the same text as `report` on
      // the top. A group with no row in command_groups is still made, with an empty text.
      const auto known = std::find_if(command_groups.begin(), command_groups.end(),
                                      [&](const command_group& g) { return g.word == group; });
      parent = parent->add_subcommand(group, known == command_groups.end() ? "" : std::string(known->about));
      // A group alone is no command: the parse throws, and group_fault lists what could follow.
      parent->require_subcommand(1);
    }
  }
  CLI::App* command = parent->add_subcommand(std::string(word), std::string(c.about));
  // Each command with forms binds its flags to the same two fields. That works because one parse
  // reaches one command, by require_subcommand on the top and on the groups. Rows of plain text
  // get no flags, so --csv after them is an extra word.
  if (c.forms == command_forms::csv_or_json) {
    auto* csv_flag = command->add_flag("--csv", in.csv, "write CSV (RFC 4180)");
    auto* json_flag = command->add_flag("--json", in.json, "write one JSON document");
    csv_flag->excludes(json_flag);
  }
  std::size_t next_word = 0;
  for (const parameter& p : c.parameters) add_parameter(*command, p, in, next_word);
  // The flag exists just where `details` does; handle_command_line calls `details` without a test
  // when in.help is set, and relies on this.
  if (c.details != nullptr) command->add_flag("--help", in.help);
  // Runs within the parse, so it does no work but note the row. `c` is a reference into the static
  // table and outlives this call; `chosen` is the caller's variable.
  command->callback([&chosen, &c] { chosen = &c; });
}

// ---- what is wrong with a command line, in the program's words ---------------

/// Who a parameter's message is about: an option by its name, a word of the
/// command by the command's words.
std::string named(const command& c, const parameter& p) {
  // For a bad --nights the line starts with "--nights"; for a bad DATE of report day it starts
  // with "report day".
  return std::string(p.name.starts_with('-') ? p.name : c.words);
}

std::string wrong_value(const command& c, const parameter& p, const std::string& value) {
  return named(c, p) + " takes " + std::string(p.about) + ", not '" + value + "'";
}

std::optional<std::int32_t> room_number(const std::string& word) {
  const auto number = read_number(word);
  if (const auto* n = std::get_if<std::int32_t>(&number)) return *n;
  return std::nullopt;
}

/// Reads the numbers, and checks the dates, that the parse took as they were
/// typed, by the chosen command's parameters: what is wrong with the first
/// that does not read, empty when all do.
std::string read_values(const command& c, command_input& in) {
  // An option not given has no fault. in.date is a plain string and arrives wrapped in an
  // optional, so it is checked even when no DATE was typed and it still holds today's.
  const auto date_fault = [&c](const parameter& p, const std::optional<std::string>& date) {
    return date && !data::parse_day(*date) ? wrong_value(c, p, *date) : std::string();
  };
  // Goes by the order of the row, not of the words typed, so of two bad values the one listed
  // first in the row is named.
  for (const parameter& p : c.parameters) {
    std::string fault;
    switch (p.what) {
      case takes::date:
        fault = date_fault(p, in.date);
        break;
      case takes::from_date:
        fault = date_fault(p, in.filter.from);
        break;
      case takes::to_date:
        fault = date_fault(p, in.filter.to);
        break;
      case takes::rooms:
        for (const std::string& word : in.room_words) {
          const auto room = room_number(word);
          if (!room) return wrong_value(c, p, word);
          // Rooms keep the order typed, and a room given twice passes here; bill_command refuses
          // it.
          in.rooms.push_back(*room);
        }
        break;
      case takes::room:
        if (in.room_word) {
          // Stored first and tested after: a word that does not read leaves the filter's room
          // empty, and the fault then keeps the command from running.
          in.filter.room = room_number(*in.room_word);
          if (!in.filter.room) fault = wrong_value(c, p, *in.room_word);
        }
        break;
      case takes::nights:
        if (in.nights_word) {
          const auto nights = read_number(*in.nights_word);
          const auto* n = std::get_if<std::int32_t>(&nights);
          // The null test has to come first, as *n is read after it. 0 fails in read_number and
          // 367 fails here, so 1 to 366 remain, as the text of nights_parameter says.
          if (n == nullptr || *n > most_nights) return wrong_value(c, p, *in.nights_word);
          in.nights = *n;
        }
        break;
      case takes::room_type:
        if (in.type_word) {
          const std::string& word = *in.type_word;
          // "s" becomes 'S'. A word of any other length becomes '\0', to match no room type.
          // toupper is undefined for most negative values, hence the cast to unsigned char first.
          const char upper =
              word.size() == 1 ? static_cast<char>(std::toupper(static_cast<unsigned char>(word[0]))) : '\0';
          const auto known = std::find_if(data::room_types.begin(), data::room_types.end(),
                                          [upper](const data::room_type& t) { return t.letter == upper; });
          if (known == data::room_types.end()) return wrong_value(c, p, word);
          in.room_type = upper;
        }
        break;
      // Left as typed: these texts are for the commands to judge, as receipt_command does with its
      // N. With the cases listed and no default, a compiler can warn of a kind added without a
      // choice here.
      case takes::word:
      case takes::reason:
      case takes::option:
      case takes::db:
      case takes::house:
        break;
    }
    if (!fault.empty()) return fault;
  }
  return {};
}

/// The deepest command the parse reached: a command, a group, or the top.
const CLI::App& reached(const CLI::App& app) {
  // Without a filter, get_subcommands gives the subcommands parsed, so following the first of them
  // goes down the words as typed: `report`, then `day`. It works after a failed parse as well, as
  // far as that got.
  const CLI::App* at = &app;
  while (!at->get_subcommands().empty()) at = at->get_subcommands().front();
  return *at;
}

/// The words that chose `at`: "report day", "report", empty for the top.
std::string words_of(const CLI::App& at) {
  std::string words;
  // Climbs from the command to the top and puts each name in front: "day", then " day", then
  // "report day". The top has no parent and ends the loop, so "hotel" is not among the words, and
  // the result can be compared with a row's `words`.
  for (const CLI::App* a = &at; a->get_parent() != nullptr; a = a->get_parent()) {
    if (!words.empty()) words.insert(0, 1, ' ');
    words.insert(0, a->get_name());
  }
  return words;
}

// Null for a group or the top, which parse_fault takes as a sign that no command was fully named.
// The pointer goes into the static table, so it holds after the local span is gone.
const command* row_of(std::string_view words) {
  const auto rows = commands();
  const auto found =
      std::find_if(rows.begin(), rows.end(), [words](const command& c) { return c.words == words; });
  return found == rows.end() ? nullptr : &*found;
}

/// A group given without one of its commands, or with a word that is none.
std::string group_fault(const std::string& group, const std::vector<std::string>& extras) {
  std::vector<std::string_view> own;
  for (const command& c : commands()) {
    // The space in the prefix keeps the match to whole words. For "cancel" the rest is "room",
    // "salon" and "reservation", in the table's order; for "group" it is of two words, such as
    // "report day".
    if (c.words.starts_with(group + ' ')) own.push_back(c.words.substr(group.size() + 1));
  }
  std::string list;
  for (std::size_t i = 0; i < own.size(); ++i) {
    // Puts " or " before the last and a comma before the others: "room, salon or reservation".
    if (i > 0) list += i + 1 == own.size() ? " or " : ", ";
    list += own[i];
  }
  // Options among the extras are passed over, so a stray --csv is not called a command; when no
  // word is left, the line says that the group needs one.
  const auto word =
      std::find_if(extras.begin(), extras.end(), [](const std::string& e) { return !e.starts_with('-'); });
  if (word != extras.end()) return group + " has no command '" + *word + "': it takes " + list;
  return group + " needs one of its commands: " + list;
}

std::string help_fault(const command& c) {
  return std::string(c.words) + " has no help of its own: hotel --help says what it takes";
}

bool takes_a_reason(const command& c) {
  return std::any_of(c.parameters.begin(), c.parameters.end(),
                     [](const parameter& p) { return p.what == takes::reason; });
}

/// A word more than the command takes, the first of them as typed.
std::string extra_fault(const command& c, const std::string& word) {
  // --help starts with a dash too, so it is tested before the options.
  if (word == "--help") return help_fault(c);
  if (word.starts_with('-')) return std::string(c.words) + " has no option " + word;
  std::string fault = std::string(c.words) + " takes no '" + word + "'; usage: hotel " + synopsis(c);
  // In `cancel room 12 --reason guest left`, 12 is the room and --reason takes "guest", so "left"
  // is the word too many; the added words tell how to keep a reason whole.
  if (takes_a_reason(c)) fault += ", a reason of several words in quotes";
  return fault;
}

/// An option given twice, or without its value.
std::string option_fault(const command& c, const CLI::App& at, std::span<const std::string_view> args) {
  for (const parameter& p : c.parameters) {
    if (!p.name.starts_with('-')) continue;
    const CLI::Option* option = at.get_option_no_throw(std::string(p.name));
    if (option != nullptr && option->count() > 1) {
      return std::string(c.words) + " takes " + std::string(p.name) + " once";
    }
  }
  // Searches the words as typed for an option that stands last or before another one. In `report
  // calendar --nights --type S`, --nights is followed by a word with two dashes and is named; a
  // value with one dash, such as -3, does not count as missing.
  for (std::size_t i = 0; i < args.size(); ++i) {
    const auto p = std::find_if(c.parameters.begin(), c.parameters.end(), [&](const parameter& q) {
      return q.name.starts_with('-') && q.name == args[i];
    });
    if (p != c.parameters.end() && (i + 1 == args.size() || args[i + 1].starts_with("--"))) {
      return std::string(p->name) + " needs " + std::string(p->about);
    }
  }
  return {};
}

/// The one place where a fault the parse found becomes the program's line:
/// what the words reached, and what is missing, more or wrong there.
std::string parse_fault(const CLI::ParseError& e, const CLI::App& app,
                        std::span<const std::string_view> args) {
  // The exception's type says what kind of fault it is, `at` where it was met, and the row which
  // words to use. A branch that finds nothing to name leaves `fault` empty, and CLI11's own
  // message is returned.
  const CLI::App& at = reached(app);
  const std::string words = words_of(at);
  const command* c = row_of(words);
  // The top's --help, given after a command that has none of its own, may be
  // left unread when the command's fault is found.
  const bool help = std::find(args.begin(), args.end(), "--help") != args.end();
  std::string fault;
  if (c == nullptr) {
    if (!words.empty() && dynamic_cast<const CLI::RequiredError*>(&e) != nullptr) {
      std::vector<std::string> extras = at.remaining();
      // Words the parse did not know may be kept by the group or by the top, which allows extras;
      // the group's come first, so they are named before the top's.
      for (std::string& extra : app.remaining()) extras.push_back(std::move(extra));
      fault = group_fault(words, extras);
    }
  } else if (dynamic_cast<const CLI::RequiredError*>(&e) != nullptr) {
    // Finds the first parameter of the row that is required and was not seen; "bill" without a
    // room gives "bill needs a room number".
    const auto missing = std::find_if(c->parameters.begin(), c->parameters.end(), [&at](const parameter& p) {
      const CLI::Option* option = at.get_option_no_throw(std::string(p.name));
      return p.required && option != nullptr && option->count() == 0;
    });
    // Tested before `missing`: `hotel bill --help` lacks its room as well, but what the clerk
    // asked about is the help, so the line speaks of that.
    if (help) {
      fault = help_fault(*c);
    } else if (missing != c->parameters.end()) {
      fault = std::string(c->words) + " needs " + std::string(missing->about);
    }
  } else if (dynamic_cast<const CLI::ExtrasError*>(&e) != nullptr) {
    const std::vector<std::string> extras = at.remaining();
    if (!extras.empty()) fault = extra_fault(*c, extras.front());
  } else if (dynamic_cast<const CLI::ArgumentMismatch*>(&e) != nullptr) {
    fault = option_fault(*c, at, args);
  } else if (dynamic_cast<const CLI::ExcludesError*>(&e) != nullptr) {
    // --csv and --json are the one pair made to exclude each other, so the line can name them.
    fault = std::string(c->words) + " writes --csv or --json, not both";
  }
  // A fault of a kind not foreseen here keeps the parse's own words.
  return fault.empty() ? std::string(e.what()) : fault;
}

}  // namespace

// A command without arguments gets no trailing space: "check" stays "check", and bill gives "bill
// ROOM...".
std::string synopsis(const command& c) {
  std::string text(c.words);
  if (!c.arguments.empty()) {
    text += ' ';
    text += c.arguments;
  }
  return text;
}

// The table is static: rows are handed out as a span, and `chosen` and the callbacks keep
// addresses into it. The size is counted by hand; a row added without raising it does not compile,
// and a size too large leaves empty rows that add_command would take as commands. The rows' order
// is that of the commands in a group's fault, and the order of a row's parameters sets the words'
// slots and which bad value is named first. Rows with `details` mark no parameter required.
std::span<const command> commands() {
  // A row's words are those of its groups and the command's own.
  static const std::array<command, 38> table{{
      {.words = "report rooms",
       .arguments = "",
       .about = "every room booked now, and the rooms of each type",
       .part = command_part::reading,
       .forms = command_forms::csv_or_json,
       .parameters = {},
       .run = form_report<rooms_report>},
      {.words = "report salon",
       .arguments = "",
       .about = "every salon booking",
       .part = command_part::reading,
       .forms = command_forms::csv_or_json,
       .parameters = {},
       .run = form_report<salon_report>},
      {.words = "report payroll",
       .arguments = "[--from DATE] [--to DATE]",
       .about = "the payroll totals of each job",
       .part = command_part::reading,
       .forms = command_forms::csv_or_json,
       .parameters = {from_parameter, to_parameter},
       .run = payroll_command},
      {.words = "report income",
       .arguments = "[--from DATE] [--to DATE]",
       .about = "the branches' charges and the hotel's fees",
       .part = command_part::reading,
       .forms = command_forms::csv_or_json,
       .parameters = {from_parameter, to_parameter},
       .run = income_command},
      {.words = "report day",
       .arguments = "[DATE]",
       .about = "the day's end (default today)",
       .part = command_part::reading,
       .forms = command_forms::csv_or_json,
       .parameters = {{takes::date, "DATE", a_date}},
       .run = day_command},
      {.words = "report departures",
       .arguments = "[DATE]",
       .about = "rooms due out on DATE (default today) or before",
       .part = command_part::reading,
       .forms = command_forms::csv_or_json,
       .parameters = {{takes::date, "DATE", a_date}},
       .run = departures_command},
      {.words = "report receipts",
       .arguments = "[--from DATE] [--to DATE]",
       .about = "every receipt",
       .part = command_part::reading,
       .forms = command_forms::csv_or_json,
       .parameters = {from_parameter, to_parameter},
       .run = receipts_command},
      {.words = "report journal",
       .arguments = "[--from DATE] [--to DATE] [--room N]",
       .about = "the journal as a table",
       .part = command_part::reading,
       .forms = command_forms::csv_or_json,
       .parameters = {from_parameter, to_parameter, {takes::room, "--room", a_room}},
       .run = journal_command},
      {.words = "check",
       .arguments = "",
       .about = "check the data files' lines and the books",
       .part = command_part::reading,
       .forms = command_forms::text,
       .parameters = {},
       .run = check_command,
       .details = check_help},
      {.words = "bill",
       .arguments = "ROOM...",
       .about = "what the rooms would owe now, not paid",
       .part = command_part::reading,
       .forms = command_forms::csv_or_json,
       .parameters = {{takes::rooms, "ROOM", a_room, true}},
       .run = bill_command},
      {.words = "find",
       .arguments = "TEXT",
       .about = "the booked rooms whose guest matches TEXT",
       .part = command_part::reading,
       .forms = command_forms::csv_or_json,
       .parameters = {{takes::word, "TEXT", "the text to look for", true}},
       .run = find_command},
      {.words = "receipt",
       .arguments = "N | last",
       .about = "receipt N, or the newest taken here, to print",
       .part = command_part::reading,
       .forms = command_forms::text,
       .parameters = {{takes::word, "N", "a receipt number or last", true}},
       .run = receipt_command},
      {.words = "backup",
       .arguments = "DIR",
       .about = "copy every data file into a new folder in DIR",
       .part = command_part::reading,
       .forms = command_forms::text,
       .parameters = {{takes::word, "DIR", "the folder to copy into", true}},
       .run = backup_command},
      {.words = "report reservations",
       .arguments = "[--from DATE] [--to DATE]",
       .about = "the reservations, by arrival",
       .part = command_part::reading,
       .forms = command_forms::csv_or_json,
       .parameters = {from_parameter, to_parameter},
       .run = reservations_command},
      {.words = "report arrivals",
       .arguments = "[DATE]",
       .about = "reservations due on DATE (default today) or past it",
       .part = command_part::reading,
       .forms = command_forms::csv_or_json,
       .parameters = {{takes::date, "DATE", a_date}},
       .run = arrivals_command},
      {.words = "report availability",
       .arguments = "[--from DATE] [--nights K]",
       .about = "the free rooms of each type by night",
       .part = command_part::reading,
       .forms = command_forms::csv_or_json,
       .parameters = {from_parameter, nights_parameter},
       .run = availability_command},
      {.words = "report calendar",
       .arguments = "[--from DATE] [--nights K] [--type T]",
       .about = "each room by night: free, reserved, occupied",
       .part = command_part::reading,
       .forms = command_forms::csv_or_json,
       .parameters = {from_parameter,
                      nights_parameter,
                      {takes::room_type, "--type", "a room type: S, D or T"}},
       .run = calendar_command},
      {.words = "report occupancy",
       .arguments = "--from DATE --to DATE",
       .about = "occupancy, room revenue, ADR and RevPAR by day",
       .part = command_part::reading,
       .forms = command_forms::csv_or_json,
       .parameters = {{takes::from_date, "--from", a_date, true}, {takes::to_date, "--to", a_date, true}},
       .run = occupancy_command},
      {.words = "cancel room",
       .arguments = "N --reason TEXT",
       .about = "remove room N's booking, never paid",
       .part = command_part::correction,
       .forms = command_forms::text,
       .parameters = {reason_parameter, {takes::word, "N", "the room"}},
       .run = cancel_room_command,
       .details = correction_details},
      {.words = "cancel salon",
       .arguments = "DATE --reason TEXT",
       .about = "remove the salon booking of DATE",
       .part = command_part::correction,
       .forms = command_forms::text,
       .parameters = {reason_parameter, {takes::word, "DATE", "the evening, as the salon was booked"}},
       .run = cancel_salon_command,
       .details = correction_details},
      {.words = "refund",
       .arguments = "N --reason TEXT",
       .about = "a credit note that undoes receipt N",
       .part = command_part::correction,
       .forms = command_forms::text,
       .parameters = {reason_parameter, {takes::word, "N", "the receipt"}},
       .run = refund_command,
       .details = correction_details},
      {.words = "reverse charge",
       .arguments = "N --reason TEXT",
       .about = "undo branch charge N (as report income counts)",
       .part = command_part::correction,
       .forms = command_forms::text,
       .parameters = {reason_parameter, {takes::word, "N", "the charge, counted from 1"}},
       .run = reverse_charge_command,
       .details = correction_details},
      {.words = "correct payroll",
       .arguments = "JOB HOURS --reason TEXT",
       .about = "add HOURS to job JOB's totals (negative: take back)",
       .part = command_part::correction,
       .forms = command_forms::text,
       .parameters = {reason_parameter,
                      {takes::word, "JOB", "the job: S, C or M"},
                      {takes::word, "HOURS", "the hours to add, negative to take back"}},
       .run = correct_payroll_command,
       .details = correction_details},
      {.words = "change stay",
       .arguments = "ROOM --days D --reason TEXT",
       .about = "make room ROOM's stay D days from its arrival",
       .part = command_part::correction,
       .forms = command_forms::text,
       .parameters = {reason_parameter,
                      {takes::word, "ROOM", "the room"},
                      {takes::option, "--days", "the days of the stay from its arrival"}},
       .run = change_stay_command,
       .details = correction_details},
      {.words = "change guest",
       .arguments = "ROOM [--first NAME] [--family NAME] [--city CITY] [--phone TEL] --reason TEXT",
       .about = "put right room ROOM's guest's names, city or telephone",
       .part = command_part::correction,
       .forms = command_forms::text,
       .parameters = {reason_parameter,
                      {takes::word, "ROOM", "the room"},
                      {takes::option, "--first", "the first name, one word"},
                      {takes::option, "--family", "the family name, one word"},
                      {takes::option, "--city", "the city, one word"},
                      {takes::option, "--phone", "the telephone, one word"}},
       .run = change_guest_command,
       .details = correction_details},
      {.words = "reserve",
       .arguments = "--room N | --type S|D|T --arrive DATE --nights K --first NAME --family NAME --city CITY "
                    "--phone TEL --charge AMOUNT",
       .about = "reserve a room ahead; prints the reservation number",
       .part = command_part::reservation,
       .forms = command_forms::text,
       .parameters = {{takes::room, "--room", a_room},
                      {takes::option, "--type", "a room type S, D or T"},
                      {takes::option, "--arrive", "the arrival date"},
                      {takes::option, "--nights", "the number of nights"},
                      {takes::option, "--first", "the guest's first name"},
                      {takes::option, "--family", "the guest's family name"},
                      {takes::option, "--city", "the guest's city"},
                      {takes::option, "--phone", "the guest's telephone"},
                      {takes::option, "--charge", "the charge per day"}},
       .run = reserve_command,
       .details = reservation_details},
      {.words = "check-in",
       .arguments = "N",
       .about = "reservation N becomes a booked room",
       .part = command_part::reservation,
       .forms = command_forms::text,
       .parameters = {{takes::word, "N", "the reservation"}},
       .run = check_in_command,
       .details = reservation_details},
      {.words = "cancel reservation",
       .arguments = "N --reason TEXT",
       .about = "remove reservation N",
       .part = command_part::reservation,
       .forms = command_forms::text,
       .parameters = {reason_parameter, {takes::word, "N", "the reservation"}},
       .run = cancel_reservation_command,
       .details = reservation_details},
      {.words = "no-show",
       .arguments = "N --reason TEXT [--fee AMOUNT]",
       .about = "reservation N's guest never came; a fee takes a receipt",
       .part = command_part::reservation,
       .forms = command_forms::text,
       .parameters = {reason_parameter,
                      {takes::word, "N", "the reservation"},
                      {takes::option, "--fee", "the no-show's fee"}},
       .run = no_show_command,
       .details = reservation_details},
      {.words = "reseal",
       .arguments = "--reason TEXT",
       .about = "acknowledge each break of the journal's chain",
       .part = command_part::correction,
       .forms = command_forms::text,
       .parameters = {reason_parameter},
       .run = reseal_command,
       .details = reseal_details},
      {.words = "report close",
       .arguments = "N",
       .about = "close N's report, its Z report, to print again",
       .part = command_part::reading,
       .forms = command_forms::csv_or_json,
       .parameters = {{takes::word, "N", "a close number", true}},
       .run = close_report_command},
      {.words = "report closes",
       .arguments = "",
       .about = "every day close",
       .part = command_part::reading,
       .forms = command_forms::csv_or_json,
       .parameters = {},
       .run = form_report<closes_report>},
      {.words = "report period",
       .arguments = "--from DATE --to DATE",
       .about = "the days' takings, bills, fees, payroll and corrections",
       .part = command_part::reading,
       .forms = command_forms::csv_or_json,
       .parameters = {period_from_parameter, period_to_parameter},
       .run = period_command},
      {.words = "close",
       .arguments = "[--reason TEXT]",
       .about = "close the period since the last close",
       .part = command_part::close,
       .forms = command_forms::text,
       .parameters = {reason_parameter},
       .run = close_command,
       .details = close_details},
      {.words = "export",
       .arguments = "--db CONNINFO --house NAME",
       .about = "send the journal's new lines to the group's server",
       .part = command_part::server,
       .forms = command_forms::text,
       .parameters = {db_parameter, {takes::house, "--house", "the house's name on the server", true}},
       .run = export_command},
      {.words = "group report day",
       .arguments = "[DATE] --db CONNINFO",
       .about = "each house's takings on DATE (default today) and the sum",
       .part = command_part::server,
       .forms = command_forms::csv_or_json,
       .parameters = {{takes::date, "DATE", a_date}, db_parameter},
       .run = group_day_command},
      {.words = "group report period",
       .arguments = "--from DATE --to DATE --db CONNINFO",
       .about = "each house's takings over the days, and the sum",
       .part = command_part::server,
       .forms = command_forms::csv_or_json,
       .parameters = {period_from_parameter, period_to_parameter, db_parameter},
       .run = group_period_command},
      {.words = "group report occupancy",
       .arguments = "--from DATE --to DATE --db CONNINFO",
       .about = "each house's occupancy, ADR and RevPAR, and the group's",
       .part = command_part::server,
       .forms = command_forms::csv_or_json,
       .parameters = {period_from_parameter, period_to_parameter, db_parameter},
       .run = group_occupancy_command},
  }};
  return table;
}

// Leading zeros are allowed, so "007" is 7. The range is 1 to 2147483647; 2147483648 fails in
// from_chars and 0 is refused by the last test, both as out_of_range.
std::variant<std::int32_t, number_fault> read_number(std::string_view word) {
  // Has to come first: all_of is true of an empty word.
  if (word.empty()) return number_fault::missing;
  // from_chars would accept a minus sign; here "-5" is not_digits, not a negative number.
  if (!std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return number_fault::not_digits;
  }
  std::int32_t number = 0;
  const auto [end, failed] = std::from_chars(word.data(), word.data() + word.size(), number);
  if (failed != std::errc() || end != word.data() + word.size() || number == 0) {
    return number_fault::out_of_range;
  }
  return number;
}

std::optional<int> handle_command_line(std::span<const std::string_view> args, std::string_view version,
                                       std::ostream& out, std::ostream& err) {
  // No words at all is not an error: the caller gets no exit status, which tells it that no
  // command line was handled.
  if (args.empty()) return std::nullopt;

  CLI::App app("hotel", "hotel");
  // CLI11's own help would end the parse with an exception, and subcommands made later would
  // inherit it; with it removed, --help is free to be a plain flag here and on the rows that have
  // details.
  app.set_help_flag();
  bool help = false;
  bool show_version = false;
  app.add_flag("--help", help);
  app.add_flag("--version", show_version);
  app.require_subcommand(0, 1);

  // The options are bound to the fields of `in`, so it is made before them and must outlive the
  // parse. Its date is today's unless a DATE is typed.
  command_input in;
  in.date = data::format_day(data::today());
  const command* chosen = nullptr;
  for (const command& c : commands()) add_command(app, c, in, chosen);

  // Only the top level takes what it does not know, to name it as it stands.
  app.allow_extras();

  // CLI11 takes the words last first.
  std::vector<std::string> words(args.rbegin(), args.rend());
  try {
    app.parse(words);
  } catch (const CLI::ParseError& e) {
    // `args` goes along because option_fault searches the words as typed; `words` is reversed, and
    // the parse changes it.
    return usage_error(err, parse_fault(e, app, args));
  }
  // Stray words are refused before the chosen command is looked at, so a line with one of them
  // runs nothing.
  if (const auto extras = app.remaining(); !extras.empty()) {
    const std::string& first = extras.front();
    const bool option = first.starts_with('-');
    return usage_error(err,
                       std::string(option ? "unknown option" : "unexpected argument") + " '" + first + "'");
  }
  if (chosen != nullptr) {
    // These two flags belong to the top: `hotel --help bill 101` is refused, while the --help of a
    // row with details sets in.help instead.
    if (help || show_version) return usage_error(err, "--help and --version take no command");
    // Comes before read_values, so help is shown even beside a value that does not read. `hotel
    // refund --help` gets past the parse without its N because rows with details require no
    // parameter.
    if (in.help) {
      out << "Usage: hotel " << synopsis(*chosen) << "\n\n" << chosen->details(*chosen);
      out.flush();
      return data::exit_status::done;
    }
    // Has to come before `run`: the rooms, nights and room type that the commands use are not
    // filled until it has read the typed words.
    if (const std::string fault = read_values(*chosen, in); !fault.empty()) return usage_error(err, fault);
    return chosen->run(in, out, err);
  }
  if (help) {
    out << usage();
  } else {
    out << "hotel " << version << '\n';
  }
  out.flush();
  return data::exit_status::done;
}

}  // namespace report
