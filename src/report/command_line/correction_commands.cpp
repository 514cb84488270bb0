/*
 * Checks what the parse left in command_input and turns it into one call of the change asked for,
 * whose int goes back unchanged as the command's result. Each command settles the reason first,
 * then its words in the order typed, and stops at the first fault through usage_error, so a bad
 * command line never reaches the books. The commands that take a single number share numbered; the
 * others make their own checks. The details functions supply the help text that follows a
 * synopsis.
 */
#include "report/command_line/correction_commands.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

#include "data/books/journal.h"
#include "data/records/record_io.h"
#include "data/rules/rules.h"
#include "report/changes/close.h"
#include "report/changes/corrections.h"
#include "report/changes/reseal.h"
#include "report/command_line/usage.h"

namespace report {

namespace {

/// A correction's reason: some words, at most data::max_reason_length bytes;
/// empty when it will do, else what is wrong with it.
std::string reason_fault(const std::optional<std::string>& reason) {
  // Must come first, since the tests below read through the optional. A command that can do
  // without a reason has to ask whether there is one before it calls this, as close_command does.
  if (!reason) return "--reason is required";
  // An empty reason is refused here too, because all_of is true of an empty range.
  if (std::all_of(reason->begin(), reason->end(), [](char c) { return c == ' ' || c == '\t'; })) {
    return "--reason needs the words that say why";
  }
  // The size is in bytes, so a letter that UTF-8 writes in two bytes counts twice; a reason of
  // exactly the maximum passes.
  if (reason->size() > data::max_reason_length) {
    return "--reason is longer than " + std::to_string(data::max_reason_length) + " bytes";
  }
  return {};
}

/// What is wrong with a correction's word: "refund takes a receipt number,
/// not 'x'", or that it is missing.
std::string wrong_word(std::string_view command, std::string_view what, const std::string& word) {
  // A word left out stays the empty string it began as, so empty is told as missing: "refund needs
  // a receipt number".
  if (word.empty()) return std::string(command) + " needs " + std::string(what);
  return std::string(command) + " takes " + std::string(what) + ", not '" + word + "'";
}

/// Runs `change` with the number the correction's first word names, once
/// its reason will do; else the usage error of the one or the other.
template <typename Change>
int numbered(const command_input& in, std::string_view command, std::string_view what, std::ostream& err,
             Change change) {
  // With both the reason and the number wrong, only the reason is told.
  if (const std::string fault = reason_fault(in.reason); !fault.empty()) return usage_error(err, fault);
  const auto number = read_number(in.words[0]);
  // Every number_fault falls through to one message: "refund 0" gives "refund takes a receipt
  // number, not '0'". The reason can be dereferenced because reason_fault has already refused a
  // missing one.
  if (const auto* n = std::get_if<std::int32_t>(&number)) return change(*n, *in.reason);
  return usage_error(err, wrong_word(command, what, in.words[0]));
}

/// HOURS of `correct payroll`: a finite number other than 0, negative to take hours back.
std::optional<double> hours_word(const std::string& word) {
  double hours = 0;
  // NaN compares unequal to 0, so isfinite is the test that keeps it out, along with the
  // infinities; -0 equals 0 and is refused.
  if (!data::parse_field(word, hours) || !std::isfinite(hours) || hours == 0) return std::nullopt;
  return hours;
}

}  // namespace

int cancel_room_command(const command_input& in, std::ostream& out, std::ostream& err) {
  return numbered(in, "cancel room", "a room number", err, [&](std::int32_t room, const std::string& reason) {
    return report::cancel_room(room, reason, out, err);
  });
}

int cancel_salon_command(const command_input& in, std::ostream& out, std::ostream& err) {
  if (const std::string fault = reason_fault(in.reason); !fault.empty()) return usage_error(err, fault);
  const std::string& date = in.words[0];
  // Only an empty word is refused here; other text goes on to report::cancel_salon as typed.
  if (date.empty()) return usage_error(err, "cancel salon takes the evening's date");
  return report::cancel_salon(date, *in.reason, out, err);
}

int refund_command(const command_input& in, std::ostream& out, std::ostream& err) {
  return numbered(in, "refund", "a receipt number", err,
                  [&](std::int32_t receipt, const std::string& reason) {
                    return report::refund(receipt, reason, out, err);
                  });
}

int reverse_charge_command(const command_input& in, std::ostream& out, std::ostream& err) {
  return numbered(in, "reverse charge", "a charge number", err,
                  [&](std::int32_t charge, const std::string& reason) {
                    return report::reverse_charge(charge, reason, out, err);
                  });
}

int correct_payroll_command(const command_input& in, std::ostream& out, std::ostream& err) {
  if (const std::string fault = reason_fault(in.reason); !fault.empty()) return usage_error(err, fault);
  // The job's letter in either case, as the Accounting screen takes it.
  std::string job = in.words[0];
  // The cast to unsigned char matters: toupper is undefined for a negative char, which a byte
  // above 127 can be.
  if (job.size() == 1) job.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(job.front())));
  // The size is tested first so that front() is read from a word of one letter only. hourly_rate
  // decides which letters are jobs, while the message spells them out, so the two have to change
  // together. A refused letter is shown as raised: 'x' is told as 'X'.
  if (job.size() != 1 || !data::rules::hourly_rate(job.front())) {
    return usage_error(err, wrong_word("correct payroll", "a job S, C or M", job));
  }
  const auto hours = hours_word(in.words[1]);
  if (!hours) return usage_error(err, wrong_word("correct payroll", "hours other than 0", in.words[1]));
  return report::correct_payroll(job.front(), *hours, *in.reason, out, err);
}

