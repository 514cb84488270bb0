/*
 * Reads the words after `hotel` with CLI11 and runs the one command they choose.
 * handle_command_line declares the options and commands bound to its own local variables; during
 * the parse a command's callback merely stores a call in `chosen`, and that call runs after stray
 * words and misplaced top options have been refused. The locals therefore have to live until
 * `chosen` returns. The helpers above it check what is left to check after the parse: the order of
 * two dates, the form of a receipt number, a room named twice.
 */
#include "report/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "data/calendar.h"
#include "data/exit_status.h"
#include "report/backup.h"
#include "report/command_list.h"
#include "report/correction_commands.h"
#include "report/day_report.h"
#include "report/desk.h"
#include "report/document.h"
#include "report/journal_dates.h"
#include "report/journal_report.h"
#include "report/receipts.h"
#include "report/reports.h"
#include "report/usage.h"

namespace report {

namespace {

/// A CLI11 check of a date option: empty when it is a date.
std::string date_check(const std::string& text) {
  // CLI11 takes an empty string as a pass and other text as the error it throws from the parse.
  return data::parse_day(text) ? std::string() : "not a date of the form YYYY-MM-DD: " + text;
}

/// The --from and --to options of a command.
void add_date_range(CLI::App& command, journal_filter& filter) {
  command.add_option("--from", filter.from, "the first date")->check(CLI::Validator(date_check, "DATE"));
  command.add_option("--to", filter.to, "the last date")->check(CLI::Validator(date_check, "DATE"));
}

/// False when --from is later than --to: a range of no day at all.
bool in_order(const journal_filter& filter) {
  // Compares the texts: year first and zero-padded, they sort as the days do, month 09 before
  // month 10. An end left out leaves the range open, and equal dates make a range of one day.
  return !filter.from || !filter.to || *filter.from <= *filter.to;
}

// Call this after in_order has returned false, which needs both dates set; they are dereferenced
// here untested.
int date_order_error(const journal_filter& filter, std::ostream& err) {
  return usage_error(err, "--from " + *filter.from + " is later than --to " + *filter.to);
}

constexpr std::string_view last_receipt_word = "last";

/// `hotel receipt N` or `hotel receipt last`. A word that is no number, and
/// a number that no receipt can have, are a bad command line.
int receipt_command(const std::string& word, std::ostream& out, std::ostream& err) {
  if (word == last_receipt_word) return print_last_receipt(out, err);
  // from_chars alone would read 12 from "12a" and take a minus sign, so the digits are checked
  // first. The test for an empty word is needed too, as all_of is true of no characters.
  const bool digits =
      !word.empty() && std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!digits) return usage_error(err, "receipt takes a receipt number or last, not '" + word + "'");
  std::int32_t number = 0;
  const auto [end, failed] = std::from_chars(word.data(), word.data() + word.size(), number);
  // Digits too large for 32 bits, from 2147483648 on, fail here, and so does 0; "007" is read as
  // 7.
  if (failed != std::errc() || number == 0) {
    return usage_error(err, "there is no receipt " + word + ": receipts are numbered 1, 2, 3 and on");
  }
  return print_receipt(number, out, err);
}

/// `hotel bill ROOM...`: a room given twice is a bad command line, as the
/// Bill screen asks again for a room already on the bill.
int bill_command(const std::vector<std::int32_t>& rooms, form how, std::ostream& out, std::ostream& err) {
  for (auto at = rooms.begin(); at != rooms.end(); ++at) {
    // Searches the rooms before `at` alone: with 101 102 101 the third finds the first, and the
    // search ends short of `at`.
    if (std::find(rooms.begin(), at, *at) != at) {
      return usage_error(err, "room " + std::to_string(*at) + " is given twice");
    }
  }
  return bill_report(rooms, how, out, err);
}

/// The --csv and --json flags of a report, which exclude each other.
struct form_flags {
  bool csv = false;
  bool json = false;

  void add_to(CLI::App& command) {
    auto* csv_flag = command.add_flag("--csv", csv, "write CSV (RFC 4180)");
    auto* json_flag = command.add_flag("--json", json, "write one JSON document");
    // Both flags together fail the parse, so chosen() can test csv first without hiding a json.
    csv_flag->excludes(json_flag);
  }
  [[nodiscard]] form chosen() const {
    if (csv) return form::csv;
    return json ? form::json : form::text;
  }
};

}  // namespace

