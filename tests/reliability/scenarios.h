#pragma once

// The operations that the reliability tests break: their scripted input, the
// data files they start from, and the whole states those files may be in.

#include <algorithm>
#include <array>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "program_run.h"

namespace reliability {

/// Every file the program keeps, rooms.txt (scratch) aside.
inline constexpr std::array<std::string_view, 5> data_files{"information.txt", "accounting.txt",
                                                            "shipping.txt", "party.txt", "reservations.txt"};

/// The content of each data file (nullopt: missing), in data_files order.
using snapshot = std::array<std::optional<std::string>, data_files.size()>;

inline snapshot take_snapshot(const work_dir& dir) {
  snapshot s;
  for (std::size_t i = 0; i < data_files.size(); ++i) s[i] = dir.read(data_files[i]);
  return s;
}

inline void seed(const work_dir& dir, const snapshot& s) {
  dir.clear();
  for (std::size_t i = 0; i < data_files.size(); ++i) {
    if (s[i]) dir.write(data_files[i], *s[i]);
  }
}

inline std::size_t index_of(std::string_view file) {
  return static_cast<std::size_t>(std::find(data_files.begin(), data_files.end(), file) - data_files.begin());
}

/// Joins record lines, each ended by a line break.
inline std::string lines(const std::vector<std::string>& records) {
  std::string text;
  for (const auto& r : records) text += r + '\n';
  return text;
}

// ---- the bill ------------------------------------------------------------

/// One guest record line per room 101 to 150, in the stored form (reals with
/// six significant digits), so that a rewrite gives back the same bytes.
inline std::vector<std::string> fifty_guests() {
  constexpr std::array<std::string_view, 5> cities{"Oslo", "Bergen", "Tromso", "Molde", "Hamar"};
  std::vector<std::string> guests;
  for (std::int32_t room = 101; room <= 150; ++room) {
    const std::string charge = std::to_string(80 + room % 7 * 10) + ".5";
    guests.push_back(std::to_string(room) + " Guest" + std::to_string(room) + " Family" +
                     std::to_string(room % 13) + " " +
                     std::string(cities[static_cast<std::size_t>(room % 5)]) + " 555" + std::to_string(room) +
                     " S " + charge + " " + std::to_string(1 + room % 4));
  }
  return guests;
}

/// The rooms the bill pays, in the order typed: one from the middle of the
/// file, the first and the last.
inline constexpr std::array<std::int32_t, 3> paid_rooms{125, 101, 150};

inline std::string bill_input() {
  // The empty line answers the key wait however the screen ends its line.
  return "b\n3\n" + std::to_string(paid_rooms[0]) + ' ' + std::to_string(paid_rooms[1]) + ' ' +
         std::to_string(paid_rooms[2]) + "\n\nq\n";
}

/// information.txt without the guest records of the rooms in `removed`.
inline std::string guests_without(const std::vector<std::int32_t>& removed) {
  std::vector<std::string> kept;
  for (const auto& g : fifty_guests()) {
    const auto room = std::stoi(g.substr(0, g.find(' ')));
    if (std::find(removed.begin(), removed.end(), room) == removed.end()) kept.push_back(g);
  }
  return lines(kept);
}

/// All fifty records, then without the first paid room, the first two, all
/// three. A bill removes the rooms it charged together, in one step.
inline std::vector<std::string> bill_states() {
  std::vector<std::string> states;
  std::vector<std::int32_t> removed;
  states.push_back(guests_without(removed));
  for (const auto room : paid_rooms) {
    removed.push_back(room);
    states.push_back(guests_without(removed));
  }
  return states;
}

/// Every state in which each paid room's record is either kept or removed and
/// nothing else changed: what a bill may leave whose lookup of a room failed,
/// which then charged and removed the others only.
inline std::vector<std::string> bill_partial_states() {
  std::vector<std::string> states;
  for (unsigned mask = 0; mask < (1U << paid_rooms.size()); ++mask) {
    std::vector<std::int32_t> removed;
    for (std::size_t i = 0; i < paid_rooms.size(); ++i) {
      if ((mask & (1U << i)) != 0) removed.push_back(paid_rooms[i]);
    }
    states.push_back(guests_without(removed));
  }
  return states;
}

// ---- the accounting entry -----------------------------------------------

inline const std::string payroll_before = lines({"S 10 16 64", "C 8 10.8 43.2", "M 5 10 40"});
/// After 10 more Secretary hours: the Secretary totals move to the end.
inline const std::string payroll_after = lines({"C 8 10.8 43.2", "M 5 10 40", "S 20 32 128"});
/// After 10 more again.
inline const std::string payroll_after_two = lines({"C 8 10.8 43.2", "M 5 10 40", "S 30 48 192"});
/// S, 10 hours; the key wait and the character the screen drops after it are
/// answered by two empty lines, whichever of them the screen takes.
inline constexpr std::string_view accounting_input = "a\nS\n10\n\n\nq\n";

// ---- the booking ----------------------------------------------------------

inline const std::string guests_before =
    lines({"101 Olga Lund Oslo 5551 S 120 2", "205 Per Holm Bergen 5552 D 200 1",
           "130 Ida Moe Hamar 5553 S 99.5 4"});
inline const std::string party_before = lines({"3 50 12/06"});
/// Room 101 is taken: the clerk is refused and books 102 instead.
inline constexpr std::string_view booking_input = "r\nS\n1\nAnna\nBerg\nOslo\n555\n150\n3\n101\n102\nn\nq\n";
inline const std::string booked_guest = "102 Anna Berg Oslo 555 S 150 3\n";

// ---- the shipping charge --------------------------------------------------

inline const std::string charges_before = lines({"Taxi 200 20", "Shipper 100 110", "Taxi 37 3.7"});
inline constexpr std::string_view shipping_input = "s\nT\n100\n\nq\n";
inline const std::string new_charge = "Taxi 100 10\n";

// ---- the reservations ---------------------------------------------------------

/// The local day `offset` days from today, YYYY-MM-DD, as the program counts today.
inline std::string day_from_today(int offset) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  local.tm_mday += offset;
  local.tm_hour = 12;  // clear of a change of the clocks
  local.tm_isdst = -1;
  std::mktime(&local);
  std::array<char, 16> text{};
  std::strftime(text.data(), text.size(), "%Y-%m-%d", &local);
  return text.data();
}

