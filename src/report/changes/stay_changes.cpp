/*
 * Changes the length of a booked room's stay or the words of its guest, each as one correction.
 * Both public calls hand `correct` a callable that reads information.txt through record_of, tests
 * the change step by step, and returns either a refusal or a decision: the journal entry and the
 * line for the clerk. A change of stay also follows the journal, which tells the arrival, and, for
 * a lengthening, the reservations. The tests come before the decision is built, so a refusal at
 * one of them leaves no change to write.
 */
#include "report/changes/stay_changes.h"

#include <fstream>
#include <optional>
#include <string>
#include <utility>

#include "data/books/apply.h"
#include "data/books/journal.h"
#include "data/books/reservation_book.h"
#include "data/records/file_procedures.h"
#include "data/records/files.h"
#include "data/records/records.h"
#include "data/rules/calendar.h"
#include "data/rules/room_nights.h"
#include "data/rules/rules.h"
#include "report/changes/change_step.h"
#include "report/reads/bookings.h"
#include "report/reads/document.h"

namespace report {

namespace {

/// The room's record in information.txt, when it has exactly one.
struct room_record {
  // Set exactly when `refused` is empty: record_of fills one or the other, so callers test `guest`
  // and pass `refused` on as it is.
  std::optional<data::guest_record> guest;
  std::string refused;  ///< why the room's record cannot be changed; empty when it can
};

/// Reads the room's record under the lock. The file is rewritten with the
/// record changed: a damaged line would be lost, and a room with two records
/// could not tell which one a change meant.
room_record record_of(std::ifstream& in, std::int32_t room) {
  std::optional<data::guest_record> found;
  int records = 0;
  const auto pass =
      data::read_pass<data::guest_record>(in, data::information_file, [&](const data::guest_record& g) {
        if (g.room != room) return;
        // Counts on past the first match, so that the refusal for a room booked twice can give the
        // number of records; `found` keeps the first.
        if (++records == 1) found = g;
      });
  if (auto why = pass_refusal(data::information_file, pass); !why.empty()) return {std::nullopt, why};
  // Damage is ruled out before the room is called not booked: the line that does not read might be
  // this room's own.
  if (pass.damage) return {std::nullopt, damaged(*pass.damage)};
  const std::string number = std::to_string(room);
  if (!found) return {std::nullopt, "room " + number + " is not booked; nothing was changed"};
  if (records > 1) {
    return {std::nullopt, "room " + number + " has " + std::to_string(records) + " records in " +
                              std::string(data::information_file) +
                              "; hotel check names them; nothing was changed"};
  }
  return {found, {}};
}

std::string guest_name(const data::guest_record& g) {
  return shown_text(g.first_name) + ' ' + shown_text(g.family_name);
}

std::string days_text(std::int32_t days) { return std::to_string(days) + (days == 1 ? " day" : " days"); }

/// Why the nights a lengthening adds cannot be had: the first reservation of
/// the room over them; empty when none is.
std::string reserved_refusal(std::ifstream& in, const data::rules::room_hold& added) {
  const data::reservation_found over = data::reservation_over(in, added);
  if (over.reservation) {
    const data::reservation_record& r = *over.reservation;
    return "room " + std::to_string(r.room) + " is reserved from " + shown_text(r.arrival) +
           " by reservation " + std::to_string(r.number) + " (" + shown_text(r.first_name) + ' ' +
           shown_text(r.family_name) + "); nothing was changed";
  }
  // The pass's own faults matter when no reservation was found; one found over the nights is
  // reason enough to refuse.
  if (auto why = pass_refusal(data::reservations_file, over.pass); !why.empty()) return why;
  // A damaged line may hold a reservation of this very room.
  if (over.pass.damage) return damaged(*over.pass.damage);
  return {};
}

}  // namespace

int change_stay(std::int32_t room, std::int32_t days, const std::string& reason, std::ostream& out,
                std::ostream& err) {
  // Declared before the reader, whose callables hold it by reference: one shows it each journal
  // entry, the other empties it.
  room_stay stay(room);
  journal_reader journal([&stay](const data::journal_entry& e) { static_cast<void>(stay.see(e)); },
                         [&stay] { stay.clear(); });
  return correct(
      [&](std::ifstream& in) {
        if (days < 1) return refuse("a stay is at least 1 day; nothing was changed");
        const room_record found = record_of(in, room);
        if (!found.guest) return refuse(found.refused);
        const data::guest_record& g = *found.guest;
        const std::string number = std::to_string(room);
        if (g.days == days) return refuse("room " + number + "'s stay is " + days_text(days) + " already");
        const double stay_total = data::rules::stay_charge(g.charge_per_day, days);
        if (!data::rules::amount_kept(stay_total) || !data::rules::bill_finite(stay_total)) {
          return refuse("the charge for " + days_text(days) + " would be too large to be kept to the cent");
        }
        // Fills `stay` through the reader's callable, so it has to come before line_of asks for
        // the room's line. `arrived` stays empty when the pass ended without the records known,
        // when no line matches the record, or when its date is no day; the change can still be
        // made then.
        const data::journal_pass read = journal.read_rest();
        std::optional<std::int64_t> arrived;
        if (data::records_known(read.ended)) {
          if (const auto line = stay.line_of(g)) arrived = data::day_number(arrival_date(*line));
        }
        // With arrival day 100, 3 days stored and 5 asked for, the hold starts on day 103 for 2
        // nights, 103 and 104, and the new due out is 105. A shortening adds no night, so it skips
        // the reservations.
        if (days > g.days) {
          // The nights added, from the due out as it stood; where the journal
          // does not tell the arrival, every night from today on, which
          // holds them all.
          const data::rules::room_hold added =
              arrived ? data::rules::room_hold{room, *arrived + g.days, days - g.days}
                      : data::rules::room_hold{room, data::day_number(data::today()), days};
          if (auto why = reserved_refusal(in, added); !why.empty()) return refuse(why);
        }
        std::string done = "Room " + number + " (" + guest_name(g) + ") stays " + days_text(days) +
                           " instead of " + std::to_string(g.days);
        if (arrived) done += ": due out " + data::format_day(data::day_numbered(*arrived + days));
        return decision{data::change_stay_entry{g, days, {reason}}, {}, done + '.'};
      },
      out, err, &journal);
}

int change_guest(std::int32_t room, const guest_words& words, const std::string& reason, std::ostream& out,
                 std::ostream& err) {
  return correct(
      [&](std::ifstream& in) {
        const room_record found = record_of(in, room);
        if (!found.guest) return refuse(found.refused);
        const data::guest_record& g = *found.guest;
        // A word not given falls back to the stored one, so the entry carries all four; a request
        // with no words at all therefore ends as the refusal below.
        const data::change_guest_entry change{g,
                                              words.first_name.value_or(g.first_name),
                                              words.family_name.value_or(g.family_name),
                                              words.city.value_or(g.city),
                                              words.telephone.value_or(g.telephone),
                                              {reason}};
        const data::guest_record after = data::changed_guest(change);
        if (data::same_record(after, g)) {
          return refuse("room " + std::to_string(room) + "'s guest has these words already");
        }
        return decision{change,
                        {},
                        "Room " + std::to_string(room) + " is now " + guest_name(after) + " of " +
                            shown_text(after.city) + ", telephone " + shown_text(after.telephone) + " (was " +
                            guest_name(g) + " of " + shown_text(g.city) + ", telephone " +
                            shown_text(g.telephone) + ")."};
      },
      out, err);
}

}  // namespace report
