#include "screens/room_booking.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/input.h"
#include "console/layout.h"
#include "data/books/journalled_change.h"
#include "data/books/reservation_book.h"
#include "data/records/file_procedures.h"
#include "data/records/files.h"
#include "data/records/records.h"
#include "data/records/room_types.h"
#include "data/rules/calendar.h"
#include "data/rules/room_nights.h"
#include "data/rules/rules.h"
#include "screens/bill.h"
#include "screens/common.h"
#include "screens/prompt.h"
#include "screens/refusal.h"
#include "screens/steps.h"

namespace screens {

namespace {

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
/// For a number a reservation holds on a night of the stay, in place of the occupied message.
constexpr std::string_view reserved_before = "This room is reserved: reservation ";
constexpr std::string_view reserved_arriving = ", arriving ";
constexpr std::string_view range_full = "No free room of this type is left";

/// On the line before a booking's figure is asked again.
constexpr std::string_view too_few_rooms_line = "A booking is for at least 1 room.";
constexpr std::string_view negative_charge_line = "The charge per day cannot be negative.";
constexpr std::string_view too_few_days_line = "A stay is at least 1 day.";
constexpr std::string_view too_large_stay_line =
    "The charge for these days would be too large to be kept to the cent.";

/// Which numbers of a room type's range the stored guest records hold,
/// whatever the stored record's type: exactly the numbers that the occupancy
/// check refuses, since both see the same records.
class range_use {
 public:
  explicit range_use(const room_kind& kind) : kind_(kind), taken_(kind.numbers()) {}

  void see(const data::guest_record& g) { see(g.room); }

