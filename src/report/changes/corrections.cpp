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
#include "report/reads/command_files.h"
#include "report/reads/document.h"

namespace report {

namespace {

/// What a correction decided under the lock: its entry, or why it is refused.
struct decision {
  std::optional<data::entry_body> entry;
  std::string refused;  ///< the line on `err`, without "hotel: "
  std::string done;     ///< the line on `out` once the change is made
};

decision refuse(std::string why) { return {std::nullopt, std::move(why), {}}; }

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
  if (!data::records_known(pass.ended)) {
    return read_refusal(file);
  }
  return {};
}

/// What a correction reads of journal.txt, read for the most part before
/// its write step takes the exclusive lock, so that no clerk waits on a read
/// of the whole journal. The journal only grows, and each line is written
/// whole under the exclusive lock: what it holds up to its end in a shared
/// step, when that end is a line's, stays as it is, and in the write step
/// only the lines past it can be new. The last bytes read ahead are read
/// again in the write step to confirm that the journal is the one read
/// ahead; when it is not (or it ended in a line a crash cut, which settling
/// removes), it is read whole under the lock, as it is when the shared step
/// could not be had.
class journal_reader {
 public:
  using entry_reader = std::function<void(const data::journal_entry&)>;

  /// `on_entry` takes each entry in journal order; `start_over` forgets
  /// what it took, for a read from the journal's start again.
  journal_reader(entry_reader on_entry, std::function<void()> start_over)
      : on_entry_(std::move(on_entry)), start_over_(std::move(start_over)) {}

  /// Reads the journal ahead, up to its end in one shared step of the lock,
  /// then the lines written meanwhile in a second, short one.
  void read_ahead(const data::lock_wait_notice& notice) {
    std::optional<data::snapshot> journal;
    {
      const data::folder_lock lock(data::lock_mode::shared, notice);
      if (!lock.held()) return;
      journal.emplace(data::journal_file, data::fs::file_changes::appended);
      if (!journal->opened() || !journal->regular() || !note_end()) return;
    }
    ahead_ = read_entries(*journal, on_entry_);
    read_ahead_ = data::records_known(ahead_.ended) && data::file_opened(ahead_.ended);
    if (!read_ahead_) {
      start_over_();
      return;
    }
    catch_up(notice);
  }

  /// In the write step: reads the lines written since the read ahead, or the
  /// whole journal when it was not read ahead or is not the one read.
  data::journal_pass read_rest() {
    if (read_ahead_) {
      if (auto tail = read_tail()) {
        if (tail->ended == data::outcome::done) tail->ended = ahead_.ended;
        return *tail;
      }
      start_over_();
    }
    return data::read_journal(data::journal_file, on_entry_);
  }

 private:
  /// The lines past what was read ahead, when the journal still holds what
  /// was read ahead where it was; nothing when it does not.
  std::optional<data::journal_pass> read_tail() {
    std::ifstream in;
    data::journal_pass tail;
    if (!data::detail::open_journal(in, data::journal_file, tail) || !same_start(in) || !in.seekg(size_)) {
      return std::nullopt;
    }
    return data::read_journal(in, on_entry_);
  }

  /// The step between the read ahead and the write step: a pass over a long
  /// journal takes long enough for the lines written meanwhile to be many,
  /// and for the code and data of the write step's reads to leave the
  /// processor's caches, which doubled their time in the lock. Here, in a
  /// second shared step, the lines written since are read and the journal's
  /// end is noted again, so that the write step reads only what is written
  /// in between, by the same reads run just before.
  void catch_up(const data::lock_wait_notice& notice) {
    const data::folder_lock lock(data::lock_mode::shared, notice);
    if (!lock.held()) return;  // the write step reads the rest from the first end
    const std::optional<data::journal_pass> tail = read_tail();
    if (tail && data::records_known(tail->ended) && note_end()) {
      if (tail->ended != data::outcome::done) ahead_.ended = tail->ended;
      return;
    }
    read_ahead_ = false;
    start_over_();
  }

