// Several terminals on one data folder: copies of the program started in the
// same directory take turns on its files through the folder lock. Clerks at
// four terminals at once, a copy that waits for the lock, a holder killed or
// stopped with Ctrl-Z inside a step, the bill's recheck after its key wait,
// and a lock that cannot be had.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/types.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <exception>
#include <filesystem>
#include <initializer_list>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "command_run.h"
#include "data/books/journal.h"
#include "data/books/journal_reading.h"
#include "data/records/record_io.h"
#include "files.h"
#include "journal_text.h"
#include "processes.h"
#include "scoped_temp_dir.h"
#include "screen_session.h"
#include "terminal_session.h"

namespace {

using e2e::await_blocked_write;
using e2e::child_of;
using e2e::continue_prompt;
using e2e::in_write;
using e2e::key_prompt;
using e2e::main_prompt;
using e2e::options;
using e2e::process_state;
using e2e::terminal_session;
using namespace std::chrono_literals;
using clock_type = std::chrono::steady_clock;

constexpr std::string_view room_menu = "Enter the Type of Room you want: ";
constexpr std::string_view room_prompt = "Room NO.: ";
constexpr std::string_view occupied = "You Should Choose Other Room.This is occupied.";
constexpr std::string_view finished = "The Reservation Is Finished";
constexpr std::string_view another = "Another Reservation? (Y/N)";
constexpr std::string_view conflict = "The party time is conflicted.Please choose another time.";
// A key wait before the customer summary, where the screen has one.
constexpr std::string_view any_key = "Press any key";
constexpr std::string_view waiting = "Waiting for another terminal...";
constexpr std::string_view write_error = "Error writing the file";
constexpr std::string_view open_error = "Error opening the file";
// Ends the line that tells the clerk a room on the bill was settled or altered elsewhere.
constexpr std::string_view changed = ", which another terminal has paid or changed.";

/// A folder that several sessions share, removed with its content at the end.
using shared_folder = support::scoped_temp_dir;

/// A session in `folder`, called `name` when a failed test prints its screen.
options in(const shared_folder& folder, std::string name = {}) {
  return options{.directory = folder.path(), .name = std::move(name)};
}

/// The test's own hold on the folder's lock file: another terminal, as the
/// program sees it (an open file description lock, as the program takes).
class lock_probe {
 public:
  explicit lock_probe(const std::filesystem::path& folder)
      : fd_(::open((folder / "hotel.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666)) {
    if (fd_.get() < 0) throw std::runtime_error("cannot open hotel.lock");
  }

  /// Takes the exclusive lock, waiting as long as it takes.
  bool take() { return set(F_OFD_SETLKW, F_WRLCK); }
  /// Takes the exclusive lock if nobody holds the lock at all.
  bool try_take() { return set(F_OFD_SETLK, F_WRLCK); }
  void release() { static_cast<void>(set(F_OFD_SETLK, F_UNLCK)); }

  /// True while another open of the lock file holds the lock in any mode.
  [[nodiscard]] bool held_elsewhere() const {
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    if (::fcntl(fd_.get(), F_OFD_GETLK, &range) != 0) throw std::runtime_error("F_OFD_GETLK failed");
    return range.l_type != F_UNLCK;
  }

  /// Waits until another terminal holds the lock; false after `timeout`.
  [[nodiscard]] bool await_held(std::chrono::milliseconds timeout = 20s) const {
    const auto deadline = clock_type::now() + timeout;
    while (!held_elsewhere()) {
      if (clock_type::now() > deadline) return false;
      std::this_thread::sleep_for(50us);
    }
    return true;
  }

 private:
  bool set(int command, short type) {
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    return ::fcntl(fd_.get(), command, &range) == 0;
  }

  e2e::unique_fd fd_;
};

bool await_state(pid_t pid, char state, std::chrono::milliseconds timeout = 20s) {
  const auto deadline = clock_type::now() + timeout;
  while (process_state(pid) != state) {
    if (clock_type::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

std::size_t occurrences(std::string_view text, std::string_view part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string_view::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

/// A clerk's way through the screens of one session: each answer typed after
/// its prompt came out, each text looked for after everything found before.
class desk {
 public:
  explicit desk(terminal_session& s) : s_(s) {}

  /// Waits for the first of `texts` to come out after everything found so
  /// far; its index, or nothing on timeout.
  std::optional<std::size_t> await_any(std::initializer_list<std::string_view> texts,
                                       std::chrono::milliseconds timeout = 10s) {
    std::optional<std::size_t> first;
    std::size_t first_at = 0;
    const auto found = [&] {
      const std::string& out = s_.raw_output();
      first.reset();
      std::size_t i = 0;
      for (const std::string_view text : texts) {
        const auto at = out.find(text, seen_);
        if (at != std::string::npos && (!first || at < first_at)) {
          first = i;
          first_at = at;
        }
        ++i;
      }
      return first.has_value();
    };
    if (!s_.wait_until(found, timeout)) return std::nullopt;
    seen_ = first_at + std::data(texts)[*first].size();
    return first;
  }

  bool await(std::string_view text, std::chrono::milliseconds timeout = 10s) {
    return await_any({text}, timeout).has_value();
  }

  bool reply(std::string_view prompt, std::string_view line) {
    if (!await(prompt)) return false;
    s_.send(std::string(line) + "\n");
    return true;
  }

  /// Where the output found so far ends.
  [[nodiscard]] std::size_t mark() const { return seen_; }
  /// The output from `from` to what was found last.
  [[nodiscard]] std::string since(std::size_t from) const {
    return s_.raw_output().substr(from, seen_ - from);
  }

  /// From the Reservation screen's lines after a booking to the main menu:
  /// any key wait before the summary is answered, then "n".
  bool leave_reservation() {
    for (;;) {
      const auto got = await_any({another, any_key});
      if (!got) return false;
      if (*got == 0) break;
      e2e::press_key(s_);
    }
    s_.send("n\n");
    return await(main_prompt);
  }

  /// Up to the room-number prompt of a booking of `rooms` single rooms.
  bool start_booking(std::string_view first_name, std::string_view family_name,
                     std::string_view rooms = "1") {
    s_.send("r\n");
    return reply(room_menu, "s") && reply("How many single bed you need?", rooms) &&
           reply("First Name : ", first_name) && reply("Family Name : ", family_name) &&
           reply("City : ", "Oslo") && reply("Tel : ", "555") && reply("Charge :", "100") &&
           reply("Days : ", "2");
  }

  /// Books the salon for `date` from the main menu and goes back to it; the
  /// lines the screen wrote after the date, or nothing when a screen did not come.
  std::optional<std::string> book_salon(std::string_view date) {
    s_.send("r\n");
    if (!reply(room_menu, "c") || !reply("Duration: ", "2") || !reply("Price(per hour): ", "10") ||
        !reply("Date(DD/MM): ", date)) {
      return std::nullopt;
    }
    const std::size_t from = mark();
    // The salon's lines stand before the summary, or before a key wait ahead of it.
    const auto got = await_any({another, any_key});
    if (!got) return std::nullopt;
    std::string lines = since(from);
    if (*got == 1) {
      e2e::press_key(s_);
      if (!leave_reservation()) return std::nullopt;
    } else {
      s_.send("n\n");
      if (!await(main_prompt)) return std::nullopt;
    }
    return lines;
  }

  terminal_session& session() { return s_; }

 private:
  terminal_session& s_;
  std::size_t seen_ = 0;
};

/// The guest record that start_booking's answers store for `room`.
std::string guest_line(int room, std::string_view first_name, std::string_view family_name) {
  return std::to_string(room) + " " + std::string(first_name) + " " + std::string(family_name) +
         " Oslo 555 S 100 2";
}

// ---------------------------------------------------------------------------
// Clerks at four terminals at once.

constexpr int clerks = 4;
constexpr int most_operations = 60;  // per clerk
constexpr auto busy_time = 3s;       // no clerk starts an operation after this
constexpr int first_contended_room = 100;
constexpr int contended_rooms = 6;  // 100 to 105, wanted by every clerk
constexpr int first_own_rooms = 110;
constexpr int own_rooms = 20;  // per clerk: 110 to 129 the first clerk's, 130 to 149 the next one's...
constexpr std::array<std::string_view, 8> contended_dates{"01/06", "02/06", "03/06", "04/06",
                                                          "05/06", "06/06", "07/06", "08/06"};
constexpr std::string_view job_letters = "SCM";
constexpr std::array<double, 3> hourly_rates{8, 6.75, 10};

/// What one clerk was told: the program's answers, as the files must hold them.
struct told {
  std::map<int, std::string> rooms;  ///< booked and not paid: room, guest record
  std::vector<std::string> paid;     ///< the guest records of the rooms paid
  std::vector<std::string> dates;    ///< salon dates booked
  std::array<long, 3> hours{};       ///< payroll hours entered, by job letter S, C, M
  std::vector<int> charges;          ///< taxi amounts charged
  int bookings = 0;
  int refusals = 0;  ///< room numbers refused as occupied
  int bills = 0;
  int entries = 0;  ///< payroll entries
  int conflicts = 0;
  int vanished = 0;                 ///< rooms booked whose bill found no record
  std::vector<std::string> faults;  ///< what no clerk should have met
};

class clerk {
 public:
  clerk(terminal_session& s, int number, unsigned seed) : desk_(s), number_(number), random_(seed) {}

  /// Operations in a random mix until most_operations or `until`.
  void work(clock_type::time_point until) {
    try {
      if (!desk_.await(main_prompt)) {
        fault("no main menu");
        return;
      }
      for (int op = 0; op < most_operations && clock_type::now() < until; ++op) {
        if (!one_operation(op)) return;
      }
      desk_.session().send("q\n");
    } catch (const std::exception& e) {
      fault(e.what());
    }
  }

  [[nodiscard]] const told& account() const { return told_; }

 private:
  /// Notes what no clerk should meet; the clerk goes on.
  void note(const std::string& what) {
    told_.faults.push_back("clerk " + std::to_string(number_) + ": " + what);
  }

  /// Notes a screen that did not come; the clerk stops there.
  bool fault(const std::string& what) {
    note(what);
    return false;
  }

  int pick(int below) { return std::uniform_int_distribution<int>(0, below - 1)(random_); }

  bool one_operation(int op) {
    const int roll = pick(100);
    if (roll < 35) return own_rooms_taken() ? pay() : book(op);
    if (roll < 55) return told_.rooms.empty() ? book(op) : pay();
    if (roll < 70) return enter_hours();
    if (roll < 85) return charge_taxi(op);
    return book_salon();
  }

  /// The first of the rooms that this clerk alone books.
  [[nodiscard]] int first_own_room() const { return first_own_rooms + number_ * own_rooms; }

  /// True when this clerk holds every room of its own: a booking would have
  /// to take one of the next clerk's, so it pays a room instead.
  [[nodiscard]] bool own_rooms_taken() const {
    for (int room = first_own_room(); room < first_own_room() + own_rooms; ++room) {
      if (!told_.rooms.contains(room)) return false;
    }
    return true;
  }

  /// A room number: one the other clerks want too, or after two refusals one
  /// of this clerk's own that it has not booked.
  int room_to_try(int refused) {
    if (refused < 2) return first_contended_room + pick(contended_rooms);
    int room = first_own_room();
    while (told_.rooms.contains(room)) ++room;
    return room;
  }

  bool book(int op) {
    const std::string first_name = "Clerk" + std::to_string(number_);
    const std::string family_name = "Guest" + std::to_string(op);
    if (!desk_.start_booking(first_name, family_name)) return fault("booking prompts");
    for (int refused = 0;; ++refused) {
      if (!desk_.await(room_prompt)) return fault("no room prompt");
      const int room = room_to_try(refused);
      desk_.session().send(std::to_string(room) + "\n");
      const auto got = desk_.await_any({occupied, finished, write_error, open_error});
      if (!got) return fault("no answer to room " + std::to_string(room));
      if (*got == 0) {
        ++told_.refusals;
        // Only this clerk books its own rooms, and it tries none it holds:
        // refused, it would be tried again and again.
        if (refused >= 2) return fault("own room " + std::to_string(room) + " refused as occupied");
        continue;
      }
      if (*got != 1) {
        note("room " + std::to_string(room) + ": an error line");
        break;
      }
      told_.rooms[room] = guest_line(room, first_name, family_name);
      ++told_.bookings;
      break;
    }
    return desk_.leave_reservation() || fault("no way back from a booking");
  }

  bool pay() {
    auto it = told_.rooms.begin();
    std::advance(it, pick(static_cast<int>(told_.rooms.size())));
    const int room = it->first;
    desk_.session().send("b\n");
    if (!desk_.reply("How many rooms you want to pay ? ", "1") ||
        !desk_.reply("Please input the room number: ", std::to_string(room))) {
      return fault("bill prompts");
    }
    const std::size_t from = desk_.mark();
    if (!desk_.await(key_prompt)) return fault("no bill");
    const bool found = desk_.since(from).find(" is empty.") == std::string::npos;
    if (!found) {
      note("room " + std::to_string(room) + " not found");
      ++told_.vanished;
    }
    e2e::press_key(desk_.session());
    const auto got = desk_.await_any({main_prompt, changed, write_error});
    if (!got) return fault("no way back from a bill");
    if (*got != 0) {
      note("room " + std::to_string(room) + " not removed");
      e2e::press_key(desk_.session());
      if (!desk_.await(main_prompt)) return fault("no way back from a bill");
    }
    if (found) {
      ++told_.bills;
      told_.paid.push_back(it->second);
    }
    told_.rooms.erase(it);
    return true;
  }

  bool enter_hours() {
    const int job = pick(3);
    const int hours = 1 + pick(9);
    desk_.session().send("a\n");
    if (!desk_.reply("Enter the type of jobs. ",
                     std::string(1, job_letters[static_cast<std::size_t>(job)])) ||
        !desk_.reply("Enter the work hours: ", std::to_string(hours))) {
      return fault("payroll prompts");
    }
    const std::size_t from = desk_.mark();
    if (!desk_.await(key_prompt)) return fault("no payroll table");
    if (desk_.since(from).find("Error") != std::string::npos) {
      note("payroll: an error line");
    } else {
      told_.hours[static_cast<std::size_t>(job)] += hours;
      ++told_.entries;
    }
    e2e::press_key(desk_.session());
    return desk_.await(main_prompt) || fault("no way back from the payroll");
  }

  bool charge_taxi(int op) {
    const int amount = 1000 * (number_ + 1) + op;
    desk_.session().send("s\n");
    if (!desk_.reply("Enter Your Choice. ", "t") ||
        !desk_.reply("Enter The money to be Charged.", std::to_string(amount))) {
      return fault("shipping prompts");
    }
    const std::size_t from = desk_.mark();
    if (!desk_.await(key_prompt)) return fault("no income table");
    if (desk_.since(from).find("Error") != std::string::npos) {
      note("shipping: an error line");
    } else {
      told_.charges.push_back(amount);
    }
    e2e::press_key(desk_.session());
    return desk_.await(main_prompt) || fault("no way back from the shipping");
  }

  bool book_salon() {
    const std::string date(contended_dates[static_cast<std::size_t>(pick(contended_dates.size()))]);
    const auto lines = desk_.book_salon(date);
    if (!lines) return fault("salon prompts");
    if (lines->find("Error") != std::string::npos) {
      note("salon: an error line");
    } else if (lines->find(conflict) != std::string::npos) {
      ++told_.conflicts;
    } else {
      told_.dates.push_back(date);
    }
    return true;
  }

  desk desk_;
  int number_;
  std::mt19937 random_;
  told told_;
};

/// The lines of a file; a last line without its line break counts as broken.
struct file_lines {
  std::vector<std::string> whole;
  bool broken_end = false;
};

file_lines lines_of(const std::filesystem::path& path) {
  file_lines lines;
  const std::string text = support::read_file(path);
  std::size_t start = 0;
  while (start < text.size()) {
    const auto end = text.find('\n', start);
    if (end == std::string::npos) {
      lines.broken_end = true;
      lines.whole.push_back(text.substr(start));
      break;
    }
    lines.whole.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

/// The lines of `lines` that are not a whole record of `form`.
std::size_t broken_lines(const file_lines& lines, const std::regex& form) {
  const auto n = std::count_if(lines.whole.begin(), lines.whole.end(),
                               [&form](const std::string& line) { return !std::regex_match(line, form); });
  return static_cast<std::size_t>(n) + (lines.broken_end ? 1 : 0);
}

/// The number of values of `told` missing from `stored` and the number in
/// `stored` beyond `told`, each as multisets.
template <typename T>
std::pair<std::size_t, std::size_t> differences(std::vector<T> told, std::vector<T> stored) {
  std::sort(told.begin(), told.end());
  std::sort(stored.begin(), stored.end());
  std::vector<T> lost;
  std::vector<T> extra;
  std::set_difference(told.begin(), told.end(), stored.begin(), stored.end(), std::back_inserter(lost));
  std::set_difference(stored.begin(), stored.end(), told.begin(), told.end(), std::back_inserter(extra));
  return {lost.size(), extra.size()};
}

template <typename T>
std::size_t repeated(std::vector<T> values) {
  std::sort(values.begin(), values.end());
  std::size_t n = 0;
  for (std::size_t i = 1; i < values.size(); ++i) n += values[i] == values[i - 1] ? 1 : 0;
  return n;
}

/// The journal holds exactly the changes the clerks were told of, each made
/// at a terminal of the test, and its receipts run 1, 2, 3 ... without a gap.
void expect_journal_of(const std::filesystem::path& dir, const told& all,
                       const std::vector<std::string>& unpaid, const std::vector<std::string>& paid) {
  std::vector<std::string> booked;
  std::vector<std::string> checked_out;
  std::vector<std::string> dates;
  std::vector<int> charges;
  std::array<double, 3> hours{};
  std::vector<std::int32_t> receipts;
  std::size_t strangers = 0;  // lines from no terminal of this test
  std::istringstream journal(support::without_chain(support::read_file(dir / "journal.txt")));
  const auto pass = data::read_journal(journal, [&](const data::journal_entry& e) {
    strangers += e.terminal.starts_with("pts/") && !e.user.empty() && e.user != "-" ? 0 : 1;
    std::visit(
        [&](const auto& body) {
          using E = std::decay_t<decltype(body)>;
          if constexpr (std::is_same_v<E, data::booking_entry>) {
            std::string line = data::format_record(body.guest);
            line.pop_back();
            booked.push_back(line);
          } else if constexpr (std::is_same_v<E, data::checkout_entry>) {
            receipts.push_back(body.receipt);
            for (const auto& g : body.rooms) {
              std::string line = data::format_record(g);
              line.pop_back();
              checked_out.push_back(line);
            }
          } else if constexpr (std::is_same_v<E, data::salon_entry>) {
            dates.push_back(body.party.date);
          } else if constexpr (std::is_same_v<E, data::charge_entry>) {
            charges.push_back(static_cast<int>(body.charge.amount));
          } else if constexpr (std::is_same_v<E, data::payroll_entry>) {
            hours[job_letters.find(body.entry.job)] += body.entry.hours;
          } else {
            receipts.push_back(-1);  // a void: none without a crash
          }
        },
        e.body);
  });
  EXPECT_TRUE(data::file_opened(pass.ended));
  EXPECT_EQ(pass.damaged + pass.unknown, 0);
  EXPECT_EQ(strangers, 0U);
  std::vector<std::string> all_booked = unpaid;
  all_booked.insert(all_booked.end(), paid.begin(), paid.end());
  EXPECT_EQ(differences(all_booked, booked), std::make_pair(std::size_t{0}, std::size_t{0}));
  EXPECT_EQ(differences(paid, checked_out), std::make_pair(std::size_t{0}, std::size_t{0}));
  EXPECT_EQ(differences(all.dates, dates), std::make_pair(std::size_t{0}, std::size_t{0}));
  EXPECT_EQ(differences(all.charges, charges), std::make_pair(std::size_t{0}, std::size_t{0}));
  for (std::size_t j = 0; j < hours.size(); ++j) EXPECT_EQ(hours[j], static_cast<double>(all.hours[j]));
  ASSERT_EQ(receipts.size(), static_cast<std::size_t>(all.bills));
  for (std::size_t i = 0; i < receipts.size(); ++i) EXPECT_EQ(receipts[i], static_cast<std::int32_t>(i + 1));
  std::cout << "[ figures  ] journal: " << booked.size() << " bookings, " << receipts.size()
            << " receipts (1.." << receipts.size() << "), " << dates.size() << " salon dates, "
            << charges.size() << " charges\n";
}

TEST(SeveralTerminals, ClerksAtFourTerminalsGetExactlyWhatTheyWereTold) {
  shared_folder folder("hotel-terminals-");
  std::vector<std::unique_ptr<terminal_session>> sessions;
  std::vector<std::unique_ptr<clerk>> desks;
  constexpr unsigned seed = 12;
  for (int i = 0; i < clerks; ++i) {
    sessions.push_back(
        std::make_unique<terminal_session>(in(folder, "the terminal of clerk " + std::to_string(i))));
    sessions.back()->start();
    desks.push_back(std::make_unique<clerk>(*sessions.back(), i, seed + static_cast<unsigned>(i)));
  }
  const auto until = clock_type::now() + busy_time;
  {
    std::vector<std::thread> threads;
    threads.reserve(desks.size());
    for (auto& c : desks) threads.emplace_back([&c, until] { c->work(until); });
    for (auto& t : threads) t.join();
  }
  std::size_t waits = 0;
  for (auto& s : sessions) {
    EXPECT_EQ(s->wait_exit(10s), 1);
    waits += occurrences(s->raw_output(), waiting);
  }

  // Everything the clerks were told, together.
  told all;
  std::vector<std::string> rooms_told;
  std::vector<std::string> rooms_paid;
  for (const auto& c : desks) {
    const told& t = c->account();
    for (const auto& [room, line] : t.rooms) rooms_told.push_back(line);
    rooms_paid.insert(rooms_paid.end(), t.paid.begin(), t.paid.end());
    all.dates.insert(all.dates.end(), t.dates.begin(), t.dates.end());
    for (std::size_t j = 0; j < all.hours.size(); ++j) all.hours[j] += t.hours[j];
    all.charges.insert(all.charges.end(), t.charges.begin(), t.charges.end());
    all.bookings += t.bookings;
    all.refusals += t.refusals;
    all.bills += t.bills;
    all.entries += t.entries;
    all.conflicts += t.conflicts;
    all.vanished += t.vanished;
    all.faults.insert(all.faults.end(), t.faults.begin(), t.faults.end());
  }

  const auto& dir = folder.path();
  const file_lines guests = lines_of(dir / "information.txt");
  const file_lines parties = lines_of(dir / "party.txt");
  const file_lines payroll = lines_of(dir / "accounting.txt");
  const file_lines charges = lines_of(dir / "shipping.txt");

  std::vector<int> stored_rooms;
  for (const auto& line : guests.whole) stored_rooms.push_back(std::atoi(line.c_str()));
  std::vector<std::string> stored_dates;
  for (const auto& line : parties.whole) stored_dates.push_back(line.substr(line.rfind(' ') + 1));
  std::vector<int> stored_charges;
  std::size_t wrong_fees = 0;
  for (const auto& line : charges.whole) {
    std::istringstream fields(line);
    std::string branch;
    double amount = 0;
    double fee = 0;
    fields >> branch >> amount >> fee;
    stored_charges.push_back(static_cast<int>(amount));
    wrong_fees += std::abs(fee - amount * 0.1) > 1e-6 * amount ? 1 : 0;
  }
  std::array<double, 3> stored_hours{};
  std::array<double, 3> stored_pay{};
  std::vector<char> stored_jobs;
  for (const auto& line : payroll.whole) {
    std::istringstream fields(line);
    char job = 0;
    double hours = 0;
    double deduction = 0;
    double pay = 0;
    fields >> job >> hours >> deduction >> pay;
    stored_jobs.push_back(job);
    const auto at = job_letters.find(job);
    if (at == std::string_view::npos) continue;
    stored_hours[at] += hours;
    stored_pay[at] += pay;
  }

  const auto [guests_lost, guests_extra] = differences(rooms_told, guests.whole);
  const auto [dates_lost, dates_extra] = differences(all.dates, stored_dates);
  const auto [charges_lost, charges_extra] = differences(all.charges, stored_charges);
  long hours_told = 0;
  double hours_kept = 0;
  for (std::size_t j = 0; j < all.hours.size(); ++j) {
    hours_told += all.hours[j];
    hours_kept += stored_hours[j];
  }
  std::size_t error_lines = 0;
  for (auto& s : sessions) error_lines += occurrences(s->raw_output(), "Error ");

  std::ostringstream report;
  report << "seed " << seed << ", " << clerks << " clerks: " << all.bookings << " rooms booked ("
         << all.refusals << " numbers refused as occupied), " << all.bills << " bills, " << all.entries
         << " payroll entries (" << hours_told << " h), " << all.charges.size() << " taxi charges, "
         << all.dates.size() << " salon dates booked (" << all.conflicts << " conflicts), " << waits
         << " waiting lines; " << all.vanished << " rooms found by no bill; stored: " << guests.whole.size()
         << " guest records for " << rooms_told.size() << " rooms told booked and not paid (" << guests_lost
         << " lost, " << guests_extra << " beyond), " << repeated(stored_rooms) << " room numbers twice, "
         << repeated(stored_dates) << " salon dates twice, " << dates_lost << " dates lost, " << hours_kept
         << " of " << hours_told << " payroll hours kept, " << charges_lost << " of " << all.charges.size()
         << " charges lost, " << error_lines << " error lines";
  for (const auto& f : all.faults) report << "\n  " << f;
  RecordProperty("clerks", report.str());

  EXPECT_TRUE(all.faults.empty()) << report.str();
  EXPECT_GT(all.bookings, 0) << report.str();
  EXPECT_GT(all.refusals + all.conflicts, 0) << "nothing was contended: " << report.str();
  EXPECT_EQ(error_lines, 0u) << report.str();

  // Each room booked and not paid stored once, nothing else, no number twice.
  EXPECT_EQ(guests_lost, 0u) << report.str();
  EXPECT_EQ(guests_extra, 0u) << report.str();
  EXPECT_EQ(repeated(stored_rooms), 0u) << report.str();
  // Each salon date told booked stored once.
  EXPECT_EQ(dates_lost, 0u) << report.str();
  EXPECT_EQ(dates_extra, 0u) << report.str();
  EXPECT_EQ(repeated(stored_dates), 0u) << report.str();
  // One payroll record per job type, holding the sums of its entries.
  EXPECT_EQ(repeated(stored_jobs), 0u) << report.str();
  for (std::size_t j = 0; j < all.hours.size(); ++j) {
    SCOPED_TRACE(job_letters[j]);
    EXPECT_EQ(stored_hours[j], static_cast<double>(all.hours[j])) << report.str();
    EXPECT_NEAR(stored_pay[j], static_cast<double>(all.hours[j]) * hourly_rates[j] * 0.8, 0.01)
        << report.str();
  }
  // One shipping line per charge, with its fee.
  EXPECT_EQ(charges_lost, 0u) << report.str();
  EXPECT_EQ(charges_extra, 0u) << report.str();
  EXPECT_EQ(wrong_fees, 0u) << report.str();

  EXPECT_FALSE(std::filesystem::exists(dir / "rooms.txt"));
  expect_journal_of(dir, all, rooms_told, rooms_paid);
  // Every line a whole record.
  EXPECT_EQ(broken_lines(guests, std::regex(R"(\d+ Clerk\d Guest\d+ Oslo 555 S 100 2)")), 0u);
  EXPECT_EQ(broken_lines(parties, std::regex(R"(2 10 0\d/06)")), 0u);
  EXPECT_EQ(broken_lines(payroll, std::regex(R"([SCM] [0-9.e+]+ [0-9.e+]+ [0-9.e+]+)")), 0u);
  EXPECT_EQ(broken_lines(charges, std::regex(R"(Taxi \d+ [0-9.e+]+)")), 0u);
}

// ---------------------------------------------------------------------------
// Corrections made while clerks work.

/// The T rooms from 400, booked before the clerks start (they book single
/// rooms only): the corrections cancel them.
std::string booked_before(int count) {
  std::string text;
  for (int room = 400; room < 400 + count; ++room) {
    text += std::to_string(room) + " Early" + std::to_string(room) + " Guest Rome 1 T 300 1\n";
  }
  return text;
}

TEST(SeveralTerminals, CorrectionsMadeWhileClerksBookAndPayKeepTheBooksAgreeing) {
  shared_folder folder("hotel-terminals-");
  constexpr int early_rooms = 8;
  support::write_file(folder.path() / "information.txt", booked_before(early_rooms));
  constexpr int desk_clerks = 2;
  std::vector<std::unique_ptr<terminal_session>> sessions;
  std::vector<std::unique_ptr<clerk>> desks;
  for (int i = 0; i < desk_clerks; ++i) {
    sessions.push_back(std::make_unique<terminal_session>(in(folder, "clerk " + std::to_string(i))));
    sessions.back()->start();
    desks.push_back(std::make_unique<clerk>(*sessions.back(), i, 40U + static_cast<unsigned>(i)));
  }
  // The corrections clerk, at the command line: it cancels the early rooms,
  // refunds each receipt and reverses each charge as they come, and corrects
  // the payroll up and down, each once, while the others book and pay.
  std::map<std::string, int> done;
  std::vector<std::string> unexpected;
  // True when the number is dealt with: corrected, or refused for good (a
  // void receipt, a credit note); false when it is not there yet.
  const auto correct = [&](const std::string& kind, std::vector<std::string> args) {
    args.emplace_back("--reason");
    args.emplace_back("made at the back office");
    const support::run_result run = support::run_in(folder.path(), args);
    if (run.status == 0) ++done[kind];
    // A refusal is for what the books hold; a file that failed is none.
    if ((run.status != 0 && run.status != 1) || run.err.find("could not") != std::string::npos) {
      unexpected.push_back(kind + ": status " + std::to_string(run.status) + ' ' + run.err);
    }
    return run.status == 0 || (run.err.find("there is no") == std::string::npos &&
                               run.err.find("is not booked") == std::string::npos);
  };
  const auto until = clock_type::now() + busy_time;
  {
    std::vector<std::thread> threads;
    threads.reserve(desks.size() + 1);
    for (auto& c : desks) threads.emplace_back([&c, until] { c->work(until); });
    threads.emplace_back([&] {
      int room = 400;
      int receipt = 1;
      int charge = 1;
      // Past the clerks' time it goes on, for a minute at most, until every
      // early room is cancelled: on a busy machine the rounds are fewer than
      // the rooms.
      const auto rooms_left = [&] { return room < 400 + early_rooms && clock_type::now() < until + 60s; };
      for (int round = 0; clock_type::now() < until || rooms_left(); ++round) {
        if (room < 400 + early_rooms && correct("cancel", {"cancel", "room", std::to_string(room)})) ++room;
        if (correct("refund", {"refund", std::to_string(receipt)})) ++receipt;
        if (correct("reverse", {"reverse", "charge", std::to_string(charge)})) ++charge;
        static_cast<void>(correct("correct", {"correct", "payroll", "S", round % 2 == 0 ? "1" : "-1"}));
      }
    });
    for (auto& t : threads) t.join();
  }
  for (auto& s : sessions) EXPECT_EQ(s->wait_exit(10s), 1);
  for (const auto& c : desks) {
    for (const auto& f : c->account().faults) ADD_FAILURE() << f;
  }
  for (const auto& u : unexpected) ADD_FAILURE() << u;
  std::cout << "[ figures  ] corrections: " << done["cancel"] << " cancels, " << done["refund"]
            << " refunds, " << done["reverse"] << " reversals, " << done["correct"]
            << " payroll corrections\n";
  EXPECT_EQ(done["cancel"], early_rooms);
  EXPECT_GT(done["refund"], 0);
  EXPECT_GT(done["reverse"], 0);
  EXPECT_GT(done["correct"], 0);

  const support::run_result check = support::run_in(folder.path(), {"check"});
  EXPECT_EQ(check.status, 0) << check.out << check.err;
  EXPECT_EQ(check.out, "Every data file is whole and agrees with journal.txt.\n");
}

// ---------------------------------------------------------------------------
// One copy and the lock.

/// Enough records (about 2 MB) that a step over them holds the lock for tens
/// of milliseconds, which the probe, looking every 50 us, cannot miss; each
/// pass over them still takes well under a second.
constexpr int long_file_records = 50000;

/// Guest records of double rooms 200 to 399 over and over, `count` of them:
/// a file whose every pass takes a while, with all single rooms free.
std::string many_guests(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += std::to_string(200 + i % 200) + " Guest" + std::to_string(i) + " Old Bergen 777 D 100 1\n";
  }
  return text;
}

TEST(SeveralTerminals, ABookingWaitsForTheLockAndSaysSoOnceAfterASecond) {
  shared_folder folder("hotel-terminals-");
  terminal_session s(in(folder));
  s.start();
  desk clerk(s);
  ASSERT_TRUE(clerk.await(main_prompt));
  ASSERT_TRUE(clerk.start_booking("Anna", "Berg"));
  ASSERT_TRUE(clerk.await(room_prompt));

  lock_probe other(folder.path());
  ASSERT_TRUE(other.take());
  const auto sent = clock_type::now();
  s.send("150\n");
  // Not before a second has passed since the answer was sent (the program's
  // second starts later still, so no load can make it come sooner), then
  // while the other still holds the lock (till the end of the test), and
  // once however long the wait.
  EXPECT_FALSE(clerk.await(waiting, 800ms));
  ASSERT_TRUE(clerk.await(waiting, 30s));
  const auto shown_after = clock_type::now() - sent;
  EXPECT_GE(shown_after, 900ms);
  s.settle(1500ms, 1500ms);
  EXPECT_EQ(occurrences(s.raw_output(), waiting), 1u);
  // On the window's last row, alone, and nothing else drawn: the booking
  // waits, the cursor after the answer.
  EXPECT_EQ(s.row_text(25), waiting);
  EXPECT_EQ(s.row_text(24), "");
  const auto [column, row] = s.cursor();
  EXPECT_EQ(column, 1);
  EXPECT_LT(row, 24);
  EXPECT_EQ(s.row_text(row - 1), "Room NO.: 150");
  EXPECT_EQ(s.read_file("information.txt"), "");

  other.release();
  ASSERT_TRUE(clerk.await(finished));
  // Gone with the wait: the screen is drawn again as it was, the answer
  // included, before the step goes on.
  EXPECT_EQ(s.row_text(25), "");
  const std::string& raw = s.raw_output();
  const auto shown = raw.find(waiting);
  const auto done = raw.find(finished, shown);
  const auto redrawn = raw.find("\x1b[H\x1b[2J", shown);
  EXPECT_LT(redrawn, done);
  EXPECT_LT(raw.find("Room NO.: ", redrawn), done);
  EXPECT_LT(raw.find("150", redrawn), done);
  EXPECT_EQ(s.read_file("information.txt"), guest_line(150, "Anna", "Berg") + "\n");
  ASSERT_TRUE(clerk.leave_reservation());
}

TEST(SeveralTerminals, CtrlCEndsACopyThatWaitsForTheLock) {
  shared_folder folder("hotel-terminals-");
  lock_probe other(folder.path());
  ASSERT_TRUE(other.take());
  terminal_session s(in(folder));
  s.start();
  desk clerk(s);
  ASSERT_TRUE(clerk.await(main_prompt));
  s.send("r\n");  // the screen's first step creates information.txt
  ASSERT_TRUE(clerk.await(waiting, 3s));
  const char interrupt = static_cast<char>(s.tty_mode().c_cc[VINTR]);
  s.send(std::string_view(&interrupt, 1));
  EXPECT_EQ(s.wait_exit(), 128 + SIGINT);
  EXPECT_NE(s.tty_mode().c_lflag & ICANON, 0u) << "line mode restored";
  EXPECT_FALSE(s.file_exists("information.txt"));
}

TEST(SeveralTerminals, AHolderKilledInsideAStepFreesTheLockAtOnce) {
  shared_folder folder("hotel-terminals-");
  const std::string first = "100 Anna Berg Oslo 555 S 100 2\n";
  const std::string second = "101 Bob Smith Rome 777 S 100 2\n";
  const std::string rest = many_guests(long_file_records);
  support::write_file(folder.path() / "information.txt", first + second + rest);
  lock_probe probe(folder.path());
  auto holder = std::make_unique<terminal_session>(in(folder, "the killed holder"));
  holder->start();
  desk paying(*holder);
  ASSERT_TRUE(paying.await(main_prompt));
  holder->send("b\n");
  ASSERT_TRUE(paying.reply("How many rooms you want to pay ? ", "1"));
  ASSERT_TRUE(paying.reply("Please input the room number: ", "100"));
  ASSERT_TRUE(paying.await(key_prompt, 30s));
  e2e::press_key(*holder);  // the removal of room 100 from the long file
  // Caught holding the lock, inside its step, and killed there.
  bool caught = false;
  while (!caught && probe.await_held()) {
    ::kill(holder->pid(), SIGSTOP);
    ASSERT_TRUE(await_state(holder->pid(), 'T'));
    caught = probe.held_elsewhere();
    if (!caught) ::kill(holder->pid(), SIGCONT);
  }
  ASSERT_TRUE(caught) << "the removal ended before it could be caught";
  ::kill(holder->pid(), SIGKILL);
  EXPECT_EQ(holder->wait_exit(), 128 + SIGKILL);
  EXPECT_FALSE(probe.held_elsewhere());
  EXPECT_TRUE(probe.try_take());
  probe.release();

  // information.txt as it was, or whole without room 100; rooms.txt may be left.
  const std::string after_kill = holder->read_file("information.txt");
  EXPECT_TRUE(after_kill == first + second + rest || after_kill == second + rest)
      << after_kill.size() << " bytes";
  holder.reset();

  // The next copy works: it pays room 101 and books room 100 again if it is free.
  terminal_session next(in(folder, "the next copy"));
  next.start();
  desk clerk(next);
  ASSERT_TRUE(clerk.await(main_prompt));
  next.send("b\n");
  ASSERT_TRUE(clerk.reply("How many rooms you want to pay ? ", "1"));
  ASSERT_TRUE(clerk.reply("Please input the room number: ", "101"));
  ASSERT_TRUE(clerk.await(key_prompt, 30s));
  e2e::press_key(next);
  ASSERT_TRUE(clerk.await(main_prompt, 30s));
  std::string expected = after_kill;
  expected.erase(expected.find(second), second.size());
  EXPECT_TRUE(next.read_file("information.txt") == expected);
  EXPECT_FALSE(next.file_exists("rooms.txt")) << "the next rewrite discards the scratch file";
  next.send("q\n");
  EXPECT_EQ(next.wait_exit(), 1);
}

TEST(SeveralTerminals, CtrlZInsideAStepStopsTheCopyOnlyOnceTheLockIsFree) {
  shared_folder folder("hotel-terminals-");
  const std::string stored = many_guests(long_file_records);
  support::write_file(folder.path() / "information.txt", stored);
  // Under a shell, as a clerk starts it: a copy that leads its own session
  // would have its job-control stops dropped by the system.
  options started_by_shell = in(folder);
  started_by_shell.program = JOB_CONTROL_SHELL;
  started_by_shell.args = {HOTEL_BINARY};
  terminal_session s(started_by_shell);
  s.start();
  desk clerk(s);
  ASSERT_TRUE(clerk.await(main_prompt));
  const pid_t copy = child_of(s.pid());
  ASSERT_GT(copy, 0);
  ASSERT_TRUE(clerk.start_booking("Anna", "Berg"));
  ASSERT_TRUE(clerk.await(room_prompt, 30s));

  lock_probe probe(folder.path());
  const std::size_t from = clerk.mark();
  s.send("150\n");  // the occupancy pass over the long file, then the append
  ASSERT_TRUE(probe.await_held());
  ::kill(copy, SIGTSTP);
  ASSERT_TRUE(probe.held_elsewhere()) << "the stop came after the step";
  ASSERT_TRUE(await_state(copy, 'T'));
  // Stopped, and the others can go on: the lock is free, the step was done.
  EXPECT_FALSE(probe.held_elsewhere());
  EXPECT_TRUE(probe.try_take());
  probe.release();
  EXPECT_EQ(s.read_file("information.txt"), stored + guest_line(150, "Anna", "Berg") + "\n");
  s.settle(100ms);
  EXPECT_EQ(s.raw_output().find(finished, from), std::string::npos) << "the copy is stopped";

  ::kill(copy, SIGCONT);
  ASSERT_TRUE(clerk.await(finished, 30s));
  ASSERT_TRUE(clerk.leave_reservation());
  s.send("q\n");
  EXPECT_EQ(s.wait_exit(), 1);
}

// Between the bill's lookup and its removal lies the key wait: meanwhile
// another terminal pays the room and books it for a new guest.
TEST(SeveralTerminals, ABillKeepsTheRecordOfAGuestBookedAnewDuringItsKeyWait) {
  shared_folder folder("hotel-terminals-");
  const std::string anna = "101 Anna Berg Oslo 555 S 150 3\n";
  const std::string bob = "102 Bob Smith Rome 777 D 80 2\n";
  support::write_file(folder.path() / "information.txt", anna + bob);
  terminal_session first(in(folder, "the terminal whose bill waits"));
  terminal_session second(in(folder, "the terminal that books anew"));
  first.start();
  second.start();
  desk late(first);
  desk quick(second);
  ASSERT_TRUE(late.await(main_prompt) && quick.await(main_prompt));

  first.send("b\n");
  ASSERT_TRUE(late.reply("How many rooms you want to pay ? ", "1"));
  ASSERT_TRUE(late.reply("Please input the room number: ", "101"));
  ASSERT_TRUE(late.await(key_prompt));

  second.send("b\n");
  ASSERT_TRUE(quick.reply("How many rooms you want to pay ? ", "1"));
  ASSERT_TRUE(quick.reply("Please input the room number: ", "101"));
  ASSERT_TRUE(quick.await(key_prompt));
  e2e::press_key(second);
  ASSERT_TRUE(quick.await(main_prompt));
  ASSERT_TRUE(quick.start_booking("Dora", "Lind"));
  ASSERT_TRUE(quick.reply(room_prompt, "101"));
  ASSERT_TRUE(quick.await(finished));
  ASSERT_TRUE(quick.leave_reservation());
  const std::string dora = guest_line(101, "Dora", "Lind") + "\n";
  ASSERT_EQ(first.read_file("information.txt"), bob + dora);

  e2e::press_key(first);
  ASSERT_TRUE(late.await(continue_prompt));
  ASSERT_TRUE(first.wait_for_read());
  // The total still stands above: the clerk reads that it included a room
  // settled elsewhere, and that a key is awaited.
  const auto [column, row] = first.cursor();
  EXPECT_EQ(first.row_text(row), continue_prompt);
  EXPECT_EQ(column, static_cast<int>(continue_prompt.size()) + 1);
  EXPECT_EQ(first.row_text(row - 1), "The total above included room 101" + std::string(changed));
  EXPECT_EQ(first.row_text(row - 2), key_prompt);
  EXPECT_EQ(first.row_text(row - 5), "Total : 540");
  EXPECT_EQ(first.raw_output().find(main_prompt, late.mark()), std::string::npos) << "it waits for a key";
  EXPECT_EQ(first.read_file("information.txt"), bob + dora);
  e2e::press_key(first);
  ASSERT_TRUE(late.await(main_prompt));
  EXPECT_EQ(first.read_file("information.txt"), bob + dora);
  EXPECT_FALSE(first.file_exists("rooms.txt"));
}

// A bill of two rooms, one of them paid at another terminal during its key
// wait: the total shown is stale, so the bill of the room still to pay is
// shown again and the next key pays that. Each receipt holds its own room's
// stay, once.
TEST(SeveralTerminals, AStaleBillIsComputedAgainForTheRoomsStillToPay) {
  shared_folder folder("hotel-terminals-");
  const std::string anna = "101 Anna Berg Oslo 555 S 150 3\n";
  const std::string bob = "102 Bob Smith Rome 777 D 80 2\n";
  support::write_file(folder.path() / "information.txt", anna + bob);
  terminal_session first(in(folder, "the terminal whose bill waits"));
  terminal_session second(in(folder, "the terminal that pays a room of it"));
  first.start();
  second.start();
  desk late(first);
  desk quick(second);
  ASSERT_TRUE(late.await(main_prompt) && quick.await(main_prompt));

  first.send("b\n");
  ASSERT_TRUE(late.reply("How many rooms you want to pay ? ", "2"));
  ASSERT_TRUE(late.reply("Please input the room number: ", "101"));
  ASSERT_TRUE(late.reply("Please input the room number: ", "102"));
  ASSERT_TRUE(late.await(key_prompt));

  second.send("b\n");
  ASSERT_TRUE(quick.reply("How many rooms you want to pay ? ", "1"));
  ASSERT_TRUE(quick.reply("Please input the room number: ", "101"));
  ASSERT_TRUE(quick.await(key_prompt));
  e2e::press_key(second);
  ASSERT_TRUE(quick.await(main_prompt));
  ASSERT_EQ(first.read_file("information.txt"), bob);

  const std::size_t from = late.mark();
  e2e::press_key(first);
  ASSERT_TRUE(late.await(key_prompt));
  ASSERT_TRUE(first.wait_for_read());
  const std::string shown_again = late.since(from);
  // The line stands between the table shown again and its total, and says so.
  const std::string left_out = "The total below leaves out room 101" + std::string(changed);
  EXPECT_LT(shown_again.find(left_out), shown_again.find("Total : 192")) << shown_again;
  EXPECT_NE(shown_again.find("Total : 192"), std::string::npos) << shown_again;
  EXPECT_EQ(shown_again.find("The total above"), std::string::npos) << shown_again;
  EXPECT_NE(first.screen_text().find(left_out), std::string::npos)
      << "the line stands on the bill shown again\n"
      << first.describe();
  EXPECT_EQ(first.read_file("information.txt"), bob) << "nothing is paid before the next key";
  e2e::press_key(first);
  ASSERT_TRUE(late.await(main_prompt));
  EXPECT_FALSE(first.file_exists("information.txt"));
  const std::string journal = first.read_file("journal.txt");
  EXPECT_NE(journal.find(" checkout 1 1 101 Anna Berg Oslo 555 S 150 3 450 "), std::string::npos) << journal;
  EXPECT_NE(journal.find(" checkout 2 1 102 Bob Smith Rome 777 D 80 2 160 "), std::string::npos) << journal;
  EXPECT_EQ(journal.find(" checkout 3 "), std::string::npos) << journal;
}

// A lock file that cannot be opened to be written (here a directory of its
// name): the steps that write do not write, and say so as for a failed write.
TEST(SeveralTerminals, WithoutTheLockNothingIsWrittenAndTheClerkIsTold) {
  shared_folder folder("hotel-terminals-");
  const std::vector<std::pair<std::string, std::string>> stored{
      {"information.txt", "101 Anna Berg Oslo 555 S 150 3\n"},
      {"party.txt", "3 100 12/05\n"},
      {"accounting.txt", "S 10 16 64\n"},
      {"shipping.txt", "Taxi 100 10\n"},
  };
  for (const auto& [name, content] : stored) support::write_file(folder.path() / name, content);
  std::filesystem::create_directory(folder.path() / "hotel.lock");
  terminal_session s(in(folder));
  s.start();
  desk clerk(s);
  ASSERT_TRUE(clerk.await(main_prompt));

  ASSERT_TRUE(clerk.start_booking("Dora", "Lind"));
  ASSERT_TRUE(clerk.reply(room_prompt, "150"));
  std::size_t from = clerk.mark();
  ASSERT_TRUE(clerk.await(finished));
  EXPECT_NE(clerk.since(from).find(write_error), std::string::npos);
  ASSERT_TRUE(clerk.leave_reservation());

  const auto salon = clerk.book_salon("13/05");
  ASSERT_TRUE(salon);
  EXPECT_NE(salon->find(write_error), std::string::npos);

  for (const auto& [screen, letter, prompt, answer] :
       {std::tuple{"a", "s", "Enter the work hours: ", "5"},
        std::tuple{"s", "t", "Enter The money to be Charged.", "50"}}) {
    SCOPED_TRACE(screen);
    s.send(std::string(screen) + "\n");
    ASSERT_TRUE(clerk.reply(screen[0] == 'a' ? "Enter the type of jobs. " : "Enter Your Choice. ", letter));
    ASSERT_TRUE(clerk.reply(prompt, answer));
    from = clerk.mark();
    ASSERT_TRUE(clerk.await(key_prompt));
    EXPECT_NE(clerk.since(from).find(write_error), std::string::npos);
    e2e::press_key(s);
    ASSERT_TRUE(clerk.await(main_prompt));
  }

  s.send("b\n");
  ASSERT_TRUE(clerk.reply("How many rooms you want to pay ? ", "1"));
  ASSERT_TRUE(clerk.reply("Please input the room number: ", "101"));
  ASSERT_TRUE(clerk.await(key_prompt));
  e2e::press_key(s);
  ASSERT_TRUE(clerk.await(write_error));
  e2e::press_key(s);
  ASSERT_TRUE(clerk.await(main_prompt));

  for (const auto& [name, content] : stored) EXPECT_EQ(s.read_file(name), content) << name;
  EXPECT_FALSE(s.file_exists("rooms.txt"));
  s.send("q\n");
  EXPECT_EQ(s.wait_exit(), 1);
}

}  // namespace

// ---------------------------------------------------------------------------
// A terminal that stops taking output.

/// Taxi charges of 100, `count` of them: an income table of about 150 bytes
/// a charge.
std::string many_charges(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "Taxi 100 10\n";
  return text;
}

TEST(SeveralTerminals, ATableWhoseTerminalIsNotReadHoldsUpNoBookingElsewhere) {
  shared_folder folder("hotel-terminals-");
  // About 1.5 MB of table: many times what a pseudo-terminal buffers.
  constexpr int stored_charges = 10000;
  support::write_file(folder.path() / "shipping.txt", many_charges(stored_charges));
  terminal_session frozen(in(folder, "the terminal that is not read"));
  terminal_session booking(in(folder, "the terminal that books"));
  frozen.start();
  booking.start();
  desk table_clerk(frozen);
  desk clerk(booking);
  ASSERT_TRUE(table_clerk.await(main_prompt) && clerk.await(main_prompt));
  ASSERT_TRUE(clerk.start_booking("Anna", "Berg"));
  ASSERT_TRUE(clerk.await(room_prompt));
  const std::size_t before_booking = clerk.mark();

  frozen.send("s\n");
  ASSERT_TRUE(table_clerk.reply("Enter Your Choice. ", "t"));
  // From here on nothing takes in the table's output: its copy fills the
  // terminal and then waits in the middle of the table.
  frozen.send("50\n");
  ASSERT_TRUE(await_blocked_write(frozen.pid()));
  lock_probe probe(folder.path());
  EXPECT_FALSE(probe.held_elsewhere()) << "the table's copy holds the folder lock while it writes";

  const auto sent = clock_type::now();
  booking.send("150\n");
  ASSERT_TRUE(clerk.await(finished, 5s));
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(clock_type::now() - sent);
  // Had it waited for the table's lock it would still wait: the table holds
  // up, and a wait past a second says so, which the check below would see.
  std::cout << "booking beside a table whose terminal is not read: " << took.count() << " ms\n";
  EXPECT_EQ(booking.raw_output().find(waiting, before_booking), std::string::npos);
  EXPECT_EQ(booking.read_file("information.txt"), guest_line(150, "Anna", "Berg") + "\n");
  EXPECT_TRUE(in_write(frozen.pid())) << "the table was still held up while the room was booked";
  ASSERT_TRUE(clerk.leave_reservation());

  // Read again, the table goes on to its end, with every charge stored.
  ASSERT_TRUE(table_clerk.await(key_prompt, 60s));
  EXPECT_EQ(occurrences(frozen.raw_output(), "|                       Taxi|"),
            std::size_t{stored_charges + 1});
  // 10000 fees of 10 and the new one of 5.
  EXPECT_NE(frozen.raw_output().find("|" + std::string(13, ' ') + "Total taxi income|" +
                                     std::string(15, ' ') + "|    100005|"),
            std::string::npos);
  e2e::press_key(frozen);
  ASSERT_TRUE(table_clerk.await(main_prompt));
}
