#pragma once

#include <array>
#include <ostream>
#include <string>
#include <string_view>

#include "report/check_command.h"
#include "report/document.h"
#include "report/reports.h"

// The commands of the command line, listed once: the usage names each with
// what it does, and the parse sets each up under the same words.

namespace report {

/// A report of the data files: `hotel report NAME [--csv | --json]`.
struct report_command {
  std::string_view name;
  std::string_view about;
  int (*run)(report::form, std::ostream&, std::ostream&);
};

inline constexpr std::array<report_command, 4> report_commands{{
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

inline constexpr std::array<plain_command, 1> plain_commands{{
    {"check", "check the data files' lines and the books", run_check, check_details},
}};

/// The commands with arguments of their own, each set up by the parse.
struct command_about {
  std::string_view synopsis;
  std::string_view about;
};

inline constexpr command_about day_about{"report day [DATE]", "the day's end (default today)"};
inline constexpr command_about departures_about{"report departures [DATE]",
                                                "rooms due out on DATE (default today) or before"};
inline constexpr command_about receipts_about{"report receipts [--from DATE] [--to DATE]", "every receipt"};
inline constexpr command_about journal_about{"report journal [--from DATE] [--to DATE] [--room N]",
                                             "the journal as a table"};
inline constexpr command_about receipt_about{"receipt N | last",
                                             "receipt N, or the newest taken here, to print"};
inline constexpr command_about bill_about{"bill ROOM...", "what the rooms would owe now, not paid"};
inline constexpr command_about find_about{"find TEXT", "the booked rooms whose guest matches TEXT"};
inline constexpr command_about backup_about{"backup DIR", "copy every data file into a new folder in DIR"};
inline constexpr command_about cancel_room_about{"cancel room N --reason TEXT",
                                                 "remove room N's booking, never paid"};
inline constexpr command_about cancel_salon_about{"cancel salon DATE --reason TEXT",
                                                  "remove the salon booking of DATE"};
inline constexpr command_about refund_about{"refund N --reason TEXT", "a credit note that undoes receipt N"};
inline constexpr command_about reverse_about{"reverse charge N --reason TEXT",
                                             "undo branch charge N (as report income counts)"};
inline constexpr command_about correct_about{"correct payroll JOB HOURS --reason TEXT",
                                             "add HOURS to job JOB's totals (negative: take back)"};

}  // namespace report