std::optional<int> handle_command_line(std::span<const std::string_view> args, std::string_view version,
                                       std::ostream& out, std::ostream& err) {
  if (args.empty()) return std::nullopt;

  CLI::App app("hotel", "hotel");
  // Takes away CLI11's own help option, which would throw from the parse; the name --help is then
  // free for the plain flag below.
  app.set_help_flag();
  bool help = false;
  bool show_version = false;
  app.add_flag("--help", help);
  app.add_flag("--version", show_version);
  app.require_subcommand(0, 1);

  // What the parse chose, run after it: the chosen command's call.
  std::function<int()> chosen;

  CLI::App* report = app.add_subcommand("report", "write a report");
  report->require_subcommand(1);
  // Sized once, before the loop: each command's flags are bound to the elements by reference, and
  // growing the vector afterwards would leave them dangling.
  std::vector<form_flags> forms(report_commands.size());
  for (std::size_t at = 0; at < report_commands.size(); ++at) {
    const report_command& c = report_commands[at];
    CLI::App* command = report->add_subcommand(std::string(c.name), std::string(c.about));
    forms[at].add_to(*command);
    command->callback([&chosen, &forms, &out, &err, at] {
      chosen = [&forms, &out, &err, at] { return report_commands[at].run(forms[at].chosen(), out, err); };
    });
  }
  std::array<bool, plain_commands.size()> plain_help{};
  for (std::size_t at = 0; at < plain_commands.size(); ++at) {
    const plain_command& c = plain_commands[at];
    CLI::App* command = app.add_subcommand(std::string(c.name), std::string(c.about));
    command->add_flag("--help", plain_help[at]);
    // `asked` names this row's element of plain_help and is read when `chosen` runs, after the
    // parse has set it; `c` is a row of plain_commands, so it outlives the loop.
    command->callback([&chosen, &out, &err, &c, &asked = plain_help[at]] {
      chosen = [&out, &err, &c, &asked] {
        if (!asked) return c.run(out, err);
        out << "Usage: hotel " << c.name << "\n\n" << c.details();
        out.flush();
        return data::exit_status::done;
      };
    });
  }
  form_flags day_form;
  // Today stands unless a DATE is typed over it.
  std::string day = data::format_day(data::today());
  CLI::App* day_command = report->add_subcommand("day", std::string(day_about.about));
  day_form.add_to(*day_command);
  day_command->add_option("DATE", day)->check(CLI::Validator(date_check, "DATE"));
  day_command->callback([&] { chosen = [&] { return day_report(day, day_form.chosen(), out, err); }; });

  form_flags departures_form;
  std::string departures_day = data::format_day(data::today());
  CLI::App* departures_command = report->add_subcommand("departures", std::string(departures_about.about));
  departures_form.add_to(*departures_command);
  departures_command->add_option("DATE", departures_day)->check(CLI::Validator(date_check, "DATE"));
  departures_command->callback([&] {
    chosen = [&] { return departures_report(departures_day, departures_form.chosen(), out, err); };
  });

  form_flags receipts_form;
  journal_filter receipts_filter;
  CLI::App* receipts_command = report->add_subcommand("receipts", std::string(receipts_about.about));
  receipts_form.add_to(*receipts_command);
  add_date_range(*receipts_command, receipts_filter);
  receipts_command->callback([&] {
    chosen = [&] {
      // Checked here and not by a validator, which sees one option's value at a time.
      if (!in_order(receipts_filter)) return date_order_error(receipts_filter, err);
      return receipts_report(receipts_filter, receipts_form.chosen(), out, err);
    };
  });

  form_flags journal_form;
  // From here on the name means this variable and no longer the type.
  journal_filter journal_filter;
  CLI::App* journal_command = report->add_subcommand("journal", std::string(journal_about.about));
  journal_form.add_to(*journal_command);
  add_date_range(*journal_command, journal_filter);
  journal_command->add_option("--room", journal_filter.room, "only the lines about room N");
  journal_command->callback([&] {
    chosen = [&] {
      if (!in_order(journal_filter)) return date_order_error(journal_filter, err);
      return journal_report(journal_filter, journal_form.chosen(), out, err);
    };
  });

  // Taken as text, because "last" is as good as a number here.
  std::string receipt_word;
  CLI::App* receipt = app.add_subcommand("receipt", std::string(receipt_about.about));
  receipt->add_option("N", receipt_word, "a receipt number, or last")->required();
  receipt->callback([&] { chosen = [&] { return receipt_command(receipt_word, out, err); }; });

  form_flags bill_form;
  std::vector<std::int32_t> bill_rooms;
  CLI::App* bill = app.add_subcommand("bill", std::string(bill_about.about));
  bill_form.add_to(*bill);
  bill->add_option("ROOM", bill_rooms, "the rooms on the bill")->required();
  bill->callback([&] { chosen = [&] { return bill_command(bill_rooms, bill_form.chosen(), out, err); }; });

  form_flags find_form;
  std::string find_text;
  CLI::App* find = app.add_subcommand("find", std::string(find_about.about));
  find_form.add_to(*find);
  find->add_option("TEXT", find_text, "what to look for")->required();
  find->callback([&] { chosen = [&] { return find_report(find_text, find_form.chosen(), out, err); }; });

  std::string backup_folder;
  CLI::App* backup_command = app.add_subcommand("backup", std::string(backup_about.about));
  backup_command->add_option("DIR", backup_folder)->required();
  backup_command->callback([&chosen, &backup_folder, &out, &err] {
    chosen = [&backup_folder, &out, &err] { return backup(backup_folder, out, err); };
  });
  correction_options corrections;
  add_corrections(app, corrections, chosen, out, err);

  // Only the top level takes what it does not know, to name it as it stands.
  app.allow_extras();

  // CLI11 takes the words last first.
  std::vector<std::string> words(args.rbegin(), args.rend());
  try {
    app.parse(words);
  } catch (const CLI::ParseError& e) {
    return usage_error(err, e.what());
  }
  // Refused before `chosen` is looked at: a line with a stray word runs no command.
  if (const auto extras = app.remaining(); !extras.empty()) {
    const std::string& first = extras.front();
    const bool option = first.starts_with('-');
    return usage_error(err,
                       std::string(option ? "unknown option" : "unexpected argument") + " '" + first + "'");
  }
  if (chosen) {
    if (help || show_version) return usage_error(err, "--help and --version take no command");
    return chosen();
  }
  // With both --help and --version the usage is printed.
  if (help) {
    out << usage();
  } else {
    out << "hotel " << version << '\n';
  }
  out.flush();
  return data::exit_status::done;
}

}  // namespace report
