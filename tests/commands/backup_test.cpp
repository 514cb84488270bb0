// hotel backup DIR: the copy, its folder appearing whole, a restore, and
// backups and reports taken while clerks book and pay at other copies.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "command_run.h"
#include "files.h"
#include "scoped_temp_dir.h"

namespace {

using support::read_file;
using support::run_in;
namespace fs = std::filesystem;

using support::write_file;

const std::vector<std::pair<std::string, std::string>> seeded{
    {"information.txt", "101 Ann Lee Rome 555 S 150 3\n"},
    {"party.txt", "4 50 2026-12-24\n"},
    {"accounting.txt", "S 8 12.8 51.2\n"},
    {"shipping.txt", "Taxi 100 10\n"},
    {"journal.txt", "2026-12-24T09:00:00+01:00 ann pts/1 booking 101 Ann Lee Rome 555 S 150 3\n"},
    // The last change's intent, done: a backup settles a change left under way first.
    {"journal.pending", "v2 0000000000000000000 0000000000000000000 D\n"},
    {"receipt-header.txt", "Hotel Astra\n"},
};

std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

class Backup : public ::testing::Test {
 protected:
  Backup() {
    for (const auto& [name, text] : seeded) write_file(data / name, text);
    fs::create_directory(backups);
  }
  support::scoped_temp_dir root{"hotel-backup-"};
  fs::path data = root.path() / "data";
  fs::path backups = root.path() / "backups";

 private:
  bool made_ = fs::create_directory(root.path() / "data");
};

TEST_F(Backup, CopiesEveryDataFileIntoANewFolderAndRestoresTheSameFiles) {
  write_file(data / "rooms.txt", "scratch\n");
  const auto result = run_in(data, {"backup", backups.string()});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  const std::set<std::string> made = names_in(backups);
  ASSERT_EQ(made.size(), 1U);
  const std::string folder = *made.begin();
  EXPECT_TRUE(std::regex_match(folder, std::regex(R"(hotel-\d{4}-\d\d-\d\d-\d{6})"))) << folder;
  EXPECT_EQ(result.out, (backups / folder).string() + "\n");

  std::set<std::string> expected;
  for (const auto& [name, text] : seeded) {
    expected.insert(name);
    EXPECT_EQ(read_file(backups / folder / name), text) << name;
  }
  EXPECT_EQ(names_in(backups / folder), expected) << "the lock file and rooms.txt are not data";

  // A restore: the backup's files copied into an empty folder give the same reports.
  const fs::path restored = root.path() / "restored";
  fs::create_directory(restored);
  for (const auto& entry : fs::directory_iterator(backups / folder)) {
    fs::copy_file(entry.path(), restored / entry.path().filename());
  }
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"report", "rooms", "--csv"}, {"report", "day", "2026-12-24", "--json"}}) {
    const auto before = run_in(data, args);
    const auto after = run_in(restored, args);
    EXPECT_EQ(before.status, 0);
    EXPECT_EQ(after.out, before.out) << args[1];
  }
}

TEST_F(Backup, ASecondBackupInTheSameSecondGetsAFolderOfItsOwn) {
  // The folders of this second and the next two are taken already, whole or
  // partial, as two backups just before this one would leave them.
  const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::vector<std::string> taken;
  for (int ahead = 0; ahead < 3; ++ahead) {
    const std::time_t at = now + ahead;
    std::tm local{};
    localtime_r(&at, &local);
    std::array<char, 32> name{};
    ASSERT_GT(std::strftime(name.data(), name.size(), "hotel-%Y-%m-%d-%H%M%S", &local), 0U);
    taken.emplace_back(name.data());
    fs::create_directory(backups / taken.back());
    fs::create_directory(backups / (taken.back() + "-2.partial"));
  }
  const auto result = run_in(data, {"backup", backups.string()});
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string made = fs::path(result.out.substr(0, result.out.size() - 1)).filename().string();
  EXPECT_TRUE(std::find(taken.begin(), taken.end(), made.substr(0, made.size() - 2)) != taken.end()) << made;
  EXPECT_TRUE(made.ends_with("-3")) << made << ": -2 is a backup under way";
  EXPECT_EQ(read_file(backups / made / "information.txt"), seeded.front().second);
  for (const std::string& name : taken) EXPECT_TRUE(fs::is_empty(backups / name)) << name;
}

TEST_F(Backup, OnlyTheFilesThatAreThereAreCopied) {
  for (const char* name : {"party.txt", "journal.txt", "journal.pending", "receipt-header.txt"}) {
    fs::remove(data / name);
  }
  const auto result = run_in(data, {"backup", backups.string()});
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string folder = *names_in(backups).begin();
  EXPECT_EQ(names_in(backups / folder),
            (std::set<std::string>{"accounting.txt", "information.txt", "shipping.txt"}));
}

TEST_F(Backup, AFailedBackupLeavesNothingBehind) {
  const auto missing = run_in(data, {"backup", (root.path() / "nowhere").string()});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_NE(missing.err.find("nowhere"), std::string::npos) << missing.err;
  EXPECT_FALSE(fs::exists(root.path() / "nowhere"));

  // A data file that cannot be read: no backup folder, whole or partial.
  fs::remove(data / "shipping.txt");
  fs::create_directory(data / "shipping.txt");
  const auto unreadable = run_in(data, {"backup", backups.string()});
  EXPECT_EQ(unreadable.status, 1);
  EXPECT_NE(unreadable.err.find("shipping.txt"), std::string::npos) << unreadable.err;
  EXPECT_TRUE(names_in(backups).empty());
}

