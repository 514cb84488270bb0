#include "report/command_line/correction_commands.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "data/books/journal.h"
#include "data/records/record_io.h"
#include "data/records/room_types.h"
#include "data/rules/calendar.h"
#include "data/rules/rules.h"
#include "data/rules/salon_date.h"
#include "report/changes/close.h"
#include "report/changes/corrections.h"
#include "report/changes/reseal.h"
#include "report/changes/reservations.h"
#include "report/changes/stay_changes.h"
#include "report/command_line/usage.h"

namespace report {

namespace {

/// A correction's reason: some words, at most data::max_reason_length bytes;
/// empty when it will do, else what is wrong with it.
std::string reason_fault(const std::optional<std::string>& reason) {
  if (!reason) return "--reason is required";
  if (std::all_of(reason->begin(), reason->end(), [](char c) { return c == ' ' || c == '\t'; })) {
    return "--reason needs the words that say why";
  }
  if (reason->size() > data::max_reason_length) {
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

/// Runs `change` with the number the correction's first word names, once
/// its reason will do; else the usage error of the one or the other.
template <typename Change>
int numbered(const command_input& in, std::string_view command, std::string_view what, std::ostream& err,
             Change change) {
  if (const std::string fault = reason_fault(in.reason); !fault.empty()) return usage_error(err, fault);
  const auto number = read_number(in.words[0]);
  if (const auto* n = std::get_if<std::int32_t>(&number)) return change(*n, *in.reason);
  return usage_error(err, wrong_word(command, what, in.words[0]));
}

/// HOURS of `correct payroll`: a finite number other than 0, negative to take hours back.
std::optional<double> hours_word(const std::string& word) {
  double hours = 0;
  if (!data::parse_field(word, hours) || !std::isfinite(hours) || hours == 0) return std::nullopt;
  return hours;
}

/// The value of option `name` as typed; nothing when it was not given.
const std::optional<std::string>& option_of(const command_input& in, std::string_view name) {
  static const std::optional<std::string> none;
  const auto found = in.options.find(name);
  return found == in.options.end() ? none : found->second;
}

/// A word of a record (a name, a city, a telephone): one item without a
/// blank, as the screens read it. Empty when it will do.
std::string word_fault(const command_input& in, std::string_view name, std::string& word) {
  const auto& value = option_of(in, name);
  if (!value || value->empty()) return std::string(name) + " needs a word";
  if (!data::storable_field(*value)) {
    return std::string(name) + " takes one word, without a blank (the records hold words), not '" + *value +
           "'";
  }
  word = *value;
  return {};
}

/// An amount of money as typed: any decimal form of a finite number.
std::optional<double> amount_word(const std::string& word) {
  double amount = 0;
  if (!data::parse_field(word, amount) || !std::isfinite(amount)) return std::nullopt;
  return amount;
}

/// What is wrong with reserve's options, read into `r`; empty when nothing is.
std::string reservation_fault(const command_input& in, reservation_request& r) {
  // Checked here, not by the parse, so that --help needs none of them.
  for (const std::string_view needed : {"--arrive DATE", "--nights K", "--first NAME", "--family NAME",
                                        "--city CITY", "--phone TEL", "--charge AMOUNT"}) {
    if (!option_of(in, needed.substr(0, needed.find(' ')))) return "reserve needs " + std::string(needed);
  }
  const auto& type = option_of(in, "--type");
  if (in.filter.room && type) return "reserve takes --room or --type, not both";
  if (!in.filter.room && !type) return "reserve needs --room N or --type S, D or T";
  r.room = in.filter.room;
  if (type) {
    const char letter =
        type->size() == 1 ? static_cast<char>(std::toupper(static_cast<unsigned char>(type->front()))) : ' ';
    const bool known = std::any_of(data::room_types.begin(), data::room_types.end(),
                                   [letter](const data::room_type& t) { return t.letter == letter; });
    if (!known) return "--type takes a room type S, D or T, not '" + *type + "'";
    r.type = letter;
  }
  const std::string& arrive = option_of(in, "--arrive").value_or("");
  r.arrival_typed = arrive;
  r.arrival = data::read_salon_date(arrive, data::today());
  if (r.arrival.form == data::date_form::text) {
    return "--arrive takes a date (DD/MM, DD/MM/YYYY or YYYY-MM-DD), not '" + arrive + "'";
  }
  const std::string& nights = option_of(in, "--nights").value_or("");
  if (!data::parse_field(nights, r.nights)) {
    return "--nights takes a whole number of nights, not '" + nights + "'";
  }
  for (const auto& [name, word] : {std::pair<std::string_view, std::string*>{"--first", &r.first_name},
                                   {"--family", &r.family_name},
                                   {"--city", &r.city},
                                   {"--phone", &r.telephone}}) {
    if (std::string fault = word_fault(in, name, *word); !fault.empty()) return fault;
  }
  const std::string& charge = option_of(in, "--charge").value_or("");
  const auto amount = amount_word(charge);
  if (!amount) return "--charge takes an amount, not '" + charge + "'";
  r.charge_per_day = *amount;
  return {};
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
  if (job.size() == 1) job.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(job.front())));
  if (job.size() != 1 || !data::rules::hourly_rate(job.front())) {
    return usage_error(err, wrong_word("correct payroll", "a job S, C or M", job));
  }
  const auto hours = hours_word(in.words[1]);
  if (!hours) return usage_error(err, wrong_word("correct payroll", "hours other than 0", in.words[1]));
  return report::correct_payroll(job.front(), *hours, *in.reason, out, err);
}

int change_stay_command(const command_input& in, std::ostream& out, std::ostream& err) {
  return numbered(in, "change stay", "a room number", err, [&](std::int32_t room, const std::string& reason) {
    const auto given = in.options.find("--days");
    if (given == in.options.end() || !given->second) return usage_error(err, "change stay needs --days D");
    std::int32_t days = 0;
    if (!data::parse_field(*given->second, days)) {
      return usage_error(err, wrong_word("--days", "a whole number of days", *given->second));
    }
    return report::change_stay(room, days, reason, out, err);
  });
}

int change_guest_command(const command_input& in, std::ostream& out, std::ostream& err) {
  guest_words words;
  // Each one word, as the screens read a name, a city or a telephone.
  const std::array<std::pair<std::string_view, std::optional<std::string>*>, 4> options{{
      {"--first", &words.first_name},
      {"--family", &words.family_name},
      {"--city", &words.city},
      {"--phone", &words.telephone},
  }};
  bool any = false;
  for (const auto& [name, word] : options) {
    const auto given = in.options.find(name);
    if (given == in.options.end() || !given->second) continue;
    if (!data::storable_field(*given->second)) {
      return usage_error(err, std::string(name) + " takes one word, not '" + *given->second + "'");
    }
    *word = given->second;
    any = true;
  }
  if (!any) return usage_error(err, "change guest needs --first, --family, --city or --phone");
  return numbered(in, "change guest", "a room number", err,
                  [&](std::int32_t room, const std::string& reason) {
                    return report::change_guest(room, words, reason, out, err);
                  });
}

int close_command(const command_input& in, std::ostream& out, std::ostream& err) {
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

namespace report {

int reserve_command(const command_input& in, std::ostream& out, std::ostream& err) {
  reservation_request request;
  if (const std::string fault = reservation_fault(in, request); !fault.empty()) {
    return usage_error(err, fault);
  }
  return report::reserve(request, out, err);
}

int check_in_command(const command_input& in, std::ostream& out, std::ostream& err) {
  const auto number = read_number(in.words[0]);
  if (const auto* n = std::get_if<std::int32_t>(&number)) return report::check_in(*n, out, err);
  return usage_error(err, wrong_word("check-in", "a reservation number", in.words[0]));
}

int cancel_reservation_command(const command_input& in, std::ostream& out, std::ostream& err) {
  return numbered(in, "cancel reservation", "a reservation number", err,
                  [&](std::int32_t number, const std::string& reason) {
                    return report::cancel_reservation(number, reason, out, err);
                  });
}

int no_show_command(const command_input& in, std::ostream& out, std::ostream& err) {
  std::optional<double> fee;
  if (const auto& typed = option_of(in, "--fee")) {
    fee = amount_word(*typed);
    if (!fee) return usage_error(err, "--fee takes an amount, not '" + *typed + "'");
  }
  return numbered(in, "no-show", "a reservation number", err,
                  [&](std::int32_t number, const std::string& reason) {
                    return report::no_show(number, reason, fee, out, err);
                  });
}

std::string reservation_details(const command& c) {
  std::string what(c.about);
  what.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(what.front())));
  if (c.arguments.find("DATE") != std::string_view::npos) {
    what += ".\nDATE is DD/MM (the next such day), DD/MM/YY, DD/MM/YYYY or YYYY-MM-DD";
  }
  return what + ".\n" +
         "Exit status 0 when done, 1 when refused (nothing is changed), 2 for a bad command line.\n";
}

}  // namespace report
