/*
 * Decides the four changes to a reservation: making one, checking it in, cancelling it and marking
 * it a no-show. Each command sets up a reservation_history with a journal_reader that feeds it,
 * then hands `correct` a lambda that reads the files and returns either a refusal or a decision:
 * one journal entry and the sentence for the clerk. The lambdas write no file themselves. Each has
 * the journal read to its end before it asks the history anything, since the answers are right
 * only once the last lines are in.
 */
#include "report/changes/reservations.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "data/books/journal.h"
#include "data/books/journalled_change.h"
#include "data/books/reservation_book.h"
#include "data/records/exit_status.h"
#include "data/records/file_procedures.h"
#include "data/records/files.h"
#include "data/records/number_text.h"
#include "data/records/record_io.h"
#include "data/records/room_types.h"
#include "data/rules/calendar.h"
#include "data/rules/room_nights.h"
#include "data/rules/rules.h"
#include "report/changes/change_step.h"
#include "report/reads/document.h"

namespace report {

namespace {

// A view goes to a stream as it is, but `+` does not join it to a std::string in C++17 or C++20,
// hence the std::string(...) around it in the refusals.
constexpr std::string_view nothing_changed = "; nothing was changed";

// Turns the day numbers that the arithmetic on nights works in back into the text a message shows.
std::string day_text(std::int64_t day) { return data::format_day(data::day_numbered(day)); }

/// "3 nights", "1 night".
std::string nights_text(std::int32_t nights) {
  return std::to_string(nights) + (nights == 1 ? " night" : " nights");
}

// Names reach the messages through this one function, so both parts pass shown_text first.
std::string guest_name(std::string_view first, std::string_view family) {
  return shown_text(first) + ' ' + shown_text(family);
}

/// The type whose range holds `room`; nothing for a number no room has.
std::optional<data::room_type> type_of_room(std::int32_t room) {
  // Both ends of a range belong to it: with S 100-199 and D 200-399, room 199 gives S and room 200
  // gives D.
  const auto found = std::find_if(data::room_types.begin(), data::room_types.end(), [room](const auto& t) {
    return t.first_room <= room && room <= t.last_room;
  });
  if (found == data::room_types.end()) return std::nullopt;
  return *found;
}

// The match is exact, so case counts. `reserve` passes a blank when no type was given, which
// matches none of the letters S, D and T.
std::optional<data::room_type> type_of_letter(char letter) {
  const auto found = std::find_if(data::room_types.begin(), data::room_types.end(),
                                  [letter](const auto& t) { return t.letter == letter; });
  if (found == data::room_types.end()) return std::nullopt;
  return *found;
}

/// "S 100-199, D 200-399 or T 400-499": the rooms the hotel has.
std::string room_ranges() {
  std::string text;
  for (std::size_t i = 0; i < data::room_types.size(); ++i) {
    const data::room_type& t = data::room_types[i];
    // With three types, nothing goes before the first, ", " before the second (i is 1) and " or "
    // before the last (i is 2).
    if (i != 0) text += i + 1 == data::room_types.size() ? " or " : ", ";
    // The letter is made a string first: a char plus ' ' would add two integers.
    text += std::string(1, t.letter) + ' ' + std::to_string(t.first_room) + '-' + std::to_string(t.last_room);
  }
  return text;
}

/// What the journal tells a reservation command, read for the most part
/// ahead of its write step: the highest reservation number given, the line
/// that ended the number asked about, and when each room's stay began (the
/// last line that added a guest record of it).
class reservation_history {
 public:
  // `asked` is empty for a command that asks about no number, as in `reserve`. An empty optional
  // never equals an entry's number, so ended() then stays empty.
  explicit reservation_history(std::optional<std::int32_t> asked) : asked_(asked) {}

  // Takes the entries in the order of the journal: for the stays and for the ending, a later line
  // replaces what an earlier one left.
  void add(const data::journal_entry& e) {
    if (const data::guest_record* g = data::guest_added(e.body)) {
      // The record is kept as formatted text beside the line's time, so that stay_began can tell
      // whether the room's record in information.txt is still the one this line added.
      stays_[g->room] = {data::format_record(*g), e.time};
    }
    // Looked up only after the guest part above, because an entry without a reservation number may
    // still begin a stay and would be lost behind the return.
    const auto number = data::reservation_of(e.body);
    if (!number) return;
    // These two kinds give a number; any other entry that carries one is taken as its end. The
    // maximum makes the result independent of the order in which the numbers appear.
    if (std::holds_alternative<data::reserve_entry>(e.body) ||
        std::holds_alternative<data::opening_reservation>(e.body)) {
      last_ = std::max(last_, *number);
    } else if (asked_ == number) {
      ended_ = ending_words(e.body) + " at " + e.time;
    }
  }

