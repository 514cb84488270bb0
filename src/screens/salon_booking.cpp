#include "screens/salon_booking.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/layout.h"
#include "data/books/journal.h"
#include "data/books/journal_reading.h"
#include "data/books/journalled_change.h"
#include "data/books/salon_lines.h"
#include "data/records/file_procedures.h"
#include "data/records/files.h"
#include "data/records/record_io.h"
#include "data/records/records.h"
#include "data/rules/rules.h"
#include "data/rules/salon_date.h"
#include "screens/common.h"
#include "screens/prompt.h"
#include "screens/refusal.h"
#include "screens/steps.h"

namespace screens {

namespace {

constexpr std::string_view salon_rule = "**********************";

/// On the line before the salon's figure is asked again.
constexpr std::string_view no_duration_line = "The duration must be more than 0 hours.";
constexpr std::string_view negative_price_line = "The price per hour cannot be negative.";
constexpr std::string_view too_large_total_line =
    "The total for these hours would be too large to be kept to the cent.";

constexpr std::string_view not_a_date = "This is not a date on the calendar.";
constexpr std::string_view passed_date = "This evening has passed.";

/// What the salon's step did with one date.
struct salon_step {
  /// How the conflict pass over party.txt ended; lock_failed when it was not made.
  data::outcome read = data::outcome::lock_failed;
  /// done when the party record was appended, or the date is `taken`;
  /// cannot_open or unreadable when party.txt could not be read through,
  /// and nothing is appended;
  /// damaged when party.txt holds a damaged line, which may hold the date:
  /// while it is there nothing is appended; write_failed when the record
  /// could not be appended, lock_failed when the lock was not had.
  data::outcome ended = data::outcome::lock_failed;
  bool taken = false;  ///< a stored party record holds the date
  /// For `damaged`: the first damaged line of party.txt.
  std::optional<data::damaged_line> damage;
};

/// A stored party record whose date has no year and the day and month of
/// the evening asked for: which evening it holds depends on the day it was
/// booked.
struct undated_record {
  std::size_t index;  ///< among the records of party.txt
  data::party_record party;
};

/// Whether one of the `undated` records of party.txt (`records` in all,
/// nothing when they are not all known) holds the evening `date` typed
/// `today` names. Each is read against the day of its booking's journal
/// line: booked last year, 12/05 was last May's evening and does not hold
/// this year's. A record the journal does not hold (booked before it began,
/// the journal cannot be read, or the records are not all known) is read
/// against today, the evening it may still hold: no evening is taken twice.
bool undated_taken(const std::vector<undated_record>& undated, std::optional<std::size_t> records,
                   std::string_view date, data::calendar_date today) {
  data::salon_lines salon;  // the salon lines' records and times
  if (records) {
    const data::journal_pass journal =
        data::read_journal(data::journal_file, [&salon](const data::journal_entry& e) { salon.add(e); });
    if (!data::records_known(journal.ended)) salon.clear();
  }
  const auto& lines = salon.lines();
  return std::ranges::any_of(undated, [&](const undated_record& u) {
    data::calendar_date booked = today;
    if (const auto at = data::salon_line_of(u.index, records.value_or(0), lines.size())) {
      const auto& [line, time] = lines[*at];
      const auto day = data::day_of_time(time);
      if (line == data::format_record(u.party) && day && !(today < *day)) booked = *day;
    }
    return data::same_evening(u.party.date, booked, date, today);
  });
}

/// The conflict pass and the append of the party record under one exclusive
/// lock, so that no other terminal can book the date in between.
salon_step book_date(console::console& con, std::ifstream& parties_in, const data::party_record& party) {
  return write_step(con, salon_step{}, [&] {
    salon_step step;
    const data::calendar_date today = data::today();
    const data::salon_evening wanted = data::read_salon_date(party.date, today);
    std::vector<undated_record> undated;
    std::size_t records = 0;
    const auto pass =
        data::read_pass<data::party_record>(parties_in, data::party_file, [&](const data::party_record& p) {
          const data::salon_evening stored = data::read_salon_date(p.date, today);
          if (stored.yearless && wanted.form == data::date_form::evening &&
              stored.evening.month == wanted.evening.month && stored.evening.day == wanted.evening.day) {
            undated.push_back({records, p});
          } else {
            step.taken = data::same_evening(p.date, today, party.date, today);
          }
          ++records;
          return !step.taken;
        });
    step.read = pass.ended;
    step.damage = pass.damage;
    // Records that could not be read may hold the date: nothing is booked over them.
    if (!data::records_known(step.read)) {
      step.ended = step.read;
      return step;
    }
    // Past a damaged line the records cannot be matched with the journal's.
    if (!step.taken && !undated.empty()) {
      step.taken =
          undated_taken(undated, step.damage ? std::nullopt : std::optional(records), party.date, today);
    }
    if (step.taken) {
      step.ended = data::outcome::done;
    } else if (step.damage) {
      step.ended = data::outcome::damaged;
    } else {
      step.ended = data::commit(data::salon_entry{party});
    }
    return step;
  });
}

/// Asks the salon's date until it is a calendar date or no date at all (a
/// word such as Christmas, kept as typed): numbers that name no day of the
/// calendar are refused with not_a_date.
std::string ask_salon_date(console::console& con) {
  const prompt show = stream_prompt(con, "Date(DD/MM): ");
  for (;;) {
    std::string date = ask_word(con, show);
    const data::calendar_date today = data::today();
    const data::salon_evening evening = data::read_salon_date(date, today);
    const bool passed = evening.form == data::date_form::evening && evening.evening < today;
    if (evening.form != data::date_form::off_calendar && !passed) return date;
    con.in().ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    show.note(passed ? passed_date : not_a_date);
  }
}

}  // namespace

void book_salon(console::console& con, std::ifstream& parties_in) {
  con.out() << '\n';
  data::party_record party;
  party.duration = ask_number<double>(con, stream_prompt(con, "Duration: "), [](double duration) {
    // Written so that a duration that is not a number is refused too.
    return duration > 0 ? taken : refusal{no_duration_line};
  });
  party.price_per_hour =
      ask_number<double>(con, stream_prompt(con, "Price(per hour): "), [&party](double price) {
        if (price < 0) return refusal{negative_price_line};
        if (!data::rules::amount_kept(price)) return refusal{too_large_amount_line()};
        return data::rules::amount_kept(data::rules::salon_total(party.duration, price))
                   ? taken
                   : refusal{too_large_total_line};
      });
  party.date = ask_salon_date(con);
  con.out() << "\n\n";
  const double total = data::rules::salon_total(party.duration, party.price_per_hour);
  con.out() << salon_rule << '\n'
            << "Total: " << data::format_shown_money(total) << '\n'
            << salon_rule << '\n';
  const salon_step step = book_date(con, parties_in, party);
  if (!data::file_opened(step.read)) con.out() << open_error << '\n';
  if (step.taken) {
    con.textcolor(console::red);
    con.cprintf("The party time is conflicted.Please choose another time.");
    con.out() << '\n';
  } else if (step.ended != data::outcome::done && step.ended != data::outcome::cannot_open) {
    // A party.txt that could not be opened is said once, above.
    con.out() << outcome_message(step.ended, step.damage) << '\n';
  }
}

}  // namespace screens
