#include "report/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "data/exit_status.h"
#include "data/journal.h"
#include "data/record_io.h"
#include "data/rules.h"
#include "report/backup.h"
#include "report/check_command.h"
#include "report/corrections.h"
#include "report/day_report.h"
#include "report/desk.h"
#include "report/document.h"
#include "report/journal_dates.h"
#include "report/journal_report.h"
#include "report/receipts.h"
#include "report/reports.h"

namespace {

constexpr std::string_view usage_head =
    "Usage: hotel [--help | --version]\n"
    "       hotel COMMAND [OPTIONS]\n"
    "\n"
    "The front-office console program of a small hotel: room and salon bookings,\n"
    "bills, staff payroll and the charges of the taxi and shipping branches, at a\n"
    "text terminal of at least 80 columns and 25 rows. Without a command it starts\n"
    "the menu; the commands only read the files (backup copies them), but for\n"
    "the corrections, each one change written to the books with its reason.\n"
    "\n"
    "It keeps its data files in the current folder: start it in the folder that\n"
    "holds, or is to hold, the hotel's files.\n"
    "\n"
    "Options:\n"
    "  --help     show this help and end\n"
    "  --version  show the version and end\n"
    "\n"
    "Commands:\n";

constexpr std::string_view usage_tail =
    "\n"
    "Each report is aligned text for 80 columns; after its name, --csv gives CSV\n"
    "(RFC 4180) and --json one JSON document. Dates are YYYY-MM-DD.\n"
    "\n"
    "Environment:\n"
    "  NO_COLOR   set and not empty: no colours\n"
    "\n"
    "The manual: man hotel (in the sources: man ./docs/hotel.1)\n";

constexpr int status_done = data::exit_status::done;
constexpr int status_usage_error = data::exit_status::usage;

/// A report of the data files: `hotel report NAME [--csv | --json]`.
struct report_command {
  std::string_view name;
  std::string_view about;
  int (*run)(report::form, std::ostream&, std::ostream&);
};

constexpr std::array<report_command, 4> report_commands{{
    {"rooms", "every room booked now, and the rooms of each type", report::rooms_report},
    {"salon", "every salon booking", report::salon_report},
    {"payroll", "the payroll totals of each job", report::payroll_report},
    {"income", "the branches' charges and the hotel's fees", report::income_report},
}};

/// A command that takes no arguments: `hotel NAME`.
struct plain_command {
  std::string_view name;
  std::string_view about;
  int (*run)(std::ostream&, std::ostream&);
  std::string (*details)();  ///< what --help says below the usage
};

constexpr std::array<plain_command, 1> plain_commands{{
    {"check", "check the data files' lines and the books", run_check, check_details},
}};

/// The commands with arguments of their own, each set up below.
struct command_about {
  std::string_view synopsis;
  std::string_view about;
};

constexpr command_about day_about{"report day [DATE]", "the day's end (default today)"};
constexpr command_about departures_about{"report departures [DATE]",
                                         "rooms due out on DATE (default today) or before"};
constexpr command_about receipts_about{"report receipts [--from DATE] [--to DATE]", "every receipt"};
constexpr command_about journal_about{"report journal [--from DATE] [--to DATE] [--room N]",
                                      "the journal as a table"};
constexpr command_about receipt_about{"receipt N | last", "receipt N, or the newest taken here, to print"};
constexpr command_about bill_about{"bill ROOM...", "what the rooms would owe now, not paid"};
constexpr command_about find_about{"find TEXT", "the booked rooms whose guest matches TEXT"};
constexpr command_about backup_about{"backup DIR", "copy every data file into a new folder in DIR"};
constexpr command_about cancel_room_about{"cancel room N --reason TEXT",
                                          "remove room N's booking, never paid"};
constexpr command_about cancel_salon_about{"cancel salon DATE --reason TEXT",
                                           "remove the salon booking of DATE"};
constexpr command_about refund_about{"refund N --reason TEXT", "a credit note that undoes receipt N"};
constexpr command_about reverse_about{"reverse charge N --reason TEXT",
                                      "undo branch charge N (as report income counts)"};
constexpr command_about correct_about{"correct payroll JOB HOURS --reason TEXT",
                                      "add HOURS to job JOB's totals (negative: take back)"};

constexpr std::size_t about_column = 24;

/// A command's line of the usage; a synopsis too long for the column puts
/// what the command does on a line of its own.
void usage_line(std::string& text, std::string_view synopsis, std::string_view about) {
  text += "  ";
  text += synopsis;
  const auto used = synopsis.size() + 2;
  if (used >= about_column) {
    text += '\n';
    text.append(about_column, ' ');
  } else {
    text.append(about_column - used, ' ');
  }
  text += about;
  text += '\n';
}

/// A CLI11 check of a date option: empty when it is a date.
std::string date_check(const std::string& text) {
  return report::is_date(text) ? std::string() : "not a date of the form YYYY-MM-DD: " + text;
}

/// The --from and --to options of a command.
void add_date_range(CLI::App& command, report::journal_filter& filter) {
  command.add_option("--from", filter.from, "the first date")->check(CLI::Validator(date_check, "DATE"));
  command.add_option("--to", filter.to, "the last date")->check(CLI::Validator(date_check, "DATE"));
}

std::string usage() {
  std::string text(usage_head);
  for (const report_command& c : report_commands) {
    usage_line(text, "report " + std::string(c.name), c.about);
  }
  for (const command_about& c : {day_about, departures_about, receipts_about, journal_about}) {
    usage_line(text, c.synopsis, c.about);
  }
  for (const plain_command& c : plain_commands) usage_line(text, c.name, c.about);
  for (const command_about& c : {bill_about, find_about, receipt_about, backup_about}) {
    usage_line(text, c.synopsis, c.about);
  }
  text += "\nCorrections (each one journalled change; status 1 when refused):\n";
  for (const command_about& c :
       {cancel_room_about, cancel_salon_about, refund_about, reverse_about, correct_about}) {
    usage_line(text, c.synopsis, c.about);
  }
  text += usage_tail;
  return text;
}

int usage_error(std::ostream& err, std::string_view what) {
  err << "hotel: " << what << '\n' << "Try 'hotel --help'.\n";
  err.flush();
  return status_usage_error;
}

/// False when --from is later than --to: a range of no day at all.
bool in_order(const report::journal_filter& filter) {
  return !filter.from || !filter.to || *filter.from <= *filter.to;
}

int date_order_error(const report::journal_filter& filter, std::ostream& err) {
  return usage_error(err, "--from " + *filter.from + " is later than --to " + *filter.to);
}

constexpr std::string_view last_receipt_word = "last";

/// `hotel receipt N` or `hotel receipt last`. A word that is no number, and
/// a number that no receipt can have, are a bad command line.
int receipt_command(const std::string& word, std::ostream& out, std::ostream& err) {
  if (word == last_receipt_word) return report::print_last_receipt(out, err);
  const bool digits =
      !word.empty() && std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!digits) return usage_error(err, "receipt takes a receipt number or last, not '" + word + "'");
  std::int32_t number = 0;
  const auto [end, failed] = std::from_chars(word.data(), word.data() + word.size(), number);
  if (failed != std::errc() || number == 0) {
    return usage_error(err, "there is no receipt " + word + ": receipts are numbered 1, 2, 3 and on");
  }
  return report::print_receipt(number, out, err);
}

