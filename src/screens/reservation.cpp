#include "screens/reservation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "console/input.h"
#include "console/layout.h"
#include "console/shown_word.h"
#include "data/file_procedures.h"
#include "data/files.h"
#include "data/journal.h"
#include "data/journalled_change.h"
#include "data/record_io.h"
#include "data/records.h"
#include "data/room_types.h"
#include "data/rules.h"
#include "data/salon_date.h"
#include "data/salon_lines.h"
#include "screens/bill.h"
#include "screens/common.h"
#include "screens/hotel.h"
#include "screens/prompt.h"
#include "screens/steps.h"

namespace screens {

namespace {

constexpr std::string_view menu_rule = "*******************";

constexpr std::array<console::placed_text, 10> room_menu_texts{{
    {30, 3, menu_rule},
    {30, 4, "Reservation"},
    {30, 5, " --------------- "},
    {30, 6, "S->Single"},
    {30, 7, "D->Double"},
    {30, 8, "T->Triple"},
    {30, 9, "C->Salon "},
    {30, 10, "Q->Quit "},
    {30, 11, menu_rule},
    {25, 13, "Enter the Type of Room you want: "},
}};

/// The room-menu letters that are not room types (those are in room_kinds).
enum class choice : char { salon = 'C', quit = 'Q' };

constexpr bool chosen(char letter, choice c) { return letter == static_cast<char>(c); }

/// A room type: its menu letter, its room numbers (both bounds included) and
/// the texts of its booking.
struct room_kind : data::room_type {
  std::string_view available;  ///< followed directly by the availability
  std::string_view question;   ///< on the line below the availability
  std::string_view no_room;
  std::string_view outside;  ///< for a number outside first_room..last_room
  std::string_view occupied;

  [[nodiscard]] constexpr bool holds(std::int32_t room) const {
    return first_room <= room && room <= last_room;
  }
  [[nodiscard]] constexpr std::size_t numbers() const {
    return static_cast<std::size_t>(last_room) - static_cast<std::size_t>(first_room) + 1;
  }
};

// The odd capitals and spellings are the screen's own texts, as the clerks know them.
constexpr std::array<room_kind, 3> room_kinds{{
    {data::single_rooms, "Total single bed available is ", "How many single bed you need?",
     "\nSorry,No Room available,Try at YMCA", "You Should Choose The Number Between 100 And 199",
     "You Should Choose Other Room.This is occupied."},
    {data::double_rooms, "Total double bed available is ", "How many double bed you need?",
     "\nSorry,no room available,try at YMCA", "YOU Should Choose The Number Between 200 And 399",
     "You must choose other room.This is occupied."},
    // Deliberately without a line break: this message follows the menu letter's line directly.
    {data::triple_rooms, "Total triple bed available is ", "How many bed you need?",
     "Sorry,no any room Available,Try at YMCA", "You should Choose The Number Between 400 And 499",
     "You Should choose other room.This is occupied."},
}};

constexpr std::string_view room_prompt = "Room NO.: ";
constexpr std::string_view range_full = "No free room of this type is left";

constexpr std::string_view salon_rule = "**********************";

/// On the line before a stay's or the salon's figure is asked again.
constexpr std::string_view negative_charge_line = "The charge per day cannot be negative.";
constexpr std::string_view too_few_days_line = "A stay is at least 1 day.";
constexpr std::string_view no_duration_line = "The duration must be more than 0 hours.";
constexpr std::string_view negative_price_line = "The price per hour cannot be negative.";

constexpr std::string_view not_a_date = "This is not a date on the calendar.";

/// Which numbers of a room type's range the stored guest records hold,
/// whatever the stored record's type: exactly the numbers that the occupancy
/// check refuses, since both see the same records.
class range_use {
 public:
  explicit range_use(const room_kind& kind) : kind_(kind), taken_(kind.numbers()) {}

  void see(const data::guest_record& g) {
    if (!kind_.holds(g.room)) return;
    const auto at = static_cast<std::size_t>(g.room - kind_.first_room);
    if (!taken_[at]) {
      taken_[at] = true;
      ++held_;
    }
  }

  /// How many numbers of the range no record holds.
  [[nodiscard]] std::size_t free() const { return taken_.size() - held_; }