// The clerks: copies of the program on piped input, each booking a room of its
// own in one session and paying it in the next, again and again.
std::string booking_keys(int room) {
  return "r\ns\n1\nAl Bo Rome 5 100 2\n" + std::to_string(room) + "\nn\nq\n";
}
std::string paying_keys(int room) { return "b\n1\n" + std::to_string(room) + "\n\nq\n"; }

std::string guest_line(int room) { return std::to_string(room) + " Al Bo Rome 5 S 100 2"; }

TEST_F(Backup, BackupsAndReportsWhileClerksBookAndPay) {
  fs::remove(data / "information.txt");
  constexpr std::array<int, 3> rooms{150, 151, 152};
  std::atomic<bool> working{true};
  std::vector<std::thread> clerks;
  for (const int room : rooms) {
    const fs::path books = root.path() / ("book" + std::to_string(room) + ".in");
    const fs::path pays = root.path() / ("pay" + std::to_string(room) + ".in");
    write_file(books, booking_keys(room));
    write_file(pays, paying_keys(room));
    clerks.emplace_back([&, books, pays] {
      while (working) {
        run_in(data, {}, HOTEL_BINARY, books.string());
        run_in(data, {}, HOTEL_BINARY, pays.string());
      }
    });
  }
  std::set<std::string> known{"101 Ann Lee Rome 555 S 150 3"};
  for (const int room : rooms) known.insert(guest_line(room));

  // Each snapshot holds whole records of guests that were booked, never a line cut short.
  int clerk_rooms_seen = 0;
  const auto check_guests = [&](const std::string& text, const std::string& what) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      EXPECT_TRUE(known.contains(line)) << what << ": " << line;
      if (line.find("Al Bo") != std::string::npos) ++clerk_rooms_seen;
    }
    EXPECT_TRUE(text.empty() || text.back() == '\n') << what;
  };
  // The snapshot holds each booked room with its journal line, written in the
  // same step: a clerk's room is never shown without when and by whom.
  int clerk_rows_reported = 0;
  const auto clerk_rows_with_booking = [](const std::string& csv, const std::string& what) {
    int rows = 0;
    std::istringstream lines(csv);
    for (std::string line; std::getline(lines, line);) {
      if (line.find(",Al,Bo,") == std::string::npos) continue;
      ++rows;
      EXPECT_EQ(line.find(",,"), std::string::npos) << what << ": a room without its booking line: " << line;
    }
    return rows;
  };
  // Fifteen rounds, and more while no backup or no report has yet met a
  // clerk's room: on a busy machine the clerks may be slow to book one.
  constexpr int rounds = 15;
  constexpr int most_rounds = 500;
  const auto go_on = [&](int round) {
    return round < rounds || (round < most_rounds && (clerk_rooms_seen == 0 || clerk_rows_reported == 0));
  };
  auto slowest = std::chrono::steady_clock::duration::zero();
  for (int round = 0; go_on(round); ++round) {
    const auto start = std::chrono::steady_clock::now();
    const auto report = run_in(data, {"report", "rooms", "--csv"});
    slowest = std::max(slowest, std::chrono::steady_clock::now() - start);
    ASSERT_EQ(report.status, 0) << report.err;
    EXPECT_EQ(report.err, "") << "a report waited for the clerks";
    // The snapshot holds each booked room with its journal line, written in
    // the same step: a clerk's room is never shown without when and by whom.
    clerk_rows_reported += clerk_rows_with_booking(report.out, "report");
    const auto rows = std::count(report.out.begin(), report.out.end(), '\n');
    EXPECT_TRUE(report.out.starts_with("room,first_name,")) << report.out;
    EXPECT_GE(rows, 6) << "the header, the rooms section's and the three types: " << report.out;
    const fs::path folder = backups / std::to_string(round);
    fs::create_directory(folder);
    const auto backup = run_in(data, {"backup", folder.string()});
    ASSERT_EQ(backup.status, 0) << backup.err;
    const std::string made = *names_in(folder).begin();
    const fs::path guests = folder / made / "information.txt";
    if (fs::exists(guests)) check_guests(read_file(guests), "backup " + std::to_string(round));
    // The backup's journal agrees with its files as the folder's did.
    const auto restored = run_in(folder / made, {"report", "rooms", "--csv"});
    EXPECT_EQ(restored.status, 0) << restored.err;
    clerk_rows_reported += clerk_rows_with_booking(restored.out, "backup");
  }
  working = false;
  for (std::thread& clerk : clerks) clerk.join();
  std::cout << "slowest report while clerks work: "
            << std::chrono::duration_cast<std::chrono::milliseconds>(slowest).count() << " ms\n";
  EXPECT_GT(clerk_rooms_seen, 0) << "no backup was taken while a clerk's room was booked";
  EXPECT_GT(clerk_rows_reported, 0) << "no report was taken while a clerk's room was booked";
  // Every clerk paid its room at the end of each session.
  EXPECT_FALSE(fs::exists(data / "information.txt") &&
               read_file(data / "information.txt").find("Al Bo") != std::string::npos);
}

}  // namespace