/// A correction's reason: some words, at most data::max_reason_length bytes;
/// empty when it will do, else what is wrong with it.
std::string reason_fault(const std::string& reason) {
  if (std::all_of(reason.begin(), reason.end(), [](char c) { return c == ' ' || c == '\t'; })) {
    return "--reason needs the words that say why";
  }
  if (reason.size() > data::max_reason_length) {
    return "--reason is longer than " + std::to_string(data::max_reason_length) + " bytes";
  }
  return {};
}

/// What is wrong with a correction's word: "refund takes a receipt number,
/// not 'x'", or that it is missing.
std::string wrong_word(std::string_view command, std::string_view what, const std::string& word) {
  if (word.empty()) return std::string(command) + " needs " + std::string(what);
  return std::string(command) + " takes " + std::string(what) + ", not '" + word + "'";
}

/// A whole number of the command line that names a room, a receipt or a
/// charge: digits only, from 1 on.
std::optional<std::int32_t> number_word(const std::string& word) {
  const bool digits =
      !word.empty() && std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
  std::int32_t number = 0;
  if (!digits) return std::nullopt;
  const auto [end, failed] = std::from_chars(word.data(), word.data() + word.size(), number);
  if (failed != std::errc() || end != word.data() + word.size() || number == 0) return std::nullopt;
  return number;
}