int close_command(const command_input& in, std::ostream& out, std::ostream& err) {
  // A close without a reason goes ahead and hands on the empty optional; one that is given must
  // pass the same test as a correction's.
  if (in.reason) {
    if (const std::string fault = reason_fault(in.reason); !fault.empty()) return usage_error(err, fault);
  }
  return report::close_period(in.reason, out, err);
}

std::string close_details(const command& /*c*/) {
  return "Closes the period since the last close: one journal line with the close's\n"
         "number, the lines and receipts it covers, the period's takings by source\n"
         "and the grand total carried from every earlier close. A period with nothing\n"
         "in it is closed too, and the close says so. Print it with: hotel report close N.\n"
         "Exit status 0 when done, 1 when refused (nothing is changed), 2 for a bad command line.\n";
}

std::string correction_details(const command& c) {
  // The row's about is a view of constant text, so the capital is set in a copy: "undo a charge"
  // becomes "Undo a charge." The about must not be empty, since front() needs a first letter.
  std::string what(c.about);
  what.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(what.front())));
  return what + ".\n" +
         "Exit status 0 when done, 1 when refused (nothing is changed), 2 for a bad command line.\n";
}

int reseal_command(const command_input& in, std::ostream& out, std::ostream& err) {
  if (const std::string fault = reason_fault(in.reason); !fault.empty()) return usage_error(err, fault);
  return report::reseal(*in.reason, out, err);
}

std::string reseal_details(const command& /*c*/) {
  return "Acknowledges each break of journal.txt's chain that hotel check names: a line\n"
         "changed, removed, added or moved by hand. Each break gets a reseal line of its\n"
         "own, with the line where it is, the hashes found and expected, and the reason;\n"
         "the edited lines stay as they are, and so do their breaks, which hotel report\n"
         "journal shows. The check then takes them as acknowledged. Run it only after a\n"
         "hand edit made on purpose; any other finding of the check stays.\n"
         "Exit status 0 when done (or nothing to reseal), 1 when the journal could not be\n"
         "read or written, 2 for a bad command line.\n";
}

}  // namespace report