  /// The bytes at the end of what was read ahead that are read again.
  static constexpr std::streamoff kept_bytes = 64;

  /// Notes the journal's size and last bytes: false when it ends in no line
  /// break (a line a crash cut, or none at all).
  bool note_end() {
    std::ifstream in(std::string(data::journal_file), std::ios::in | std::ios::binary);
    if (!in.is_open() || !in.seekg(0, std::ios::end)) return false;
    size_ = in.tellg();
    const std::streamoff kept = std::min(size_, kept_bytes);
    last_bytes_.resize(static_cast<std::size_t>(kept));
    if (size_ <= 0 || !in.seekg(size_ - kept) || !in.read(last_bytes_.data(), kept)) return false;
    return last_bytes_.back() == '\n';
  }

  /// True when the journal open on `in` still holds the last bytes read ahead where they were.
  bool same_start(std::ifstream& in) const {
    const auto kept = static_cast<std::streamoff>(last_bytes_.size());
    if (!in.seekg(0, std::ios::end) || in.tellg() < size_ || !in.seekg(size_ - kept)) return false;
    std::string now(last_bytes_.size(), '\0');
    return in.read(now.data(), kept) && now == last_bytes_;
  }

  entry_reader on_entry_;
  std::function<void()> start_over_;
  bool read_ahead_ = false;
  data::journal_pass ahead_;
  std::streamoff size_ = 0;
  std::string last_bytes_;
};

/// A long wait told once, whichever of a correction's two steps waits.
class told_once {
 public:
  explicit told_once(std::ostream& err) : line_(long_wait_line(err)) {}
  [[nodiscard]] data::lock_wait_notice notice() {
    return {[this] {
              if (!told_) line_.show();
              told_ = true;
            },
            {}};
  }