/// HOURS of `correct payroll`: a finite number other than 0, negative to take hours back.
std::optional<double> hours_word(const std::string& word) {
  double hours = 0;
  if (!data::parse_field(word, hours) || !std::isfinite(hours) || hours == 0) return std::nullopt;
  return hours;
}

/// `hotel bill ROOM...`: a room given twice is a bad command line, as the
/// Bill screen asks again for a room already on the bill.
int bill_command(const std::vector<std::int32_t>& rooms, report::form how, std::ostream& out,
                 std::ostream& err) {
  for (auto at = rooms.begin(); at != rooms.end(); ++at) {
    if (std::find(rooms.begin(), at, *at) != at) {
      return usage_error(err, "room " + std::to_string(*at) + " is given twice");
    }
  }
  return report::bill_report(rooms, how, out, err);
}

/// The --csv and --json flags of a report, which exclude each other.
struct form_flags {
  bool csv = false;
  bool json = false;

  void add_to(CLI::App& command) {
    auto* csv_flag = command.add_flag("--csv", csv, "write CSV (RFC 4180)");
    auto* json_flag = command.add_flag("--json", json, "write one JSON document");
    csv_flag->excludes(json_flag);
  }
  [[nodiscard]] report::form chosen() const {
    if (csv) return report::form::csv;
    return json ? report::form::json : report::form::text;
  }
};

}  // namespace

