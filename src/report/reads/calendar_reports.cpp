#include "report/reads/calendar_reports.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <limits>
#include <span>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "data/books/journal.h"
#include "data/books/journal_reading.h"
#include "data/books/reservation_book.h"
#include "data/records/exit_status.h"
#include "data/records/file_procedures.h"
#include "data/records/files.h"
#include "data/records/number_text.h"
#include "data/records/records.h"
#include "data/records/room_types.h"
#include "data/rules/calendar.h"
#include "data/rules/room_nights.h"
#include "data/rules/rules.h"
#include "report/reads/command_files.h"

namespace report {

namespace {

using data::rules::room_hold;

// ---- the room nights -------------------------------------------------------

/// What a room holds on a night.
enum class mark : std::uint8_t { free, reserved, occupied };

struct mark_text {
  mark what;
  std::string_view grid;  ///< in the text form's grid
  std::string_view word;  ///< in CSV and JSON
};

inline constexpr std::array<mark_text, 3> marks{{
    {mark::free, ".", "free"},
    {mark::reserved, "R", "reserved"},
    {mark::occupied, "#", "occupied"},
}};

const mark_text& text_of(mark m) {
  return *std::find_if(marks.begin(), marks.end(), [m](const mark_text& t) { return t.what == m; });
}

/// The first room number of the hotel and how many rooms follow it: the
/// types' ranges, which run on from one another.
constexpr std::int32_t first_room = data::room_types.front().first_room;
constexpr std::int32_t hotel_rooms = data::room_types.back().last_room - first_room + 1;
static_assert(data::single_rooms.last_room + 1 == data::double_rooms.first_room &&
                  data::double_rooms.last_room + 1 == data::triple_rooms.first_room,
              "the room types' numbers run on from one another");

/// The place of `room` among the hotel's rooms; nothing for a number no room has.
std::optional<std::size_t> room_place(std::int32_t room) {
  if (room < first_room || room >= first_room + hotel_rooms) return std::nullopt;
  return static_cast<std::size_t>(room - first_room);
}

/// An amount as whole cents, rounded as the reports round it.
std::int64_t cents_of(double amount) { return std::llround(data::to_cent(amount) * 100); }

/// Each room of the hotel on each night of a window: free, reserved or
/// occupied, and the room revenue each night's stays sold. Its memory is
/// the rooms times the nights, whatever the journal holds.
class room_nights {
 public:
  room_nights(std::int64_t first, std::int32_t nights)
      : first_(first),
        nights_(nights),
        marks_(static_cast<std::size_t>(hotel_rooms) * static_cast<std::size_t>(nights), mark::free),
        revenue_(static_cast<std::size_t>(nights), 0),
        revenue_known_(static_cast<std::size_t>(nights), true) {}

  [[nodiscard]] std::int64_t first() const noexcept { return first_; }
  [[nodiscard]] std::int32_t nights() const noexcept { return nights_; }

  /// A stay's nights: occupied, each selling the charge per day, on a
  /// night no other stay of the room holds. A charge whose cents no amount
  /// keeps (a hand edit's) leaves its nights' revenue unknown.
  void occupy(const room_hold& hold, double charge_per_day) {
    const bool kept = data::rules::amount_kept(charge_per_day);
    const std::int64_t cents = kept ? cents_of(charge_per_day) : 0;
    each_night(hold, [&](mark& m, std::size_t night) {
      if (m == mark::occupied) return;
      m = mark::occupied;
      // Below 1e15 cents a room, the hotel's rooms together stay far inside a count of cents.
      revenue_[night] += cents;
      if (!kept) revenue_known_[night] = false;
    });
  }

  /// A reservation's nights: reserved, where no stay holds the room.
  void reserve(const room_hold& hold) {
    each_night(hold, [](mark& m, std::size_t /*night*/) {
      if (m == mark::free) m = mark::reserved;
    });
  }

  /// What `room`, one of the hotel's, holds on the window's `night`-th night.
  [[nodiscard]] mark at(std::int32_t room, std::int32_t night) const {
    return marks_[place(static_cast<std::size_t>(room - first_room), static_cast<std::size_t>(night))];
  }