  // Drops what the lines told but keeps asked_, which is the question and not an answer, so the
  // same history can be filled again from the first line.
  void clear() {
    last_ = 0;
    ended_.clear();
    stays_.clear();
  }

  /// The highest number the journal gave; 0 for none.
  [[nodiscard]] std::int32_t last() const noexcept { return last_; }

  /// "was checked in at 2027-03-10T14:00:00+01:00": what ended the number
  /// asked about, empty when no line did.
  [[nodiscard]] const std::string& ended() const noexcept { return ended_; }

  /// The day the stay of `g`, a record of information.txt, began: its line's
  /// day when the journal holds the line of its record, else `today`.
  [[nodiscard]] std::int64_t stay_began(const data::guest_record& g, std::int64_t today) const {
    const auto found = stays_.find(g.room);
    // The room number alone is not enough: when the formatted records differ, the journal's last
    // line for the room is about another record, and its day would give this stay the wrong
    // nights. Say today is 2027-03-10 and the line is dated 2027-03-08: an equal record began on
    // the 8th, a different one is counted from the 10th.
    if (found == stays_.end() || found->second.record != data::format_record(g)) return today;
    const auto day = data::day_of_time(found->second.time);
    // A time that holds no readable day counts as today too, like a missing line.
    return day ? data::day_number(*day) : today;
  }

 private:
  // The last return covers a no-show with a fee and one without. A new kind of entry that ends a
  // reservation needs its own test here, or it would be told as a no-show.
  static std::string ending_words(const data::entry_body& body) {
    if (std::holds_alternative<data::check_in_entry>(body)) return "was checked in";
    if (std::holds_alternative<data::cancel_reservation_entry>(body)) return "was cancelled";
    return "was marked a no-show";
  }

  struct stay_line {
    std::string record;
    std::string time;
  };

