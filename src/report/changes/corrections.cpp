/*
 * Each correction hands `correct` a lambda that checks the books and returns either a refusal or a
 * decision, which carries the journal entry and the sentence shown to the clerk. The lambdas write
 * no file themselves. The room, salon, charge and payroll corrections read their data file from
 * the stream they are given and refuse when it cannot be read through or holds a damaged line; a
 * refund takes its facts from the journal. Those that look back in the journal also pass `correct`
 * a journal_reader, whose callbacks fill local variables. These are complete only after
 * read_rest(), so nothing is judged from them before it.
 */
#include "report/changes/corrections.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <ios>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "data/books/folder_lock.h"
#include "data/books/journal.h"
#include "data/books/journal_reading.h"
#include "data/books/journalled_change.h"
#include "data/books/salon_lines.h"
#include "data/records/exit_status.h"
#include "data/records/file_procedures.h"
#include "data/records/files.h"
#include "data/records/record_io.h"
#include "data/records/snapshot.h"
#include "data/rules/rules.h"
#include "data/rules/salon_date.h"
#include "report/changes/change_step.h"
#include "report/reads/command_files.h"
#include "report/reads/document.h"

namespace report {

namespace {

/// The line for a data file that could not be read through.
std::string read_refusal(std::string_view file) {
  return std::string(file) + " could not be read; nothing was changed";
}

/// The refusal for a damaged line: it may hold what the correction looks for, and a rewrite would lose it.
std::string damaged(const data::damaged_line& d) {
  return d.file + " line " + std::to_string(d.number) +
         " does not read; mend it first (hotel check names it); nothing was changed";
}

/// Refusal for a pass that could not read the file through; empty when it did.
std::string pass_refusal(std::string_view file, const data::pass_result& pass) {
  // Covers only whether the reading got through the file. A damaged line is reported apart, in
  // pass.damage, so each caller tests that as well before it relies on the records.
  if (!data::records_known(pass.ended)) {
    return read_refusal(file);
  }
  return {};
}

/// An amount negated, a zero kept a plain 0.
double negated(double v) { return v == 0 ? 0.0 : -v; }

}  // namespace

int cancel_room(std::int32_t room, const std::string& reason, std::ostream& out, std::ostream& err) {
  return correct(
      [&](std::ifstream& in) {
        std::optional<data::guest_record> found;
        const auto pass =
            data::read_pass<data::guest_record>(in, data::information_file, [&](const data::guest_record& g) {
              // The first record of the room wins; a later one for the same room is passed over.
              // The pass still goes on to the end, because a damaged line further down must be
              // known too.
              if (g.room == room && !found) found = g;
            });
        if (auto why = pass_refusal(data::information_file, pass); !why.empty()) return refuse(why);
        // The file is rewritten without the booking: a damaged line would be lost.
        if (pass.damage) return refuse(damaged(*pass.damage));
        if (!found) return refuse("room " + std::to_string(room) + " is not booked; nothing was changed");
        // The whole record goes into the entry, not just the room number, so the journal line
        // itself says which booking was removed.
        return decision{data::cancel_room_entry{*found, {reason}},
                        {},
                        "Room " + std::to_string(room) + " (" + shown_text(found->first_name) + ' ' +
                            shown_text(found->family_name) + ") is cancelled: its booking is removed from " +
                            std::string(data::information_file) + "."};
      },
      out, err);
}

int cancel_salon(const std::string& date, const std::string& reason, std::ostream& out, std::ostream& err) {
  // Each record read against the day its line was booked, as the salon reads it.
  data::salon_lines salon;
  // The second callback empties the list when the journal is read again from its start; without it
  // the salon lines would be held twice and the pairing by position below would go wrong.
  journal_reader journal_lines([&salon](const data::journal_entry& e) { salon.add(e); },
                               [&salon] { salon.clear(); });
  return correct(
      [&](std::ifstream& in) {
        std::vector<data::party_record> parties;
        const auto pass = data::read_pass<data::party_record>(
            in, data::party_file, [&](const data::party_record& p) { parties.push_back(p); });
        if (auto why = pass_refusal(data::party_file, pass); !why.empty()) return refuse(why);
        const data::journal_pass journal = journal_lines.read_rest();
        // A journal that could not be read through is no refusal here, unlike in refund and
        // reverse_charge. What was gathered is dropped, because the pairing below depends on how
        // many lines there are, and a partial list could pair a record with the wrong line. The
        // records are then read against today.
        if (!data::records_known(journal.ended)) salon.clear();
        const auto& lines = salon.lines();
        // The file is rewritten without the booking: a damaged line would be lost.
        if (pass.damage) return refuse(damaged(*pass.damage));
        const data::calendar_date today = data::today();
        // Records are tried in file order and the first one of the evening is cancelled, so of two
        // bookings for the same evening the later one stays.
        for (std::size_t at = 0; at < parties.size(); ++at) {
          const data::party_record& p = parties[at];
          // Today is the fallback for the booking day, kept unless the journal gives a better one.
          data::calendar_date booked = today;
          if (const auto line_at = data::salon_line_of(at, parties.size(), lines.size())) {
            const auto& [line, time] = lines[*line_at];
            const auto day = data::day_of_time(time);
            // The position only proposes a journal line. Its day is used when the line's text
            // equals the record exactly, its time gives a day, and that day is not after today; a
            // record edited by hand, for instance, no longer matches and is read against today.
            if (line == data::format_record(p) && day && !(today < *day)) booked = *day;
          }
          // The two dates have different reference days: the stored one is read as of the day it
          // was booked, the clerk's as of today.
          if (data::same_evening(p.date, booked, date, today)) {
            return decision{data::cancel_salon_entry{p, {reason}},
                            {},
                            "The salon booking of " + shown_text(p.date) +
                                " is cancelled: it is removed from " + std::string(data::party_file) + "."};
          }
        }
        return refuse("the salon is not booked on " + shown_text(date) + "; nothing was changed");
      },
      out, err, &journal_lines);
}

int refund(std::int32_t receipt, const std::string& reason, std::ostream& out, std::ostream& err) {
  // These four variables are what the journal says about `receipt`. They live outside the lambda
  // because the reader fills them in more than one step, and the reset callback must put back all
  // four, or a second read from the start would judge by leftovers of the first.
  std::optional<data::checkout_entry> checkout;
  std::optional<std::int32_t> credit_note;  // the credit note of `receipt`, if any
  bool voided = false;
  bool is_credit_note = false;
  journal_reader lines(
      [&](const data::journal_entry& e) {
        // Lines are only noted here, not judged: a void or a credit note may stand after the
        // checkout it names, so an answer given at the checkout would be too early.
        if (const auto* c = std::get_if<data::checkout_entry>(&e.body);
            c != nullptr && c->receipt == receipt) {
          checkout = *c;
        } else if (const auto* v = std::get_if<data::void_entry>(&e.body);
                   v != nullptr && v->receipt == receipt) {
          voided = true;
        } else if (const auto* r = std::get_if<data::refund_entry>(&e.body)) {
          // One refund line is looked at from both sides: as the credit note for `receipt`, and as
          // the owner of the number `receipt`. If credit note 12 refunds receipt 7, asking for 7
          // sets credit_note to 12, and asking for 12 sets is_credit_note.
          if (r->refunded == receipt && !credit_note) credit_note = r->receipt;
          if (r->receipt == receipt) is_credit_note = true;
        }
      },
      [&] {
        checkout.reset();
        credit_note.reset();
        voided = false;
        is_credit_note = false;
      });
  return correct(
      [&](std::ifstream& /*in*/) {
        const data::journal_pass pass = lines.read_rest();
        if (!data::records_known(pass.ended)) {
          return refuse(read_refusal(data::journal_file));
        }
        const std::string number = std::to_string(receipt);
        // Tested before the missing checkout, because a credit note's number has no checkout line
        // of its own and would otherwise be answered with "there is no receipt".
        if (is_credit_note) return refuse("receipt " + number + " is a credit note, which is not refunded");
        if (!checkout) {
          return refuse("there is no receipt " + number + " in " + std::string(data::journal_file));
        }
        if (voided) return refuse("receipt " + number + " is void: it took no money to refund");
        if (credit_note) {
          return refuse("receipt " + number + " is refunded already, by credit note " +
                        std::to_string(*credit_note));
        }
        // The number is asked for only once the receipt has passed the checks above.
        const auto next = data::next_receipt();
        if (!next) return refuse("no receipt number can be taken; nothing was changed");
        // Each amount is negated from the stored bill, not worked out again by the rules, so the
        // two cancel exactly: a sub-total of 200 with a discount of 20 becomes -200 and -20. The
        // rooms are copied as they were.
        const data::refund_entry r{
            *next,
            receipt,
            checkout->rooms,
            {negated(checkout->bill.sub_total), negated(checkout->bill.discount), negated(checkout->bill.tax),
             negated(checkout->bill.service_tax), negated(checkout->bill.total)},
            {reason}};
        return decision{r,
                        {},
                        "Credit note " + std::to_string(r.receipt) + " refunds receipt " + number +
                            ": total " + money_text(r.bill.total) + ". Print it with: hotel receipt " +
                            std::to_string(r.receipt)};
      },
      out, err, &lines);
}

int reverse_charge(std::int32_t charge, const std::string& reason, std::ostream& out, std::ostream& err) {
  bool reversed = false;
  journal_reader lines(
      [&](const data::journal_entry& e) {
        if (const auto* r = std::get_if<data::reverse_entry>(&e.body); r != nullptr && r->charge == charge) {
          reversed = true;
        }
      },
      [&reversed] { reversed = false; });
  return correct(
      [&](std::ifstream& in) {
        std::optional<data::charge_record> found;
        std::int32_t count = 0;
        const auto pass =
            data::read_pass<data::charge_record>(in, data::shipping_file, [&](const data::charge_record& c) {
              // A charge is known only by its position, counted from 1, so a `charge` of 0 or
              // below matches nothing and ends in the refusal below. Counting goes on past the
              // match, since that refusal names how many charges there are.
              if (++count == charge) found = c;
            });
        if (auto why = pass_refusal(data::shipping_file, pass); !why.empty()) return refuse(why);
        // Past a damaged line the charges are not numbered as the clerk saw them.
        if (pass.damage) return refuse(damaged(*pass.damage));
        const std::string number = std::to_string(charge);
        if (!found) {
          return refuse("there is no charge " + number + ": " + std::string(data::shipping_file) + " holds " +
                        std::to_string(count) + (count == 1 ? " charge" : " charges"));
        }
        // Whether the charge was reversed is known only from the journal; the data file's record
        // does not show it. `reversed` is therefore not looked at until the rest is read.
        const data::journal_pass journal = lines.read_rest();
        if (!data::records_known(journal.ended)) {
          return refuse(read_refusal(data::journal_file));
        }
        if (reversed) return refuse("charge " + number + " is reversed already");
        const data::charge_record reversal{found->branch, negated(found->amount), negated(found->fee)};
        return decision{data::reverse_entry{charge, reversal, {reason}},
                        {},
                        "Charge " + number + " (" + shown_text(found->branch) + ' ' +
                            money_text(found->amount) + ") is reversed: " + std::string(data::shipping_file) +
                            " has it again with " + money_text(reversal.amount) + " and fee " +
                            money_text(reversal.fee) + "."};
      },
      out, err, &lines);
}

int correct_payroll(char job, double hours, const std::string& reason, std::ostream& out, std::ostream& err) {
  return correct(
      [&](std::ifstream& in) {
        // An unknown job is refused before the file is read, as it has no rate to work out pay
        // from.
        const auto rate = data::rules::hourly_rate(job);
        if (!rate) return refuse(std::string("there is no job ") + job);
        const data::rules::pay p = data::rules::pay_of(hours, *rate);
        const data::payroll_record entry{job, hours, p.deduction, p.pay_roll};
        // The totals start as the correction itself and every stored record of the job is added,
        // so several records of one job are summed. With 40 hours stored and -8 given, they end at
        // 32. Deduction and pay are summed as stored, not worked out again from the new hours.
        data::payroll_record totals = entry;
        // Kept apart from the totals, which already include the correction, so that a refusal can
        // say what the job has now.
        double stored_hours = 0;
        const auto pass = data::read_pass<data::payroll_record>(in, data::accounting_file,
                                                                [&](const data::payroll_record& r) {
                                                                  if (r.job != job) return;
                                                                  stored_hours += r.hours;
                                                                  totals.hours += r.hours;
                                                                  totals.deduction += r.deduction;
                                                                  totals.pay_roll += r.pay_roll;
                                                                });
        if (auto why = pass_refusal(data::accounting_file, pass); !why.empty()) return refuse(why);
        // A damaged line may hold this job's totals.
        if (pass.damage) return refuse(damaged(*pass.damage));
        // "1 hour", "2 hours", "0.5 hours".
        const auto hours_text = [](double h) {
          const std::string text = quantity_text(h);
          return text + (text == "1" || text == "-1" ? " hour" : " hours");
        };
        // Hours below 0 (as the Accounting screen may leave them) may still be
        // added to; only a taking back may not leave fewer than 0.
        if (hours < 0 && totals.hours < 0) {
          // Nothing is stored: the result is said in six digits, without the binary noise.
          double left = totals.hours;
          // The total is written as text and read back, which rounds it: 0.3 stored with 0.4 taken
          // back leaves -0.10000000000000003, said as -0.1. `left` starts as the unrounded total,
          // and the status of the read is not used.
          static_cast<void>(data::read_real(data::format_shown_real(totals.hours), left));
          return refuse(std::string("job ") + job + " has " + hours_text(stored_hours) + "; taking back " +
                        quantity_text(-hours) + " would leave " + hours_text(left) + ", below 0");
        }
        // Adding very large figures can overflow to infinity, and a NaN compares false in the test
        // above, so both are looked for here before anything is journalled.
        if (!std::isfinite(totals.hours) || !std::isfinite(totals.deduction) ||
            !std::isfinite(totals.pay_roll)) {
          return refuse(std::string("job ") + job + "'s totals would be too large to store");
        }
        // The entry holds both the correction alone and the job's new totals. The message gives
        // the hours without their sign, as the words carry it: -8 is said as "8 hours taken back".
        return decision{data::correct_payroll_entry{entry, totals, {reason}},
                        {},
                        std::string("Job ") + job + ": " + hours_text(std::abs(hours)) + ' ' +
                            (hours < 0 ? "taken back" : "added") + "; its totals are now " +
                            hours_text(totals.hours) + ", deduction " + money_text(totals.deduction) +
                            ", pay roll " + money_text(totals.pay_roll) + "."};
      },
      out, err);
}

}  // namespace report