  /// The rooms of `type` that hold `m` on the `night`-th night.
  [[nodiscard]] std::int64_t count(const data::room_type& type, std::int32_t night, mark m) const {
    std::int64_t n = 0;
    for (std::int32_t room = type.first_room; room <= type.last_room; ++room) {
      n += at(room, night) == m ? 1 : 0;
    }
    return n;
  }

  /// The room revenue of the `night`-th night, in cents.
  [[nodiscard]] std::int64_t revenue(std::int32_t night) const {
    return revenue_[static_cast<std::size_t>(night)];
  }
  /// False when a charge of the night's stays was past what an amount keeps.
  [[nodiscard]] bool revenue_known(std::int32_t night) const {
    return revenue_known_[static_cast<std::size_t>(night)];
  }

 private:
  [[nodiscard]] std::size_t place(std::size_t room, std::size_t night) const {
    return room * static_cast<std::size_t>(nights_) + night;
  }

  template <typename F>
  void each_night(const room_hold& hold, F&& on_night) {
    const auto room = room_place(hold.room);
    if (!room || hold.nights <= 0) return;
    const std::int64_t from = std::max(hold.first_night, first_);
    const std::int64_t to = std::min(hold.end(), first_ + nights_);
    for (std::int64_t day = from; day < to; ++day) {
      const auto night = static_cast<std::size_t>(day - first_);
      on_night(marks_[place(*room, night)], night);
    }
  }

  std::int64_t first_;
  std::int32_t nights_;
  std::vector<mark> marks_;
  std::vector<std::int64_t> revenue_;
  std::vector<bool> revenue_known_;
};

/// A stay as the journal has it while it stands: its record and its arrival.
struct open_stay {
  data::guest_record guest;
  std::int64_t arrival{};
};

/// The day a journal line was written; nothing for a time without one.
std::optional<std::int64_t> day_of(const data::journal_entry& e) {
  return data::day_number(std::string_view(e.time).substr(0, data::day_text_length));
}

/// The journal read for its stays, in one pass: each stay from its line to
/// its checkout or cancel, the nights it held put on the room nights as it
/// ends, and the stays that still stand kept per room with their arrivals,
/// for information.txt's records to find theirs. It holds the stays that
/// stand and the last checkout's rooms, never the lines.
class stay_pass {
 public:
  explicit stay_pass(room_nights& nights) : nights_(nights), open_(static_cast<std::size_t>(hotel_rooms)) {}

  /// Whether a line can change a stay, by its head: the others are passed over unread.
  static bool wanted(const data::line_head& head) {
    return head.kind == data::booking_entry::kind || head.kind == data::checkout_entry::kind ||
           head.kind == data::void_entry::kind || head.kind == data::cancel_room_entry::kind ||
           head.kind == data::opening_guest::kind || head.kind == data::check_in_entry::kind ||
           head.kind == data::change_stay_entry::kind;
  }

  void take(const data::journal_entry& e) {
    const auto* v = std::get_if<data::void_entry>(&e.body);
    if (v != nullptr && checked_out_ && v->receipt == checked_out_->receipt) {
      // The checkout was never completed: its rooms stand as they stood.
      for (auto& [place, stay] : checked_out_->stays) {
        open_[place].insert(open_[place].begin(), std::move(stay));
      }
      checked_out_.reset();
      return;
    }
    end_checked_out();
    const auto day = day_of(e);
    if (!day) return;
    std::visit([&](const auto& body) { change(body, *day); }, e.body);
  }

  /// Ends the pass: the last checkout's stays end, no void after it.
  void finish() { end_checked_out(); }

  /// The arrival of the stay of `guest` the journal holds, taken so that a
  /// second record alike finds the next; nothing when the journal holds none.
  std::optional<std::int64_t> arrival_of(const data::guest_record& guest) {
    const auto place = room_place(guest.room);
    if (!place) return std::nullopt;
    std::vector<open_stay>& stays = open_[*place];
    const auto found = std::find_if(stays.begin(), stays.end(), [&](const open_stay& s) {
      return data::fields(s.guest) == data::fields(guest);
    });
    if (found == stays.end()) return std::nullopt;
    const std::int64_t arrival = found->arrival;
    stays.erase(found);
    return arrival;
  }