 private:
  data::lock_wait_notice line_;
  bool told_ = false;
};

/// What a correction's write step came to: its decision, and how the commit
/// of its entry ended (lock_failed when the step could not begin: the lock
/// not had, or a change a crash left not settled).
struct step_end {
  decision made;
  data::outcome committed = data::outcome::lock_failed;
};

/// The write step of a correction: decides the change by `decide(in)`, `in`
/// the stream of its read passes, and commits it; then, with the lock
/// released, says how it ended.
/// `journal`, when given, is read ahead before the step and its rest in it.
int correct(const std::function<decision(std::ifstream&)>& decide, std::ostream& out, std::ostream& err,
            journal_reader* journal = nullptr) {
  told_once wait(err);
  // Who makes the change and where are looked up once a run (the login
  // records, the password file, the terminal's name, the time zone): here,
  // so that the write step only reads the clock.
  static_cast<void>(data::current_origin());
  if (journal != nullptr) journal->read_ahead(wait.notice());
  const step_end ended = data::write_step(wait.notice(), step_end{}, [&decide] {
    std::ifstream in;
    step_end step{decide(in), data::outcome::done};
    if (step.made.entry) step.committed = data::commit(*step.made.entry);
    return step;
  });
  if (ended.committed == data::outcome::lock_failed) {
    err << "hotel: the data files could not be locked or settled; nothing was changed\n";
    return data::exit_status::failed;
  }
  const decision& d = ended.made;
  if (!d.entry) {
    err << "hotel: " << d.refused << '\n';
    return data::exit_status::failed;
  }
  if (ended.committed != data::outcome::done && ended.committed != data::outcome::unconfirmed) {
    const std::string_view file = data::file_of(*d.entry);
    // A journal that is there and cannot be opened to be written to (one
    // made read-only) is what stopped the change, not its data file.
    const bool journal_shut = data::is_file(data::journal_file) &&
                              !std::ofstream(std::string(data::journal_file), std::ios::app).is_open();
    return change_status(err, file.empty() || journal_shut ? data::journal_file : file, ended.committed);
  }
  // A change that stands unconfirmed is said as made, and then that the disk did not confirm it.
  out << d.done << '\n';
  out.flush();
  const std::string_view file = data::file_of(*d.entry);
  return change_status(err, file.empty() ? data::journal_file : file, ended.committed);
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
              if (g.room == room && !found) found = g;
            });
        if (auto why = pass_refusal(data::information_file, pass); !why.empty()) return refuse(why);
        // The file is rewritten without the booking: a damaged line would be lost.
        if (pass.damage) return refuse(damaged(*pass.damage));
        if (!found) return refuse("room " + std::to_string(room) + " is not booked; nothing was changed");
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
  journal_reader journal_lines([&salon](const data::journal_entry& e) { salon.add(e); },
                               [&salon] { salon.clear(); });
  return correct(
      [&](std::ifstream& in) {
        std::vector<data::party_record> parties;
        const auto pass = data::read_pass<data::party_record>(
            in, data::party_file, [&](const data::party_record& p) { parties.push_back(p); });
        if (auto why = pass_refusal(data::party_file, pass); !why.empty()) return refuse(why);
        const data::journal_pass journal = journal_lines.read_rest();
        if (!data::records_known(journal.ended)) salon.clear();
        const auto& lines = salon.lines();
        // The file is rewritten without the booking: a damaged line would be lost.
        if (pass.damage) return refuse(damaged(*pass.damage));
        const data::calendar_date today = data::today();
        for (std::size_t at = 0; at < parties.size(); ++at) {
          const data::party_record& p = parties[at];
          data::calendar_date booked = today;
          if (const auto line_at = data::salon_line_of(at, parties.size(), lines.size())) {
            const auto& [line, time] = lines[*line_at];
            const auto day = data::day_of_time(time);
            if (line == data::format_record(p) && day && !(today < *day)) booked = *day;
          }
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
  std::optional<data::checkout_entry> checkout;
  std::optional<std::int32_t> credit_note;  // the credit note of `receipt`, if any
  bool voided = false;
  bool is_credit_note = false;
  journal_reader lines(
      [&](const data::journal_entry& e) {
        if (const auto* c = std::get_if<data::checkout_entry>(&e.body);
            c != nullptr && c->receipt == receipt) {
          checkout = *c;
        } else if (const auto* v = std::get_if<data::void_entry>(&e.body);
                   v != nullptr && v->receipt == receipt) {
          voided = true;
        } else if (const auto* r = std::get_if<data::refund_entry>(&e.body)) {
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
        if (is_credit_note) return refuse("receipt " + number + " is a credit note, which is not refunded");
        if (!checkout) {
          return refuse("there is no receipt " + number + " in " + std::string(data::journal_file));
        }
        if (voided) return refuse("receipt " + number + " is void: it took no money to refund");
        if (credit_note) {
          return refuse("receipt " + number + " is refunded already, by credit note " +
                        std::to_string(*credit_note));
        }
        const auto next = data::next_receipt();
        if (!next) return refuse("no receipt number can be taken; nothing was changed");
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
        const auto rate = data::rules::hourly_rate(job);
        if (!rate) return refuse(std::string("there is no job ") + job);
        const data::rules::pay p = data::rules::pay_of(hours, *rate);
        const data::payroll_record entry{job, hours, p.deduction, p.pay_roll};
        data::payroll_record totals = entry;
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
          static_cast<void>(data::read_real(data::format_shown_real(totals.hours), left));
          return refuse(std::string("job ") + job + " has " + hours_text(stored_hours) + "; taking back " +
                        quantity_text(-hours) + " would leave " + hours_text(left) + ", below 0");
        }
        if (!std::isfinite(totals.hours) || !std::isfinite(totals.deduction) ||
            !std::isfinite(totals.pay_roll)) {
          return refuse(std::string("job ") + job + "'s totals would be too large to store");
        }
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