 private:
  const room_kind& kind_;
  std::vector<bool> taken_;
  std::size_t held_ = 0;
};

/// What the counting pass found.
struct room_count {
  /// The stored guest records of the type. Counted wide, so that no file,
  /// however long, can overflow the count.
  std::int64_t booked = 0;
  /// How many numbers of the type's range are free; nothing when the records
  /// are unknown.
  std::optional<std::size_t> free;
  /// The first damaged line of information.txt: no room can be booked while
  /// it is there, since it may hold any room.
  std::optional<data::damaged_line> damage;
};

/// The counting pass, under a shared lock: the records of the kind's type,
/// and the free numbers of its range, which the first room number needs.
room_count count_rooms(console::console& con, const room_kind& kind) {
  room_count counted;
  range_use range(kind);
  auto guests = snapshot_step(con, data::information_file);
  const auto pass = data::read_pass<data::guest_record>(guests, [&](const data::guest_record& g) {
    if (g.room_type == kind.letter) ++counted.booked;
    range.see(g);
  });
  if (!data::file_opened(pass.ended)) con.out() << open_error << '\n';
  if (pass.damage) con.out() << damage_note(*pass.damage) << '\n';
  if (pass.ended != data::outcome::cannot_open) counted.free = range.free();
  counted.damage = pass.damage;
  return counted;
}

void refuse(console::console& con, std::string_view message) {
  print_yellow(con, message);
  con.out() << '\n';
}

/// Why a figure typed is refused: none when it is taken; an empty line for
/// one refused as a non-number is, without a word.
using refusal = std::optional<std::string_view>;
constexpr refusal taken = std::nullopt;
constexpr refusal unsaid = std::string_view{};

/// An answer's check for ask_number: `reason` says why a figure is refused,
/// and its line is shown before the prompt comes again.
template <typename Number, typename Reason>
std::function<bool(Number)> refusing(console::console& con, Reason reason) {
  return [&con, reason](Number value) {
    const refusal why = reason(value);
    if (!why) return true;
    if (!why->empty()) con.out() << *why << '\n';
    return false;
  };
}

/// Asks "Room NO.: " until the clerk gives a number of the kind's range.
std::int32_t ask_room_in_range(console::console& con, const room_kind& kind) {
  for (;;) {
    const auto room = ask_number<std::int32_t>(con, yellow_prompt(con, room_prompt));
    if (kind.holds(room)) return room;
    refuse(con, kind.outside);
  }
}

void ask_customer(console::console& con, information& customer) {
  customer.first_name = ask_word(con, stream_prompt(con, "First Name : "));
  customer.family_name = ask_word(con, stream_prompt(con, "Family Name : "));
  customer.city = ask_word(con, stream_prompt(con, "City : "));
  customer.telephone = ask_word(con, stream_prompt(con, "Tel : "));
  customer.charge_per_day =
      ask_number<double>(con, stream_prompt(con, "Charge :"), refusing<double>(con, [](double charge) {
                           return charge < 0 ? refusal{negative_charge_line} : taken;
                         }));
  // A stay whose bill would not be a finite number could never be paid.
  customer.days = ask_number<std::int32_t>(
      con, stream_prompt(con, "Days : "), refusing<std::int32_t>(con, [&customer](std::int32_t days) {
        if (days < 1) return refusal{too_few_days_line};
        return bill_amounts_finite(data::rules::stay_charge(customer.charge_per_day, days)) ? taken : unsaid;
      }));
}

data::guest_record guest_in(const information& customer, std::int32_t room) {
  return {room,
          customer.first_name,
          customer.family_name,
          customer.city,
          customer.telephone,
          customer.room_type,
          customer.charge_per_day,
          customer.days};
}

/// The hotel's two streams over information.txt.
struct guest_files {
  std::ifstream& in;
  std::ofstream& out;
};

/// Writes the line that ends a room loop early.
bool stop(console::console& con, std::string_view why) {
  con.out() << why << '\n';
  return false;
}

/// How one try at a typed room number went.
enum class attempt { booked, occupied, full, unknown, damaged, unwritten };

struct tried {
  attempt outcome;
  /// The free numbers of the range as the try left them; nothing when unknown.
  std::optional<std::size_t> free;
  /// For `damaged`: the first damaged line of information.txt.
  std::optional<data::damaged_line> damage = std::nullopt;
};

/// Books `room` if no stored guest record holds it: the occupancy check, the
/// count of the range's free numbers and the append under one exclusive lock,
/// in one pass, so that no other terminal can take the number in between. An
/// occupied number is told from a full range in the same step. What went
/// wrong is for the caller to say, once the lock is free.
tried try_room(console::console& con, guest_files guests, const information& customer, const room_kind& kind,
               std::int32_t room) {
  return with_write_lock(con, tried{attempt::unwritten, std::nullopt}, [&]() -> tried {
    range_use range(kind);
    bool occupied = false;
    const auto pass = data::read_pass<data::guest_record>(guests.in, data::information_file,
                                                          [&](const data::guest_record& g) {
                                                            occupied = occupied || g.room == room;
                                                            range.see(g);
                                                          });
    // A file that could not be opened, or not read through, may hold this very room.
    if (!data::records_known(pass.ended)) return {attempt::unknown, std::nullopt};
    // A damaged line may hold this very room: nothing is booked until it is mended.
    if (pass.damage) return {attempt::damaged, range.free(), pass.damage};
    const std::size_t free = range.free();
    if (occupied) return {free == 0 ? attempt::full : attempt::occupied, free};
    const data::guest_record guest = guest_in(customer, room);
    const bool stored = data::commit(data::booking_entry{guest}, {guests.in, guests.out});
    if (!stored) return {attempt::unwritten, free};
    return {attempt::booked, free - 1};
  });
}

/// Books one room of the loop and sets `last_room` to it. False, after one
/// line saying why, when no more rooms can be booked: no number of the range
/// is free, information.txt cannot be read to tell which are, it holds a
/// damaged line, or the record cannot be written (the next ones could not be
/// either). `free` and `damage` are what the last pass found, and what this
/// try leaves. The room number is typed with no lock held; another terminal
/// may take it meanwhile, and the check that counts is the one made with the
/// append.
bool book_next_room(console::console& con, guest_files guests, const information& customer,
                    const room_kind& kind, std::optional<std::size_t>& free,
                    std::optional<data::damaged_line>& damage, std::int32_t& last_room) {
  if (!free) return stop(con, open_error);
  if (damage) return stop(con, damage_note(*damage));
  if (*free == 0) return stop(con, range_full);
  for (;;) {
    const std::int32_t room = ask_room_in_range(con, kind);
    const tried t = try_room(con, guests, customer, kind, room);
    free = t.free;
    damage = t.damage;
    switch (t.outcome) {
      case attempt::booked:
        last_room = room;
        return true;
      case attempt::occupied:
        refuse(con, kind.occupied);
        break;
      case attempt::full:
        return stop(con, range_full);
      case attempt::unknown:
        return stop(con, open_error);
      case attempt::damaged:
        return stop(con, damage_note(*damage));
      case attempt::unwritten:
        return stop(con, write_error);
    }
  }
}

/// Books rooms of one type for the customer, one guest record per room, and
/// sets `last_room` to the last one stored, 0 when none is: the summary never
/// shows an earlier customer's room under this one's name. The rooms stored
/// before a room loop ends early stay booked. False when the loop ended early,
/// after the line saying why.
bool book_rooms(console::console& con, guest_files guests, information& customer, const room_kind& kind,
                std::int32_t capacity, std::int32_t& last_room) {
  last_room = 0;
  const room_count counted = count_rooms(con, kind);
  // A damaged line may hold any room: said above, before the customer is
  // asked for anything that could not be booked.
  if (counted.damage) return false;
  const std::int64_t available = capacity - counted.booked;
  std::int32_t wanted = 0;
  if (available != 0) {
    con.out() << kind.available << available << '\n';
    wanted = ask_number<std::int32_t>(con, stream_prompt(con, kind.question));
  } else {
    con.out() << kind.no_room;
  }
  // After a no-room message this waits for the clerk's Enter.
  console::drop_char(con.in());
  ask_customer(con, customer);
  bool all_booked = true;
  std::optional<std::size_t> free = counted.free;
  std::optional<data::damaged_line> damage = counted.damage;
  for (std::int32_t booked = 0; all_booked && booked < wanted; ++booked) {
    all_booked = book_next_room(con, guests, customer, kind, free, damage, last_room);
  }
  // A line damaged while the customer was asked: its note is the last word
  // of a booking it stopped before any room was stored.
  if (damage && last_room == 0) return false;
  print_yellow(con, "The Reservation Is Finished");
  con.out() << '\n';
  return all_booked;
}

/// What the salon's step did with one date.
struct salon_step {
  bool unreadable = false;  ///< party.txt could not be opened for the conflict pass
  bool taken = false;       ///< a stored party record holds the date
  bool stored = false;      ///< the party record was appended
  /// The first damaged line of party.txt, which may hold the date: while it
  /// is there nothing is appended.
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
salon_step book_date(console::console& con, std::ifstream& parties_in, std::ofstream& parties_out,
                     const data::party_record& party) {
  return with_write_lock(con, salon_step{}, [&] {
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
    step.unreadable = !data::file_opened(pass.ended);
    step.damage = pass.damage;
    // Past a damaged line the records cannot be matched with the journal's.
    if (!step.taken && !undated.empty()) {
      step.taken =
          undated_taken(undated, step.damage ? std::nullopt : std::optional(records), party.date, today);
    }
    if (!step.taken && !step.damage) {
      step.stored = data::commit(data::salon_entry{party}, {parties_in, parties_out});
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
    if (data::read_salon_date(date, data::today()).form != data::date_form::off_calendar) return date;
    con.in().ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    con.out() << not_a_date << '\n';
  }
}

/// Books the salon for one date: shows the total and appends a party record
/// unless the date is taken. Reads and writes party.txt alone.
void book_salon(console::console& con, std::ifstream& parties_in, std::ofstream& parties_out) {
  con.out() << '\n';
  data::party_record party;
  party.duration =
      ask_number<double>(con, stream_prompt(con, "Duration: "), refusing<double>(con, [](double duration) {
                           // Written so that a duration that is not a number is refused too.
                           return duration > 0 ? taken : refusal{no_duration_line};
                         }));
  party.price_per_hour = ask_number<double>(
      con, stream_prompt(con, "Price(per hour): "), refusing<double>(con, [&party](double price) {
        if (price < 0) return refusal{negative_price_line};
        return std::isfinite(data::rules::salon_total(party.duration, price)) ? taken : unsaid;
      }));
  party.date = ask_salon_date(con);
  con.out() << "\n\n";
  const double total = data::rules::salon_total(party.duration, party.price_per_hour);
  con.out() << salon_rule << '\n'
            << "Total: " << data::format_shown_money(total) << '\n'
            << salon_rule << '\n';
  const salon_step step = book_date(con, parties_in, parties_out, party);
  if (step.unreadable) con.out() << open_error << '\n';
  if (step.taken) {
    con.textcolor(console::red);
    con.cprintf("The party time is conflicted.Please choose another time.");
    con.out() << '\n';
  } else if (step.damage) {
    con.out() << damage_note(*step.damage) << '\n';
  } else if (!step.stored) {
    con.out() << write_error << '\n';
  }
}

void show_summary(std::ostream& out, const information& customer, std::int32_t last_room) {
  out << "First Name of Customer is:" << console::shown_word(customer.first_name) << '\n'
      << "Family Name of Customer : " << console::shown_word(customer.family_name) << '\n'
      << "City Name : " << console::shown_word(customer.city) << '\n'
      << "Telephone number : " << console::shown_word(customer.telephone) << '\n'
      << "Charge Per Day :" << data::format_shown_money(customer.charge_per_day) << '\n'
      << "Number of Days of Reservation : " << customer.days << '\n'
      << "The Room Number Which is Reserved is:" << last_room << '\n';
}

}  // namespace

void hotel::reservation() {
  information customer(con);
  std::int32_t last_room = 0;  // the room of the last guest record stored by the last booking
  // In the order of room_kinds.
  const std::array<std::int32_t, room_kinds.size()> capacities{single_beds, double_beds, triple_beds};
  touch_step(con, output1, data::information_file);
  for (;;) {
    con.clrscr();
    con.textcolor(console::yellow);
    draw_texts(con, room_menu_texts);
    customer.room_type = console::console::toupper(console::read_letter(con.in()));
    console::drop_char(con.in());
    // Whether lines stand above that the clerk must read before the summary
    // clears them: the salon's, or why a room loop ended early.
    bool wait = false;
    if (const room_kind* kind = find_letter(room_kinds, customer.room_type)) {
      const auto at = static_cast<std::size_t>(kind - room_kinds.data());
      wait = !book_rooms(con, {input1, output1}, customer, *kind, capacities[at], last_room);
    }
    touch_step(con, output3, data::party_file);
    if (chosen(customer.room_type, choice::salon)) {
      book_salon(con, input3, output3);
      wait = true;
    }
    if (chosen(customer.room_type, choice::quit)) return;
    if (wait) {
      con.out() << continue_prompt;
      con.getch();
    }
    con.clrscr();
    show_summary(con.out(), customer, last_room);
    print_yellow(con, "Another Reservation? (Y/N)");
    // Nothing after the answer is dropped: the rest of "yes" feeds the next menu.
    if (console::console::toupper(console::read_letter(con.in())) != 'Y') return;
  }
}

}  // namespace screens