 private:
  struct checkout_rooms {
    std::int32_t receipt{};
    std::int64_t day{};
    std::vector<std::pair<std::size_t, open_stay>> stays;
  };

  void open(const data::guest_record& guest, std::int64_t day) {
    if (const auto place = room_place(guest.room)) open_[*place].push_back({guest, day});
  }

  /// The first stay of the record's room that holds the record, taken out.
  std::optional<open_stay> take_out(const data::guest_record& guest, std::size_t place) {
    std::vector<open_stay>& stays = open_[place];
    const auto found = std::find_if(stays.begin(), stays.end(), [&](const open_stay& s) {
      return data::fields(s.guest) == data::fields(guest);
    });
    if (found == stays.end()) return std::nullopt;
    open_stay stay = std::move(*found);
    stays.erase(found);
    return stay;
  }

  void end_checked_out() {
    if (!checked_out_) return;
    for (const auto& [place, stay] : checked_out_->stays) {
      // Checked out on its day, the room is free that night.
      const std::int64_t held =
          std::clamp<std::int64_t>(checked_out_->day - stay.arrival, 0, stay.guest.days);
      nights_.occupy({stay.guest.room, stay.arrival, static_cast<std::int32_t>(held)},
                     stay.guest.charge_per_day);
    }
    checked_out_.reset();
  }

  /// A stay's record changed before its checkout (its days, and with them
  /// its due out, or its guest's words): the stay keeps its arrival and takes
  /// the new record, so that information.txt's record still finds it.
  template <typename Change>
  void rewrite(const Change& e) {
    const auto place = room_place(e.guest.room);
    if (!place) return;
    std::vector<open_stay>& stays = open_[*place];
    const auto found = std::find_if(stays.begin(), stays.end(), [&](const open_stay& s) {
      return data::fields(s.guest) == data::fields(e.guest);
    });
    if (found != stays.end()) found->guest = data::changed_guest(e);
  }

  // What each kind does to the stays; a kind left out does not compile.
  void change(const data::booking_entry& e, std::int64_t day) { open(e.guest, day); }
  void change(const data::opening_guest& e, std::int64_t day) { open(e.record, day); }
  /// Checked in, the guest arrived that day, whatever day was reserved.
  void change(const data::check_in_entry& e, std::int64_t day) { open(e.guest, day); }
  void change(const data::checkout_entry& e, std::int64_t day) {
    checked_out_ = checkout_rooms{e.receipt, day, {}};
    for (const data::guest_record& g : e.rooms) {
      const auto place = room_place(g.room);
      if (!place) continue;
      if (auto stay = take_out(g, *place)) checked_out_->stays.emplace_back(*place, std::move(*stay));
    }
  }
  /// A booking cancelled was never a stay: it sells no night.
  void change(const data::cancel_room_entry& e, std::int64_t /*day*/) {
    if (const auto place = room_place(e.guest.room)) static_cast<void>(take_out(e.guest, *place));
  }
  void change(const data::salon_entry& /*e*/, std::int64_t /*day*/) {}
  void change(const data::payroll_entry& /*e*/, std::int64_t /*day*/) {}
  void change(const data::charge_entry& /*e*/, std::int64_t /*day*/) {}
  void change(const data::void_entry& /*e*/, std::int64_t /*day*/) {}
  void change(const data::cancel_salon_entry& /*e*/, std::int64_t /*day*/) {}
  void change(const data::refund_entry& /*e*/, std::int64_t /*day*/) {}
  void change(const data::reverse_entry& /*e*/, std::int64_t /*day*/) {}
  void change(const data::correct_payroll_entry& /*e*/, std::int64_t /*day*/) {}
  void change(const data::opening_party& /*e*/, std::int64_t /*day*/) {}
  void change(const data::opening_totals& /*e*/, std::int64_t /*day*/) {}
  void change(const data::opening_charge& /*e*/, std::int64_t /*day*/) {}
  // The reservations count as reservations.txt holds them now.
  void change(const data::reserve_entry& /*e*/, std::int64_t /*day*/) {}
  void change(const data::cancel_reservation_entry& /*e*/, std::int64_t /*day*/) {}
  void change(const data::no_show_entry& /*e*/, std::int64_t /*day*/) {}
  void change(const data::no_show_fee_entry& /*e*/, std::int64_t /*day*/) {}
  void change(const data::opening_reservation& /*e*/, std::int64_t /*day*/) {}
  void change(const data::change_stay_entry& e, std::int64_t /*day*/) { rewrite(e); }
  void change(const data::change_guest_entry& e, std::int64_t /*day*/) { rewrite(e); }
  void change(const data::chain_entry& /*e*/, std::int64_t /*day*/) {}
  void change(const data::reseal_entry& /*e*/, std::int64_t /*day*/) {}
  void change(const data::close_entry& /*e*/, std::int64_t /*day*/) {}

