/*
 * Sets up the correction subcommands on a CLI11 app and, for the one the parse picks, leaves a
 * function in chosen that does the work later. The parse fills one correction_options shared by
 * all of them; its callback only stores the call, and whoever runs chosen gets the exit status.
 * That call answers --help first, then checks the reason, then the words, and last makes the
 * change. The stored functions refer to options, chosen, out and err, so these must outlive both
 * the app's parse and the call.
 */
#include "report/correction_commands.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <system_error>

#include "data/exit_status.h"
#include "data/journal.h"
#include "data/record_io.h"
#include "data/rules.h"
#include "report/command_list.h"
#include "report/corrections.h"
#include "report/usage.h"

namespace report {

namespace {

/// A correction's reason: some words, at most data::max_reason_length bytes;
/// empty when it will do, else what is wrong with it.
std::string reason_fault(const std::string& reason) {
  // True of an empty reason as well, so --reason '' gets this message and not the one for a
  // missing option.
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
  // Checked before from_chars, which would itself accept a minus sign: "-5" stops here, while
  // "007" passes and reads as 7.
  const bool digits =
      !word.empty() && std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
  std::int32_t number = 0;
  if (!digits) return std::nullopt;
  const auto [end, failed] = std::from_chars(word.data(), word.data() + word.size(), number);
  // Digits alone can still be too many: 2147483648 does not fit in 32 bits and sets failed, while
  // 2147483647 is taken.
  if (failed != std::errc() || end != word.data() + word.size() || number == 0) return std::nullopt;
  return number;
}

/// HOURS of `correct payroll`: a finite number other than 0, negative to take hours back.
std::optional<double> hours_word(const std::string& word) {
  double hours = 0;
  // A value such as NaN would slip past the comparison with 0, so it needs the isfinite test.
  if (!data::parse_field(word, hours) || !std::isfinite(hours) || hours == 0) return std::nullopt;
  return hours;
}

}  // namespace

void add_corrections(CLI::App& app, correction_options& options, std::function<int()>& chosen,
                     std::ostream& out, std::ostream& err) {
  // Adds a subcommand with the two options every correction has. --help is an ordinary flag, so
  // the parse goes on past it and the stored call writes the text.
  const auto leaf = [&](CLI::App& parent, std::string_view name, std::string_view about) {
    CLI::App* command = parent.add_subcommand(std::string(name), std::string(about));
    command->add_option("--reason", options.reason, "why the correction is made");
    command->add_flag("--help", options.help);
    return command;
  };
  // Wraps a correction's own work in the checks they share. The work may read *options.reason
  // without a test, because it runs only after the reason has passed.
  const auto with_reason = [&](const command_about& about, const std::function<int()>& run) {
    // run is copied at both levels because the parameter refers to a temporary that is gone once
    // with_reason returns. about can stay a reference: the objects passed are constants that last
    // as long as the program.
    return [&, run] {
      chosen = [&, run] {
        // Asked before anything else, so "refund --help" works with neither a number nor a reason.
        if (options.help) {
          std::string what(about.about);
          what.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(what.front())));
          out << "Usage: hotel " << about.synopsis << "\n\n"
              << what << ".\n"
              << "Exit status 0 when done, 1 when refused (nothing is changed), 2 for a bad command line.\n";
          out.flush();
          return data::exit_status::done;
        }
        if (!options.reason) return usage_error(err, "--reason is required");
        if (const std::string fault = reason_fault(*options.reason); !fault.empty()) {
          return usage_error(err, fault);
        }
        return run();
      };
    };
  };
  CLI::App* cancel = app.add_subcommand("cancel", "cancel a booking");
  // Exactly one subcommand must follow, so "cancel" alone is an error of the parse and never sets
  // chosen.
  cancel->require_subcommand(1);
  CLI::App* cancel_room = leaf(*cancel, "room", cancel_room_about.about);
  // The word is not marked required; left out, it stays empty and number_word refuses it, which
  // gives "cancel room needs a room number".
  cancel_room->add_option("N", options.word, "the room");
  cancel_room->callback(with_reason(cancel_room_about, [&] {
    // Read when chosen is called, by which time the parse has filled options.word.
    const auto room = number_word(options.word);
    if (!room) return usage_error(err, wrong_word("cancel room", "a room number", options.word));
    return report::cancel_room(*room, *options.reason, out, err);
  }));
  CLI::App* cancel_salon = leaf(*cancel, "salon", cancel_salon_about.about);
  cancel_salon->add_option("DATE", options.word, "the evening, as the salon was booked");
  cancel_salon->callback(with_reason(cancel_salon_about, [&] {
    // Any text but an empty one is passed on as typed; its form is not looked at here.
    if (options.word.empty()) return usage_error(err, "cancel salon takes the evening's date");
    return report::cancel_salon(options.word, *options.reason, out, err);
  }));
  CLI::App* refund = leaf(app, "refund", refund_about.about);
  refund->add_option("N", options.word, "the receipt");
  refund->callback(with_reason(refund_about, [&] {
    const auto refunded = number_word(options.word);
    if (!refunded) return usage_error(err, wrong_word("refund", "a receipt number", options.word));
    return report::refund(*refunded, *options.reason, out, err);
  }));
  CLI::App* reverse = app.add_subcommand("reverse", "undo a charge");
  reverse->require_subcommand(1);
  CLI::App* reverse_charge = leaf(*reverse, "charge", reverse_about.about);
  reverse_charge->add_option("N", options.word, "the charge, counted from 1");
  reverse_charge->callback(with_reason(reverse_about, [&] {
    const auto charge = number_word(options.word);
    if (!charge) return usage_error(err, wrong_word("reverse charge", "a charge number", options.word));
    return report::reverse_charge(*charge, *options.reason, out, err);
  }));
  CLI::App* correct = app.add_subcommand("correct", "correct a total");
  correct->require_subcommand(1);
  CLI::App* correct_payroll = leaf(*correct, "payroll", correct_about.about);
  correct_payroll->add_option("JOB", options.word, "the job: S, C or M");
  correct_payroll->add_option("HOURS", options.hours_text, "the hours to add, negative to take back");
  correct_payroll->callback(with_reason(correct_about, [&] {
    // The job's letter in either case, as the Accounting screen takes it.
    if (options.word.size() == 1) {
      // Raised in place, so both the message and the change below see the capital: 's' is booked
      // as 'S'.
      options.word.front() =
          static_cast<char>(std::toupper(static_cast<unsigned char>(options.word.front())));
    }
    // A longer or empty word fails on its size before front() is read.
    if (options.word.size() != 1 || !data::rules::hourly_rate(options.word.front())) {
      return usage_error(err, wrong_word("correct payroll", "a job S, C or M", options.word));
    }
    // HOURS is kept as text until here so that a bad one is told in the program's words, and only
    // once the job will do.
    const auto hours = hours_word(options.hours_text);
    if (!hours) {
      return usage_error(err, wrong_word("correct payroll", "hours other than 0", options.hours_text));
    }
    return report::correct_payroll(options.word.front(), *hours, *options.reason, out, err);
  }));
}

}  // namespace report