std::optional<int> handle_command_line(std::span<const std::string_view> args, std::string_view version,
                                       std::ostream& out, std::ostream& err) {
  if (args.empty()) return std::nullopt;

  CLI::App app("hotel", "hotel");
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
    command->callback([&chosen, &out, &err, &c, &asked = plain_help[at]] {
      chosen = [&out, &err, &c, &asked] {
        if (!asked) return c.run(out, err);
        out << "Usage: hotel " << c.name << "\n\n" << c.details();
        out.flush();
        return status_done;
      };
    });
  }
  form_flags day_form;
  std::string day = report::today();
  CLI::App* day_command = report->add_subcommand("day", std::string(day_about.about));
  day_form.add_to(*day_command);
  day_command->add_option("DATE", day)->check(CLI::Validator(date_check, "DATE"));
  day_command->callback(
      [&] { chosen = [&] { return report::day_report(day, day_form.chosen(), out, err); }; });

  form_flags departures_form;
  std::string departures_day = report::today();
  CLI::App* departures_command = report->add_subcommand("departures", std::string(departures_about.about));
  departures_form.add_to(*departures_command);
  departures_command->add_option("DATE", departures_day)->check(CLI::Validator(date_check, "DATE"));
  departures_command->callback([&] {
    chosen = [&] { return report::departures_report(departures_day, departures_form.chosen(), out, err); };
  });

  form_flags receipts_form;
  report::journal_filter receipts_filter;
  CLI::App* receipts_command = report->add_subcommand("receipts", std::string(receipts_about.about));
  receipts_form.add_to(*receipts_command);
  add_date_range(*receipts_command, receipts_filter);
  receipts_command->callback([&] {
    chosen = [&] {
      if (!in_order(receipts_filter)) return date_order_error(receipts_filter, err);
      return report::receipts_report(receipts_filter, receipts_form.chosen(), out, err);
    };
  });

  form_flags journal_form;
  report::journal_filter journal_filter;
  CLI::App* journal_command = report->add_subcommand("journal", std::string(journal_about.about));
  journal_form.add_to(*journal_command);
  add_date_range(*journal_command, journal_filter);
  journal_command->add_option("--room", journal_filter.room, "only the lines about room N");
  journal_command->callback([&] {
    chosen = [&] {
      if (!in_order(journal_filter)) return date_order_error(journal_filter, err);
      return report::journal_report(journal_filter, journal_form.chosen(), out, err);
    };
  });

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
  find->callback(
      [&] { chosen = [&] { return report::find_report(find_text, find_form.chosen(), out, err); }; });

  std::string backup_folder;
  CLI::App* backup = app.add_subcommand("backup", std::string(backup_about.about));
  backup->add_option("DIR", backup_folder)->required();
  backup->callback([&chosen, &backup_folder, &out, &err] {
    chosen = [&backup_folder, &out, &err] { return report::backup(backup_folder, out, err); };
  });
  // The corrections: each leaf takes its words and --reason, both checked
  // here so that --help needs neither.
  std::optional<std::string> reason;
  std::string correction_word;
  std::string hours_text;
  bool correction_help = false;
  const auto leaf = [&](CLI::App& parent, std::string_view name, std::string_view about) {
    CLI::App* command = parent.add_subcommand(std::string(name), std::string(about));
    command->add_option("--reason", reason, "why the correction is made");
    command->add_flag("--help", correction_help);
    return command;
  };
  const auto with_reason = [&](const command_about& about, const std::function<int()>& run) {
    return [&, run] {
      chosen = [&, run] {
        if (correction_help) {
          std::string what(about.about);
          what.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(what.front())));
          out << "Usage: hotel " << about.synopsis << "\n\n"
              << what << ".\n"
              << "Exit status 0 when done, 1 when refused (nothing is changed), 2 for a bad command line.\n";
          out.flush();
          return status_done;
        }
        if (!reason) return usage_error(err, "--reason is required");
        if (const std::string fault = reason_fault(*reason); !fault.empty()) return usage_error(err, fault);
        return run();
      };
    };
  };
  CLI::App* cancel = app.add_subcommand("cancel", "cancel a booking");
  cancel->require_subcommand(1);
  CLI::App* cancel_room = leaf(*cancel, "room", cancel_room_about.about);
  cancel_room->add_option("N", correction_word, "the room");
  cancel_room->callback(with_reason(cancel_room_about, [&] {
    const auto room = number_word(correction_word);
    if (!room) return usage_error(err, wrong_word("cancel room", "a room number", correction_word));
    return report::cancel_room(*room, *reason, out, err);
  }));
  CLI::App* cancel_salon = leaf(*cancel, "salon", cancel_salon_about.about);
  cancel_salon->add_option("DATE", correction_word, "the evening, as the salon was booked");
  cancel_salon->callback(with_reason(cancel_salon_about, [&] {
    if (correction_word.empty()) return usage_error(err, "cancel salon takes the evening's date");
    return report::cancel_salon(correction_word, *reason, out, err);
  }));
  CLI::App* refund = leaf(app, "refund", refund_about.about);
  refund->add_option("N", correction_word, "the receipt");
  refund->callback(with_reason(refund_about, [&] {
    const auto refunded = number_word(correction_word);
    if (!refunded) return usage_error(err, wrong_word("refund", "a receipt number", correction_word));
    return report::refund(*refunded, *reason, out, err);
  }));
  CLI::App* reverse = app.add_subcommand("reverse", "undo a charge");
  reverse->require_subcommand(1);
  CLI::App* reverse_charge = leaf(*reverse, "charge", reverse_about.about);
  reverse_charge->add_option("N", correction_word, "the charge, counted from 1");
  reverse_charge->callback(with_reason(reverse_about, [&] {
    const auto charge = number_word(correction_word);
    if (!charge) return usage_error(err, wrong_word("reverse charge", "a charge number", correction_word));
    return report::reverse_charge(*charge, *reason, out, err);
  }));
  CLI::App* correct = app.add_subcommand("correct", "correct a total");
  correct->require_subcommand(1);
  CLI::App* correct_payroll = leaf(*correct, "payroll", correct_about.about);
  correct_payroll->add_option("JOB", correction_word, "the job: S, C or M");
  correct_payroll->add_option("HOURS", hours_text, "the hours to add, negative to take back");
  correct_payroll->callback(with_reason(correct_about, [&] {
    if (correction_word.size() != 1 || !data::rules::hourly_rate(correction_word.front())) {
      return usage_error(err, wrong_word("correct payroll", "a job S, C or M", correction_word));
    }
    const auto hours = hours_word(hours_text);
    if (!hours) return usage_error(err, wrong_word("correct payroll", "hours other than 0", hours_text));
    return report::correct_payroll(correction_word.front(), *hours, *reason, out, err);
  }));

  // Only the top level takes what it does not know, to name it as it stands.
  app.allow_extras();

  // CLI11 takes the words last first.
  std::vector<std::string> words(args.rbegin(), args.rend());
  try {
    app.parse(words);
  } catch (const CLI::ParseError& e) {
    return usage_error(err, e.what());
  }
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
  if (help) {
    out << usage();
  } else {
    out << "hotel " << version << '\n';
  }
  out.flush();
  return status_done;
}