  room_nights& nights_;
  std::vector<std::vector<open_stay>> open_;  ///< per room, in the order the journal opened them
  std::optional<checkout_rooms> checked_out_;
};

/// The room nights of the window, made from the files as one shared step of
/// the lock took them: the journal's stays, information.txt's stays with
/// their arrivals, and reservations.txt's reservations. False, with the
/// status in `problems`, when the files could not be taken.
bool make_room_nights(room_nights& nights, read_problems& problems, std::ostream& err) {
  command_files files;
  if (!take_snapshot(data::information_file, true, files, err, data::reservations_file)) {
    problems.status = data::exit_status::failed;
    return false;
  }
  for (const auto* file : {&*files.file, &*files.also}) {
    if (cannot_open(*file)) {
      problems.cannot_open(err, *file);
      return false;
    }
  }
  stay_pass stays(nights);
  const data::journal_pass pass = read_entries(*files.journal, stay_pass::wanted,
                                               [&stays](const data::journal_entry& e) { stays.take(e); });
  stays.finish();
  problems.journal(err, *files.journal, pass);
  const std::int64_t today = data::day_number(data::today());
  problems.passed(err, *files.file,
                  data::read_pass<data::guest_record>(*files.file, [&](const data::guest_record& g) {
                    nights.occupy({g.room, stays.arrival_of(g).value_or(today), g.days}, g.charge_per_day);
                  }));
  problems.passed(
      err, *files.also,
      data::read_pass<data::reservation_record>(*files.also, [&](const data::reservation_record& r) {
        if (const auto hold = data::hold_of(r)) nights.reserve(*hold);
      }));
  return true;
}

std::string day_text(std::int64_t day) { return data::format_day(data::day_numbered(day)); }

std::string weekday_of(std::int64_t day) {
  constexpr std::array<std::string_view, 7> names{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  const std::chrono::weekday w{std::chrono::sys_days{std::chrono::days{day}}};
  return std::string(names[w.c_encoding()]);
}

std::string type_name(const data::room_type& type) {
  switch (type.letter) {
    case 'S':
      return "Single";
    case 'D':
      return "Double";
    default:
      return "Triple";
  }
}

// ---- the reservations and the arrivals --------------------------------------

constexpr std::array<section_column, 12> reservation_columns{{
    {"number", "No.", kind::count, 5},
    {"room", "Room", kind::count, 4},
    {"first_name", "First", kind::word, 10},
    {"family_name", "Family", kind::word, 10},
    {"type", "Type", kind::word, 4},
    {"charge_per_day", "Per day", kind::amount, 9},
    {"arrival", "Arrival", kind::word, 10},
    {"nights", "Nights", kind::count, 6},
    {"due_out", "Due out", kind::word, 10},
    {"city", "city", kind::word, 0, true},
    {"telephone", "telephone", kind::word, 0, true},
    {"stay_total", "stay", kind::amount, 0, true},
}};

/// A reservation as it is listed, and its arrival as a day when it is one.
struct listed_reservation {
  data::reservation_record record;
  std::optional<std::int64_t> arrival;
};

std::array<row_value, reservation_columns.size()> reservation_cells(const listed_reservation& r) {
  const data::reservation_record& g = r.record;
  row_value due_out;
  if (r.arrival) due_out = day_text(*r.arrival + g.nights);
  return {std::int64_t{g.number},
          std::int64_t{g.room},
          g.first_name,
          g.family_name,
          letter(g.room_type),
          g.charge_per_day,
          g.arrival,
          std::int64_t{g.nights},
          due_out,
          g.city,
          g.telephone,
          data::rules::stay_charge(g.charge_per_day, g.nights)};
}

/// The reservations that `keep` takes, by arrival (one that is no date last)
/// and then number.
template <typename Keep>
bool listed_reservations(Keep keep, std::vector<listed_reservation>& listed, read_problems& problems,
                         std::ostream& err) {
  command_files files;
  if (!snapshot_of(data::reservations_file, false, files, problems, err)) return false;
  problems.passed(
      err, *files.file,
      data::read_pass<data::reservation_record>(*files.file, [&](const data::reservation_record& r) {
        listed_reservation l{r, data::day_number(r.arrival)};
        if (keep(l)) listed.push_back(std::move(l));
      }));
  std::sort(listed.begin(), listed.end(), [](const listed_reservation& a, const listed_reservation& b) {
    const auto arrival = [](const listed_reservation& l) {
      return l.arrival.value_or(std::numeric_limits<std::int64_t>::max());
    };
    return std::pair(arrival(a), a.record.number) < std::pair(arrival(b), b.record.number);
  });
  return true;
}

// ---- the availability --------------------------------------------------------

constexpr std::array<section_column, 11> availability_columns{{
    {"night", "Night", kind::word, 10},
    {"day", "Day", kind::word, 3},
    {"single_free", "S free", kind::count, 6},
    {"single_occupied", "occ.", kind::count, 4},
    {"single_reserved", "res.", kind::count, 4},
    {"double_free", "D free", kind::count, 6},
    {"double_occupied", "occ.", kind::count, 4},
    {"double_reserved", "res.", kind::count, 4},
    {"triple_free", "T free", kind::count, 6},
    {"triple_occupied", "occ.", kind::count, 4},
    {"triple_reserved", "res.", kind::count, 4},
}};

// ---- the calendar ------------------------------------------------------------

constexpr std::array<section_column, 4> calendar_row_columns{{
    {"room", "Room", kind::count, 4},
    {"type", "Type", kind::word, 4},
    {"night", "Night", kind::word, 10},
    {"state", "State", kind::word, 8},
}};

/// One block of the grid: the nights from `first` on, `count` of them, for
/// the rooms of `type`; each night's column headed by its day of the month.
void grid_block(document& doc, const room_nights& nights, const data::room_type& type, std::int32_t first,
                std::int32_t count) {
  std::vector<std::string> headings;
  std::vector<std::string> keys;
  headings.reserve(static_cast<std::size_t>(count));
  keys.reserve(static_cast<std::size_t>(count));
  std::vector<section_column> columns{{"room", "Room", kind::count, 4}};
  for (std::int32_t n = first; n < first + count; ++n) {
    keys.push_back(day_text(nights.first() + n));
    headings.push_back(keys.back().substr(keys.back().size() - 2));
  }
  for (std::size_t at = 0; at < keys.size(); ++at) columns.push_back({keys[at], headings[at], kind::word, 2});
  const std::string title = type_name(type) + " rooms, " + day_text(nights.first() + first) + " to " +
                            day_text(nights.first() + first + count - 1) + ": " +
                            std::string(text_of(mark::free).grid) + " free, " +
                            std::string(text_of(mark::reserved).grid) + " reserved, " +
                            std::string(text_of(mark::occupied).grid) + " occupied";
  doc.begin_section(std::string(1, type.letter), title, columns);
  std::vector<row_value> cells(columns.size());
  for (std::int32_t room = type.first_room; room <= type.last_room; ++room) {
    cells[0] = std::int64_t{room};
    for (std::int32_t n = 0; n < count; ++n) {
      cells[static_cast<std::size_t>(n) + 1] = std::string(text_of(nights.at(room, first + n)).grid);
    }
    doc.row(cells);
  }
}

// ---- the occupancy ------------------------------------------------------------

constexpr std::array<section_column, 8> occupancy_columns{{
    {"date", "Date", kind::word, 10},
    {"day", "Day", kind::word, 3},
    {"rooms_available", "Avail.", kind::count, 6},
    {"room_nights_sold", "Sold", kind::count, 5},
    // A share, shown to two decimals as an amount is.
    {"occupancy_percent", "Occ. %", kind::amount, 7},
    {"room_revenue", "Revenue", kind::amount, 14},
    {"adr", "ADR", kind::amount, 11},
    {"revpar", "RevPAR", kind::amount, 11},
}};

constexpr std::array<section_column, 9> occupancy_total_columns{{
    {"from", "From", kind::word, 10},
    {"to", "To", kind::word, 10},
    {"room_nights_available", "Avail.", kind::count, 7},
    {"room_nights_sold", "Sold", kind::count, 6},
    {"occupancy_percent", "Occ. %", kind::amount, 7},
    {"room_revenue", "Revenue", kind::amount, 15},
    {"adr", "ADR", kind::amount, 9},
    {"revpar", "RevPAR", kind::amount, 9},
    {"nights", "nights", kind::count, 0, true},
}};

/// The figures of some room nights: available, sold, and the revenue in
/// cents, unknown once a night's is or the sum passed what a count of cents
/// holds.
struct occupancy_figures {
  std::int64_t available = 0;
  std::int64_t sold = 0;
  std::int64_t revenue = 0;
  bool revenue_known = true;

  void add(std::int64_t more_available, std::int64_t more_sold, std::int64_t cents, bool known) {
    available += more_available;
    sold += more_sold;
    constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t least = std::numeric_limits<std::int64_t>::min();
    const bool fits = cents >= 0 ? revenue <= most - cents : revenue >= least - cents;
    revenue_known = revenue_known && known && fits;
    if (revenue_known) revenue += cents;
  }

  [[nodiscard]] row_value percent() const {
    if (available == 0) return {};
    return static_cast<double>(sold) * 100 / static_cast<double>(available);
  }
  [[nodiscard]] row_value money() const {
    if (!revenue_known) return {};
    return static_cast<double>(revenue) / 100;
  }
  /// The revenue over `by`; nothing when `by` is 0 or the revenue unknown.
  [[nodiscard]] row_value per(std::int64_t by) const {
    if (!revenue_known || by == 0) return {};
    return static_cast<double>(revenue) / 100 / static_cast<double>(by);
  }
};

}  // namespace

int reservations_report(const journal_filter& arrivals, form how, std::ostream& out, std::ostream& err) {
  read_problems problems;
  std::vector<listed_reservation> listed;
  const auto keep = [&arrivals](const listed_reservation& r) { return admits(arrivals, r.record.arrival); };
  if (!listed_reservations(keep, listed, problems, err)) return problems.status;
  document doc(out, how);
  std::string title = "Reservations";
  if (arrivals.from || arrivals.to) {
    title += " arriving";
    if (arrivals.from) title += " from " + *arrivals.from;
    if (arrivals.to) title += " to " + *arrivals.to;
  }
  doc.begin_section("reservations", title, reservation_columns);
  for (const listed_reservation& r : listed) doc.row(reservation_cells(r));
  doc.finish();
  return problems.status;
}

int arrivals_report(const std::string& date, form how, std::ostream& out, std::ostream& err) {
  read_problems problems;
  const auto day = data::day_number(date);
  std::vector<listed_reservation> listed;
  const auto keep = [&day](const listed_reservation& r) { return r.arrival && day && *r.arrival <= *day; };
  if (!listed_reservations(keep, listed, problems, err)) return problems.status;
  document doc(out, how);
  doc.begin_section("due", "Arriving on " + date, reservation_columns);
  for (const listed_reservation& r : listed) {
    if (r.arrival == day) doc.row(reservation_cells(r));
  }
  doc.begin_section("past", "Past their arrival on " + date + ", not checked in", reservation_columns);
  for (const listed_reservation& r : listed) {
    if (r.arrival != day) doc.row(reservation_cells(r));
  }
  doc.finish();
  return problems.status;
}

int availability_report(const std::string& from, std::int32_t nights, form how, std::ostream& out,
                        std::ostream& err) {
  read_problems problems;
  room_nights held(data::day_number(from).value_or(0), nights);
  if (!make_room_nights(held, problems, err)) return problems.status;
  document doc(out, how);
  doc.begin_section("nights", "Rooms free from " + from + " for " + std::to_string(nights) + " nights",
                    availability_columns);
  for (std::int32_t n = 0; n < nights; ++n) {
    std::array<row_value, availability_columns.size()> cells{day_text(held.first() + n),
                                                             weekday_of(held.first() + n)};
    std::size_t at = 2;
    for (const data::room_type& type : data::room_types) {
      cells[at++] = held.count(type, n, mark::free);
      cells[at++] = held.count(type, n, mark::occupied);
      cells[at++] = held.count(type, n, mark::reserved);
    }
    doc.row(cells);
  }
  doc.finish();
  return problems.status;
}

int calendar_report(const std::string& from, std::int32_t nights, std::optional<char> type, form how,
                    std::ostream& out, std::ostream& err) {
  read_problems problems;
  room_nights held(data::day_number(from).value_or(0), nights);
  if (!make_room_nights(held, problems, err)) return problems.status;
  document doc(out, how);
  const auto shown = [&type](const data::room_type& t) { return !type || *type == t.letter; };
  if (how == form::text) {
    for (const data::room_type& t : data::room_types) {
      if (!shown(t)) continue;
      for (std::int32_t first = 0; first < nights; first += calendar_block_nights) {
        grid_block(doc, held, t, first, std::min(calendar_block_nights, nights - first));
      }
    }
  } else {
    doc.begin_section("calendar", "Rooms by night", calendar_row_columns);
    for (const data::room_type& t : data::room_types) {
      if (!shown(t)) continue;
      for (std::int32_t room = t.first_room; room <= t.last_room; ++room) {
        for (std::int32_t n = 0; n < nights; ++n) {
          const std::array<row_value, calendar_row_columns.size()> cells{
              std::int64_t{room}, letter(t.letter), day_text(held.first() + n),
              std::string(text_of(held.at(room, n)).word)};
          doc.row(cells);
        }
      }
    }
  }
  doc.finish();
  return problems.status;
}

int occupancy_report(const std::string& from, const std::string& to, form how, std::ostream& out,
                     std::ostream& err) {
  read_problems problems;
  const std::int64_t first = data::day_number(from).value_or(0);
  const auto days = static_cast<std::int32_t>(data::day_number(to).value_or(first) - first + 1);
  room_nights held(first, days);
  if (!make_room_nights(held, problems, err)) return problems.status;
  document doc(out, how);
  doc.begin_section("days", "Occupancy from " + from + " to " + to, occupancy_columns);
  occupancy_figures range;
  for (std::int32_t n = 0; n < days; ++n) {
    occupancy_figures day;
    std::int64_t sold = 0;
    for (const data::room_type& type : data::room_types) sold += held.count(type, n, mark::occupied);
    day.add(hotel_rooms, sold, held.revenue(n), held.revenue_known(n));
    range.add(hotel_rooms, sold, held.revenue(n), held.revenue_known(n));
    const std::array<row_value, occupancy_columns.size()> cells{
        day_text(first + n), weekday_of(first + n), day.available,     day.sold,
        day.percent(),       day.money(),           day.per(day.sold), day.per(day.available)};
    doc.row(cells);
  }
  doc.begin_section("range", "The whole range", occupancy_total_columns);
  const std::array<row_value, occupancy_total_columns.size()> cells{from,
                                                                    to,
                                                                    range.available,
                                                                    range.sold,
                                                                    range.percent(),
                                                                    range.money(),
                                                                    range.per(range.sold),
                                                                    range.per(range.available),
                                                                    std::int64_t{days}};
  doc.row(cells);
  doc.finish();
  return problems.status;
}

}  // namespace report