/// Reservation 1 arrives today for 2 nights, 2 arrived yesterday and never
/// came, 3 arrives in ten days: each on a room no guest record holds.
inline std::string reservation_line(int number) {
  switch (number) {
    case 1:
      return "1 110 Kari Nes Oslo 5561 S 100 " + day_from_today(0) + " 2";
    case 2:
      return "2 111 Lars Dal Bergen 5562 S 90 " + day_from_today(-1) + " 2";
    default:
      return "3 112 Mia Berg Hamar 5563 S 80 " + day_from_today(10) + " 1";
  }
}

inline std::string reservations_before() {
  return lines({reservation_line(1), reservation_line(2), reservation_line(3)});
}

/// reservations.txt without reservation `number`.
inline std::string reservations_without(int number) {
  std::vector<std::string> kept;
  for (int n = 1; n <= 3; ++n) {
    if (n != number) kept.push_back(reservation_line(n));
  }
  return lines(kept);
}

/// Room 113 reserved in five days for 2 nights, reservation 4 of the folder.
inline std::vector<std::string> reserve_args() {
  return {"reserve", "--room",   "113",      "--arrive", day_from_today(5), "--nights", "2",
          "--first", "Nora",     "--family", "Vik",      "--city",          "Molde",    "--phone",
          "5564",    "--charge", "120"};
}
inline std::string reserved_line() { return "4 113 Nora Vik Molde 5564 S 120 " + day_from_today(5) + " 2\n"; }

/// Reservation 1 checked in: its guest record, days its nights.
inline const std::string checked_in_guest = "110 Kari Nes Oslo 5561 S 100 2\n";

}  // namespace reliability