  std::optional<std::int32_t> asked_;
  std::int32_t last_ = 0;
  std::string ended_;
  std::map<std::int32_t, stay_line> stays_;
};

/// A journal_reader that feeds `history`.
journal_reader reader_of(reservation_history& history) {
  // Both lambdas hold `history` by reference, so it must outlive the reader. The commands declare
  // the history first and the reader after it, in the same scope.
  return journal_reader([&history](const data::journal_entry& e) { history.add(e); },
                        [&history] { history.clear(); });
}

/// The records of information.txt, or the refusal that reading it came to.
struct guests_read {
  // To be used only when `refused` is empty: after a damaged line the vector may still hold the
  // records that could be read.
  std::vector<data::guest_record> guests;
  std::string refused;
};

/// information.txt read through, none of its lines damaged: a damaged line
/// may hold the booking of the room in question.
guests_read read_guests(std::ifstream& in) {
  guests_read read;
  const auto pass = data::read_pass<data::guest_record>(
      in, data::information_file, [&read](const data::guest_record& g) { read.guests.push_back(g); });
  // A pass that failed is reported ahead of a damaged line, and the damage is looked at only when
  // the pass itself gave no refusal.
  read.refused = pass_refusal(data::information_file, pass);
  if (read.refused.empty() && pass.damage) read.refused = damaged(*pass.damage);
  return read;
}

/// reservations.txt read through, or the refusal: a damaged line may be
/// the reservation in question, and a rewrite would lose it.
std::string reservations_refusal(const data::reservation_list& list) {
  // An empty result means that the list may be used. As with the guests, a failed pass is named
  // before a damaged line.
  if (auto why = pass_refusal(data::reservations_file, list.pass); !why.empty()) return why;
  if (list.pass.damage) return damaged(*list.pass.damage);
  return {};
}

// Gives 0 for an empty list, so with a journal that gave no number either, the first reservation
// becomes number 1.
std::int32_t highest_number(const std::vector<data::reservation_record>& list) {
  std::int32_t highest = 0;
  for (const auto& r : list) highest = std::max(highest, r.number);
  return highest;
}

/// "room 101 is reserved from 2027-03-10 for 3 nights by reservation 4 (Anna Berg)".
std::string reserved_text(const data::reservation_record& r) {
  return "room " + std::to_string(r.room) + " is reserved from " + shown_text(r.arrival) + " for " +
         nights_text(r.nights) + " by reservation " + std::to_string(r.number) + " (" +
         guest_name(r.first_name, r.family_name) + ")";
}

/// "room 101 is occupied from 2027-03-08, due out 2027-03-11 (John Smith)".
std::string occupied_text(const data::guest_record& g, const data::rules::room_hold& stay) {
  // The stay is passed in and not worked out again, so the message shows the very nights that the
  // overlap was tested on.
  return "room " + std::to_string(g.room) + " is occupied from " + day_text(stay.first_night) + ", due out " +
         day_text(stay.end()) + " (" + guest_name(g.first_name, g.family_name) + ")";
}

/// What holds the room of `hold` on one of its nights: a stay of `guests` or
/// a reservation of `list` other than number `besides`; empty when nothing does.
std::string what_holds(const data::rules::room_hold& hold, const std::vector<data::guest_record>& guests,
                       const std::vector<data::reservation_record>& list, const reservation_history& history,
                       std::int64_t today, std::int32_t besides = 0) {
  // Stays are tried before reservations and the first overlap found is the one reported. Callers
  // read the empty string as "the room is free for these nights".
  for (const data::guest_record& g : guests) {
    if (g.room != hold.room) continue;
    // A guest record holds its number of days but no first day; that comes from the history, which
    // must therefore be filled by now.
    const data::rules::room_hold stay{g.room, history.stay_began(g, today), g.days};
    if (data::rules::overlap(stay, hold)) return occupied_text(g, stay);
  }
  for (const data::reservation_record& r : list) {
    // `reserve` gives numbers from 1 up, so the default of 0 leaves none of those out. check_in
    // passes its own number, or the reservation would be found in its own way.
    if (r.number == besides) continue;
    const auto held = data::hold_of(r);
    if (held && data::rules::overlap(*held, hold)) return reserved_text(r);
  }
  return {};
}

/// The refusal for a number reservations.txt does not hold: what ended it,
/// or that it was never given.
std::string not_held(std::int32_t number, const reservation_history& history, std::int32_t in_file,
                     bool journal_read) {
  const std::string named = "reservation " + std::to_string(number);
  // An ending found in the journal is the most exact answer, so it goes before the guesses that
  // rest on the highest number.
  if (!history.ended().empty()) return named + ' ' + history.ended() + std::string(nothing_changed);
  const std::int32_t last = std::max(history.last(), in_file);
  // "Never given" can be said only with the journal read through, as an ended reservation is no
  // longer in the file. With 7 the highest in the journal and 4 in the file, 9 gets "the last
  // reservation made is 7", while 6 without an ending line gets "is not in" the file.
  if (journal_read && number > last) {
    return "there is no " + named +
           (last == 0 ? std::string(": no reservation has been made")
                      : ": the last reservation made is " + std::to_string(last));
  }
  return named + " is not in " + std::string(data::reservations_file) + std::string(nothing_changed);
}

/// The reservation of `number`, found under the lock, with what the command
/// needs beside it; `refused` says why there is none to change.
struct reservation_at_hand {
  // Either `reservation` is set or `refused` says why not. `all` still contains the reservation
  // itself, so a search for conflicts has to leave its number out.
  std::optional<data::reservation_record> reservation;
  std::vector<data::reservation_record> all;
  std::string refused;
};

reservation_at_hand find_reservation(std::ifstream& in, std::int32_t number, journal_reader& journal,
                                     const reservation_history& history) {
  reservation_at_hand at_hand;
  data::reservation_list list = data::read_reservations(in);
  at_hand.refused = reservations_refusal(list);
  if (!at_hand.refused.empty()) return at_hand;
  // Must come before not_held, which asks the history. A journal that cannot be read does not
  // refuse the command here; it only makes the answer for a missing number more cautious.
  const bool journal_read = data::records_known(journal.read_rest().ended);
  const auto found = std::find_if(list.records.begin(), list.records.end(),
                                  [number](const data::reservation_record& r) { return r.number == number; });
  if (found == list.records.end()) {
    at_hand.refused = not_held(number, history, highest_number(list.records), journal_read);
    return at_hand;
  }
  at_hand.reservation = *found;
  at_hand.all = std::move(list.records);
  return at_hand;
}

/// The day number of a reservation's arrival, or the refusal for one that is no day.
std::optional<std::int64_t> arrival_of(const data::reservation_record& r) {
  // The view selects the overload that reads a day from text and can fail, as opposed to the one
  // that takes a day already known.
  return data::day_number(std::string_view(r.arrival));
}

std::string bad_arrival(const data::reservation_record& r) {
  return "reservation " + std::to_string(r.number) + " arrives on " + shown_text(r.arrival) +
         ", which is no day (hotel check names it)" + std::string(nothing_changed);
}

/// A charge as the records store it: six significant digits.
double stored_charge(double charge) {
  // Formatted and read back, so that the entry and the sentence printed carry the amount the file
  // will hold: 123.456789 becomes 123.457.
  double stored = charge;
  static_cast<void>(data::read_real(data::format_shown_real(charge), stored));
  return stored;
}

/// Refused before the lock: what is wrong with the request itself, empty when nothing is.
std::string request_fault(const reservation_request& r, std::int64_t today) {
  // Comes first because the next test, and `reserve` after it, take arrival.evening as the day.
  if (r.arrival.form != data::date_form::evening || r.arrival.evening.year > 9999) {
    return "the arrival " + shown_text(r.arrival_typed) + " is not on the calendar";
  }
  // Arrival today is accepted: on 2027-03-10 that day passes and 2027-03-09 is refused.
  if (data::day_number(r.arrival.evening) < today) {
    return "the arrival " + data::format_day(r.arrival.evening) + " has passed";
  }
  if (r.nights < 1) return "a reservation holds its room 1 night at least, not " + std::to_string(r.nights);
  if (r.charge_per_day < 0) return "the charge per day cannot be below 0";
  if (!data::rules::amount_kept(r.charge_per_day)) return "the charge per day is too large to store";
  // `reserve` takes the type letter from the chosen room without testing that there is one, and
  // relies on this check when the room was asked for by number.
  if (r.room && !type_of_room(*r.room)) {
    return "room " + std::to_string(*r.room) + " is no room of the hotel: its rooms are " + room_ranges();
  }
  return {};
}

}  // namespace

int reserve(const reservation_request& request, std::ostream& out, std::ostream& err) {
  // Taken once, so the check of the request and the stays without a journal line use the same day,
  // even if midnight passes while the lock is awaited.
  const std::int64_t today = data::day_number(data::today());
  if (const std::string fault = request_fault(request, today); !fault.empty()) {
    err << "hotel: " << fault << nothing_changed << '\n';
    return data::exit_status::failed;
  }
  reservation_history history(std::nullopt);
  journal_reader journal = reader_of(history);
  return correct(
      [&](std::ifstream& in) {
        const guests_read read = read_guests(in);
        if (!read.refused.empty()) return refuse(read.refused);
        const data::reservation_list list = data::read_reservations(in);
        if (auto why = reservations_refusal(list); !why.empty()) return refuse(why);
        // An unread journal refuses here, unlike in find_reservation: the highest number given and
        // the first days of the stays would be unknown, so a number could be given twice or a room
        // judged on the wrong nights.
        if (!data::records_known(journal.read_rest().ended)) return refuse(read_refusal(data::journal_file));
        const std::int64_t first_night = data::day_number(request.arrival.evening);
        // The room asked for, or each room of the type, lowest first.
        std::vector<std::int32_t> rooms;
        // A room number takes precedence: when one is given, the type asked for is not looked at.
        if (request.room) {
          rooms.push_back(*request.room);
        } else if (const auto type = type_of_letter(request.type.value_or(' '))) {
          for (std::int32_t room = type->first_room; room <= type->last_room; ++room) rooms.push_back(room);
        }
        std::optional<std::int32_t> chosen;
        std::string held;
        // Stops at the first free room. `held` keeps what was found for the last room tried, so it
        // is quoted only when a single room was asked for; for a type, the refusal speaks of all
        // its rooms.
        for (const std::int32_t room : rooms) {
          held = what_holds({room, first_night, request.nights}, read.guests, list.records, history, today);
          if (held.empty()) {
            chosen = room;
            break;
          }
        }
        const std::string from = data::format_day(request.arrival.evening);
        if (!chosen) {
          if (request.room) return refuse(held + std::string(nothing_changed));
          return refuse("no room of type " + std::string(1, request.type.value_or(' ')) +
                        " is free on every night from " + from + " for " + nights_text(request.nights) +
                        std::string(nothing_changed));
        }
        // Both sources count: an ended reservation has left the file but its number stays used.
        // With 7 the highest in the journal and 5 in the file, the next number is 8.
        const std::int32_t last = std::max(history.last(), highest_number(list.records));
        // Tested before `last + 1`, which would overflow a signed integer, and that is undefined
        // behaviour.
        if (last == std::numeric_limits<std::int32_t>::max()) {
          return refuse("no reservation number can be given" + std::string(nothing_changed));
        }
        const data::reservation_record r{last + 1,
                                         *chosen,
                                         request.first_name,
                                         request.family_name,
                                         request.city,
                                         request.telephone,
                                         type_of_room(*chosen)->letter,
                                         stored_charge(request.charge_per_day),
                                         from,
                                         request.nights};
        return decision{data::reserve_entry{r},
                        {},
                        "Reservation " + std::to_string(r.number) + ": room " + std::to_string(r.room) +
                            " for " + guest_name(r.first_name, r.family_name) + " from " + from + " for " +
                            nights_text(r.nights) + " at " + data::format_shown_money(r.charge_per_day) +
                            " a night."};
      },
      out, err, &journal);
}

int check_in(std::int32_t number, std::ostream& out, std::ostream& err) {
  // Asks about this number, so that if it is no longer in the file the refusal can say what ended
  // it and when.
  reservation_history history(number);
  journal_reader journal = reader_of(history);
  return correct(
      [&](std::ifstream& in) {
        const reservation_at_hand at_hand = find_reservation(in, number, journal, history);
        if (!at_hand.reservation) return refuse(at_hand.refused);
        const data::reservation_record& r = *at_hand.reservation;
        const std::string named = "reservation " + std::to_string(number);
        const auto arrival = arrival_of(r);
        if (!arrival) return refuse(bad_arrival(r));
        const auto type = type_of_letter(r.room_type);
        // The guest record made below copies both the room and its letter, so a reservation where
        // the two disagree must not get that far.
        if (!type || r.room < type->first_room || r.room > type->last_room) {
          return refuse(named + ": room " + std::to_string(r.room) + " is not a room of type " +
                        shown_text(std::string(1, r.room_type)) + " (hotel check names it)" +
                        std::string(nothing_changed));
        }
        const std::int64_t today = data::day_number(data::today());
        // Only a late arrival is refused; an early one goes on, with its nights counted from
        // today.
        if (today > *arrival) {
          return refuse(named + " was due on " + shown_text(r.arrival) +
                        ": mark it a no-show (hotel no-show " + std::to_string(number) +
                        ") and book the room anew" + std::string(nothing_changed));
        }
        const guests_read read = read_guests(in);
        if (!read.refused.empty()) return refuse(read.refused);
        // The room is free now: no stay holds it, whatever its due out.
        const auto stay = std::find_if(read.guests.begin(), read.guests.end(),
                                       [&r](const data::guest_record& g) { return g.room == r.room; });
        // Any record of the room refuses, with no look at dates: a guest who is past the due day
        // but still in the file occupies it.
        if (stay != read.guests.end()) {
          return refuse("room " + std::to_string(r.room) + " is occupied now (" +
                        guest_name(stay->first_name, stay->family_name) + "): " + named +
                        " is checked in once it is paid" + std::string(nothing_changed));
        }
        // Checked in today, the stay holds the room for its nights from today.
        const data::rules::room_hold hold{r.room, today, r.nights};
        // No guests are passed, since the room was just found empty. Coming early moves the
        // nights: 3 nights booked from 2027-03-10 and checked in on the 9th take the 9th to the
        // 11th, so a reservation of the same room for the night of the 9th would refuse it.
        if (const std::string held = what_holds(hold, {}, at_hand.all, history, today, number);
            !held.empty()) {
          return refuse(held + ": checked in today for " + nights_text(r.nights) + ", " + named +
                        " would run into it" + std::string(nothing_changed));
        }
        // The nights become the record's days. It has no date of its own; a later stay_began finds
        // the first day from the time of the journal line.
        const data::guest_record guest{r.room,      r.first_name, r.family_name,    r.city,
                                       r.telephone, r.room_type,  r.charge_per_day, r.nights};
        return decision{data::check_in_entry{number, guest},
                        {},
                        "Reservation " + std::to_string(number) + " is checked in: room " +
                            std::to_string(r.room) + " is booked for " +
                            guest_name(r.first_name, r.family_name) + " for " + nights_text(r.nights) +
                            " from today, due out " + day_text(hold.end()) + "."};
      },
      out, err, &journal);
}

// Makes no test of the arrival, so a reservation whose day has passed or cannot be read can still
// be cancelled, where check_in and no_show refuse the unreadable one.
int cancel_reservation(std::int32_t number, const std::string& reason, std::ostream& out, std::ostream& err) {
  reservation_history history(number);
  journal_reader journal = reader_of(history);
  return correct(
      [&](std::ifstream& in) {
        const reservation_at_hand at_hand = find_reservation(in, number, journal, history);
        if (!at_hand.reservation) return refuse(at_hand.refused);
        const data::reservation_record& r = *at_hand.reservation;
        return decision{data::cancel_reservation_entry{number, {reason}},
                        {},
                        "Reservation " + std::to_string(number) + " (" +
                            guest_name(r.first_name, r.family_name) + ", room " + std::to_string(r.room) +
                            " from " + shown_text(r.arrival) + ") is cancelled: it is removed from " +
                            std::string(data::reservations_file) + "."};
      },
      out, err, &journal);
}

int no_show(std::int32_t number, const std::string& reason, std::optional<double> fee, std::ostream& out,
            std::ostream& err) {
  // The fee is checked before the journal is read or the step begins. Each test runs only while
  // `fault` is empty, so the first fault found is the one told.
  if (fee) {
    std::string fault;
    if (*fee <= 0) fault = "a no-show's fee is above 0";
    if (fault.empty() && !data::rules::amount_kept(*fee)) fault = "the fee is too large to store";
    // Rounding must leave the fee unchanged: 25.50 passes, 25.505 is refused and not silently
    // rounded.
    if (fault.empty() && data::to_cent(*fee) != *fee) fault = "a fee is taken in whole cents";
    if (!fault.empty()) {
      err << "hotel: " << fault << nothing_changed << '\n';
      return data::exit_status::failed;
    }
  }
  reservation_history history(number);
  journal_reader journal = reader_of(history);
  return correct(
      [&](std::ifstream& in) {
        const reservation_at_hand at_hand = find_reservation(in, number, journal, history);
        if (!at_hand.reservation) return refuse(at_hand.refused);
        const data::reservation_record& r = *at_hand.reservation;
        const auto arrival = arrival_of(r);
        if (!arrival) return refuse(bad_arrival(r));
        const std::string named = "reservation " + std::to_string(number);
        // The counterpart of the test in check_in: a guest due on 2027-03-10 can be checked in
        // through that day and marked a no-show from the 11th, so on any one day only one of the
        // two passes its date test.
        if (data::day_number(data::today()) <= *arrival) {
          return refuse(named + " arrives on " + shown_text(r.arrival) +
                        ": it is a no-show only once that day has passed" + std::string(nothing_changed));
        }
        const std::string which =
            "Reservation " + std::to_string(number) + " (" + guest_name(r.first_name, r.family_name) +
            ", room " + std::to_string(r.room) + " from " + shown_text(r.arrival) + ") is a no-show";
        if (!fee) {
          return decision{data::no_show_entry{number, {reason}},
                          {},
                          which + ": it is removed from " + std::string(data::reservations_file) + "."};
        }
        // Asked for last, when no other refusal remains, and only for a fee; without one the entry
        // has no receipt number.
        const auto receipt = data::next_receipt();
        if (!receipt) return refuse("no receipt number can be taken" + std::string(nothing_changed));
        return decision{data::no_show_fee_entry{*receipt, number, *fee, {reason}},
                        {},
                        which + ": fee " + money_text(*fee) + " on receipt " + std::to_string(*receipt) +
                            ". Print it with: hotel receipt " + std::to_string(*receipt)};
      },
      out, err, &journal);
}

}  // namespace report