  /// A number held otherwise: reserved on a night of the stay being booked.
  void see(std::int32_t room) {
    if (!kind_.holds(room)) return;
    const auto at = static_cast<std::size_t>(room - kind_.first_room);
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
  // A missing file holds no record: only one that is there and cannot be opened is an error.
  if (pass.ended == data::outcome::cannot_open) con.out() << open_error << '\n';
  if (pass.damage) con.out() << damage_note(*pass.damage) << '\n';
  if (pass.ended != data::outcome::cannot_open) counted.free = range.free();
  counted.damage = pass.damage;
  return counted;
}

/// The line that refuses a reserved room: "This room is reserved:
/// reservation 3, arriving 2027-01-05."
std::string reserved_line(const data::reservation_record& r) {
  return std::string(reserved_before) + std::to_string(r.number) + std::string(reserved_arriving) +
         r.arrival + '.';
}

void refuse(console::console& con, std::string_view message) {
  print_yellow(con, message);
  con.out() << '\n';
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
  customer.charge_per_day = ask_number<double>(con, stream_prompt(con, "Charge :"), [](double charge) {
    if (charge < 0) return refusal{negative_charge_line};
    return data::rules::amount_kept(charge) ? taken : refusal{too_large_amount_line()};
  });
  // A stay whose charge could not be kept to the cent could never be paid
  // as charged.
  customer.days =
      ask_number<std::int32_t>(con, stream_prompt(con, "Days : "), [&customer](std::int32_t days) {
        if (days < 1) return refusal{too_few_days_line};
        const double stay = data::rules::stay_charge(customer.charge_per_day, days);
        return data::rules::amount_kept(stay) && bill_amounts_finite(stay) ? taken
                                                                           : refusal{too_large_stay_line};
      });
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

/// Writes the line that ends a room loop early.
bool stop(console::console& con, std::string_view why) {
  con.out() << why << '\n';
  return false;
}

/// How one try at a typed room number went.
struct tried {
  /// done when the step ran through: the room is booked unless `occupied`;
  /// cannot_open or unreadable when information.txt could not be read
  /// through, damaged when it holds a damaged line, write_failed when the
  /// record could not be written or the lock not had; unconfirmed when the
  /// room is booked but the disk did not confirm it.
  data::outcome ended = data::outcome::write_failed;
  /// The free numbers of the range as the try left them; nothing when unknown.
  std::optional<std::size_t> free;
  /// For `damaged`: the first damaged line of information.txt.
  std::optional<data::damaged_line> damage = std::nullopt;
  /// A stored guest record holds the room: nothing was written.
  bool occupied = false;
  /// The reservation that holds the room on a night of the stay: nothing was written.
  std::optional<data::reservation_record> reserved = std::nullopt;
};

/// The nights the stay being booked holds its room: from tonight for its days.
data::rules::room_hold stay_of(const information& customer, std::int32_t room) {
  return {room, data::day_number(data::today()), customer.days};
}

/// Marks in `range` the numbers that a reservation holds on a night of the
/// stay being booked, so that the free numbers are those the clerk can book.
data::pass_result see_reserved(std::ifstream& in, const information& customer, range_use& range) {
  const data::reservation_list reservations = data::read_reservations(in);
  for (const data::reservation_record& r : reservations.records) {
    const auto held = data::hold_of(r);
    if (held && data::rules::overlap(*held, stay_of(customer, r.room))) range.see(r.room);
  }
  return reservations.pass;
}

/// Books `room` if no stored guest record holds it and no reservation holds
/// it on a night of the stay: the occupancy check, the reservation's, the
/// count of the range's free numbers and the append under one exclusive
/// lock, so that no other terminal can take the number, or reserve it, in
/// between. An occupied or reserved number is told from a full range in the
/// same step. What went wrong is for the caller to say, once the lock is
/// free.
tried try_room(console::console& con, guest_files guests, const information& customer, const room_kind& kind,
               std::int32_t room) {
  return write_step(con, tried{}, [&]() -> tried {
    range_use range(kind);
    bool occupied = false;
    const auto pass = data::read_pass<data::guest_record>(guests.in, data::information_file,
                                                          [&](const data::guest_record& g) {
                                                            occupied = occupied || g.room == room;
                                                            range.see(g);
                                                          });
    // A file that could not be opened, or not read through, may hold this very room.
    if (!data::records_known(pass.ended)) return {pass.ended, std::nullopt};
    // A damaged line may hold this very room: nothing is booked until it is mended.
    if (pass.damage) return {data::outcome::damaged, range.free(), pass.damage};
    // A reservations.txt that could not be read through, or a damaged line
    // in it, may hold this very room on a night of the stay.
    const data::pass_result reserved_pass = see_reserved(guests.in, customer, range);
    if (!data::records_known(reserved_pass.ended)) return {reserved_pass.ended, std::nullopt};
    if (reserved_pass.damage) return {data::outcome::damaged, range.free(), reserved_pass.damage};
    const std::size_t free = range.free();
    if (occupied) return {data::outcome::done, free, std::nullopt, true};
    const data::reservation_found over = data::reservation_over(guests.in, stay_of(customer, room));
    if (!data::records_known(over.pass.ended)) return {over.pass.ended, std::nullopt};
    if (over.reservation) return {data::outcome::done, free, std::nullopt, false, over.reservation};
    const data::guest_record guest = guest_in(customer, room);
    const data::outcome stored = data::commit(data::booking_entry{guest});
    if (stored != data::outcome::done && stored != data::outcome::unconfirmed) return {stored, free};
    return {stored, free - 1};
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
    // A booking that stands unconfirmed is booked: the clerk goes on, told of it.
    if (t.ended == data::outcome::unconfirmed) refuse(con, outcome_message(t.ended));
    if (t.ended != data::outcome::done && t.ended != data::outcome::unconfirmed) {
      return stop(con, outcome_message(t.ended, damage));
    }
    if (!t.occupied && !t.reserved) {
      last_room = room;
      return true;
    }
    if (*free == 0) return stop(con, range_full);
    refuse(con, t.reserved ? reserved_line(*t.reserved) : std::string(kind.occupied));
  }
}

/// Books rooms of `kind` for the customer, `capacity` rooms at most; as
/// book_rooms.
bool book_kind(console::console& con, guest_files guests, information& customer, const room_kind& kind,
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
    wanted = ask_number<std::int32_t>(con, stream_prompt(con, kind.question), [](std::int32_t rooms) {
      return rooms < 1 ? refusal{too_few_rooms_line} : taken;
    });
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

}  // namespace

bool book_rooms(console::console& con, guest_files guests, information& customer,
                const room_capacities& capacities, std::int32_t& last_room) {
  static_assert(room_kinds.size() == room_capacities{}.size());
  const room_kind* kind = find_letter(room_kinds, customer.room_type);
  if (kind == nullptr) return true;
  const auto at = static_cast<std::size_t>(kind - room_kinds.data());
  return book_kind(con, guests, customer, *kind, capacities[at], last_room);
}

}  // namespace screens
