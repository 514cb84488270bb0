// The clerk's questions through the built program: a bill not paid, a guest
// found by any part of a name, the rooms due out, and the receipt just taken.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "command_run.h"
#include "files.h"
#include "scoped_temp_dir.h"

namespace {

using nlohmann::json;
using support::read_file;
using support::run_in;
namespace fs = std::filesystem;

using support::write_file;

// Four guests; room 300 is in the file twice (a hand edit): the bill takes
// its first record, as the Bill screen does. Room 410 has no booking line.
constexpr std::string_view guests =
    "101 Ann Lee Rome 555 S 150 3\n"
    "205 Jörg MÜLLER Zürich 0441 D 200.5 2\n"
    "300 Иван Петров Москва 7495 D 100 10\n"
    "300 Other Guest Nice 1 D 1 1\n"
    "410 Ελένη Παππά Αθήνα 210 T 90 1\n";
// A month of bookings; 205's first stay was another guest's.
constexpr std::string_view journal =
    "2026-11-20T09:00:00+01:00 ann pts/1 booking 205 Old Guest Bonn 1 D 50 1\n"
    "2026-11-21T09:00:00+01:00 ann pts/1 checkout 1 1 205 Old Guest Bonn 1 D 50 1 50 0 7.5 2.5 60\n"
    "2026-11-28T10:00:00+01:00 bob pts/2 booking 300 Иван Петров Москва 7495 D 100 10\n"
    "2026-12-21T09:00:00+01:00 ann pts/1 booking 101 Ann Lee Rome 555 S 150 3\n"
    "2026-12-22T23:59:59+01:00 ann pts/1 booking 205 Jörg MÜLLER Zürich 0441 D 200.5 2\n";

// GoogleTest builds a new Desk for every test, so each one starts from the same two files in its
// own folder and may rewrite or delete them without touching the next test.
class Desk : public ::testing::Test {
 protected:
  // dir is declared last in the class but, like every member, is constructed before this body
  // runs, so the folder is there when the files are written.
  Desk() {
    write_file(dir / "information.txt", guests);
    write_file(dir / "journal.txt", journal);
  }
  support::run_result run(const std::vector<std::string>& args) { return run_in(dir.path(), args); }
  // EXPECT rather than ASSERT, since ASSERT needs a function that returns void. A wrong status is
  // therefore recorded and parsing still goes on; output that is not JSON throws and fails the
  // test there. Pass the status when a command is meant to end with something other than 0.
  json json_of(const std::vector<std::string>& args, int status = 0) {
    const auto result = run(args);
    EXPECT_EQ(result.status, status) << result.err;
    return json::parse(result.out);
  }
  support::scoped_temp_dir dir{"hotel-desk-"};
};

// Keeps the order of the rows, so comparing the result with a list also checks how the program
// sorts them. A row without "room" throws.
std::vector<int> rooms_of(const json& rows) {
  std::vector<int> rooms;
  for (const json& row : rows) rooms.push_back(row.at("room").get<int>());
  return rooms;
}

TEST_F(Desk, ABillIsTheReceiptOfTheRoomsNotPaidAndChangesNothing) {
  write_file(dir / "receipt-header.txt", "Hotel Astra\n");
  // 300 before 101 on purpose: the rows checked below come in the order asked, not by number or by
  // place in the file.
  const auto bill = run({"bill", "300", "101"});
  ASSERT_EQ(bill.status, 0) << bill.err;
  EXPECT_EQ(bill.err, "");
  EXPECT_TRUE(bill.out.starts_with("Hotel Astra\n\nBill, not paid   ")) << bill.out;
  // Words beyond ASCII are padded by their bytes, as in every report's text.
  EXPECT_NE(bill.out.find("\n"
                          "Room First Name   Family Name  Type      Price  Days         Stay\n"
                          "-----------------------------------------------------------------\n"
                          " 300 Иван"),
            std::string::npos)
      << bill.out;
  // 300 costs 100 x 10 = 1000 by its first record and 101 costs 150 x 3 = 450, so the sub total is
  // 1450. Discount and tax are 15% each and service tax 5%: 1450 - 217.50 + 217.50 + 72.50 =
  // 1522.50. The second record of 300 would have added only 1.
  EXPECT_TRUE(
      bill.out.ends_with(" 101 Ann          Lee          S        150.00     3       450.00\n"
                         "\n"
                         "Sub Total : 1450.00\n"
                         "Discount : 217.50\n"
                         "Tax : 217.50\n"
                         "Service Tax : 72.50\n"
                         "Total : 1522.50\n"))
      << bill.out;
  // 200.5 x 2 = 401 earns no discount here, so the total is 401 + 60.15 + 20.05 = 481.2.
  const json doc = json_of({"bill", "205", "--json"});
  EXPECT_EQ(doc.at("amounts").at(0),
            json::parse(R"({"sub_total":401.0,"discount":0.0,"tax":60.15,"service_tax":20.05,"total":481.2,
                            "paid":false})"));
  EXPECT_EQ(doc.at("rooms").at(0).at("family_name"), "MÜLLER");
  EXPECT_EQ(read_file(dir / "information.txt"), guests);
  EXPECT_EQ(read_file(dir / "journal.txt"), journal);
  EXPECT_FALSE(fs::exists(dir / "journal.pending"));
}

TEST_F(Desk, ARoomNotBookedIsNamedAndTheBillHoldsTheOthers) {
  // A booked room stands between two that are not: the messages must keep the order of the
  // arguments, and the status is 1 even though a bill is printed.
  const auto some = run({"bill", "999", "101", "102", "--csv"});
  EXPECT_EQ(some.status, 1);
  EXPECT_EQ(some.err, "hotel: room 999 is not booked\nhotel: room 102 is not booked\n");
  // The line breaks on both sides pin a whole CSV row. Amounts stand bare here (150, 450), where
  // the text bill pads them to two decimals.
  EXPECT_NE(some.out.find("\r\n101,Ann,Lee,S,150,3,450\r\n"), std::string::npos) << some.out;
  // With no booked room left nothing at all goes to the output, not even a heading.
  const auto none = run({"bill", "999"});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.out, "");
  EXPECT_EQ(none.err, "hotel: room 999 is not booked\n");
}

TEST_F(Desk, FindComparesLettersWhateverTheirCase) {
  struct find_case {
    const char* text;
    std::vector<int> rooms;
  };
  for (const auto& [text, rooms] : std::vector<find_case>{
           {"müller", {205}},  // family name, a capital beyond ASCII
           {"zÜRICH", {205}},  // city
           {"пЕТРОВ", {300}},  // Cyrillic
           {"ΑΘΉΝΑ", {410}},   // Greek with its accent
           {"ελένη", {410}},
           {"49", {300}},           // telephone
           {"e", {101, 205, 300}},  // Lee, Müller, Guest (300's second record); not Ελένη
           {"Ann Lee", {}},         // one field at a time
           {"mueller", {}},
       }) {
    // A search without a match still prints a JSON document with an empty "rooms" list, so the
    // output is parsed in every case; only the status 1 and the message tell it apart.
    const auto result = run({"find", text, "--json"});
    EXPECT_EQ(result.status, rooms.empty() ? 1 : 0) << text << ": " << result.err;
    EXPECT_EQ(rooms_of(json::parse(result.out).at("rooms")), rooms) << text;
    EXPECT_EQ(result.err.empty(), !rooms.empty()) << text << ": " << result.err;
  }
  const json found = json_of({"find", "MÜLLER", "--json"});
  // The whole object is compared, so a missing or an extra field fails too. booked_at must come
  // from the December line, not from Old Guest's earlier booking of 205.
  EXPECT_EQ(found.at("rooms").at(0),
            json::parse(R"({"room":205,"first_name":"Jörg","family_name":"MÜLLER","city":"Zürich",
                            "telephone":"0441","type":"D","days":2,"stay_total":401.0,
                            "booked_at":"2026-12-22T23:59:59+01:00"})"));
  const auto none = run({"find", "Kay"});
  EXPECT_EQ(none.err, "hotel: no booked room holds Kay\n");
}

TEST_F(Desk, DeparturesListTheRoomsDueAndThosePastTheirDate) {
  struct departures_case {
    const char* date;
    std::vector<int> due;
    std::vector<int> past;
  };
  // 300: 2026-11-28 + 10 = 12-08; 101: 12-21 + 3 = 12-24; 205: 12-22 + 2 = 12-24
  // (the booking's local date, a second before midnight); 410 has no date.
  for (const auto& [date, due, past] : std::vector<departures_case>{
           {"2026-12-07", {}, {}},
           {"2026-12-08", {300}, {}},
           {"2026-12-09", {}, {300}},
           {"2026-12-23", {}, {300}},
           {"2026-12-24", {101, 205}, {300}},
           {"2026-12-25", {}, {300, 101, 205}},
       }) {
    // Status 0 is expected even when both lists are empty, as on 2026-12-07; unlike find, an empty
    // answer is no failure here. On 2026-12-25 room 300 leads because it was due first, although
    // the file lists it after 101 and 205.
    const json doc = json_of({"report", "departures", date, "--json"});
    EXPECT_EQ(rooms_of(doc.at("due")), due) << date;
    EXPECT_EQ(rooms_of(doc.at("past")), past) << date;
  }
  const json doc = json_of({"report", "departures", "2026-12-24", "--json"});
  EXPECT_EQ(doc.at("past").at(0),
            json::parse(R"({"room":300,"first_name":"Иван","family_name":"Петров","type":"D","days":10,
                            "stay_total":1000.0,"arrived":"2026-11-28","due_out":"2026-12-08"})"));
  const auto text = run({"report", "departures", "2026-12-24"});
  EXPECT_NE(text.out.find("Due out on 2026-12-24\n"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find(" 101 Ann        Lee        S        3       450.00 2026-12-21  2026-12-24\n"),
            std::string::npos)
      << text.out;
  const auto csv = run({"report", "departures", "2026-12-08", "--csv"});
  EXPECT_NE(csv.out.find("\r\n300,Иван,Петров,D,10,1000,2026-11-28,2026-12-08\r\n"), std::string::npos)
      << csv.out;
}

TEST_F(Desk, DeparturesDefaultToToday) {
  // Today is the day the day's report takes: both name it in their titles.
  const auto departures = run({"report", "departures"});
  const auto day = run({"report", "day"});
  ASSERT_EQ(departures.status, 0) << departures.err;
  const std::size_t on = day.out.find(" on ");
  // Stops here when " on " is missing: npos + 4 would wrap round to 3 and cut an unrelated piece
  // of the title.
  ASSERT_NE(on, std::string::npos) << day.out;
  // " on " is 4 characters long and a date such as 2026-12-24 is 10, hence substr(on + 4, 10).
  EXPECT_TRUE(departures.out.starts_with("Due out on " + day.out.substr(on + 4, 10) + "\n"))
      << departures.out;
}

TEST_F(Desk, TheRoomsReportShowsArrivalAndDueDates) {
  const json doc = json_of({"report", "rooms", "--json"});
  const json& rooms = doc.at("rooms");
  // The rows are then read by index in the file's order: 101, 205, 300, 300 again, 410.
  ASSERT_EQ(rooms.size(), 5U);
  // 205 has two booking lines; its present guest's, of 12-22, counts and not the one of 11-20.
  EXPECT_EQ(rooms.at(1).at("arrived"), "2026-12-22");
  EXPECT_EQ(rooms.at(1).at("due_out"), "2026-12-24");
  EXPECT_EQ(rooms.at(2).at("due_out"), "2026-12-08");
  EXPECT_TRUE(rooms.at(3).at("due_out").is_null()) << "the second record of 300 has no line of its own";
  EXPECT_TRUE(rooms.at(4).at("arrived").is_null());
  const auto text = run({"report", "rooms"});
  EXPECT_NE(text.out.find("     booked 2026-12-21T09:00:00+01:00  by ann  arrived 2026-12-21\n"
                          "     due out 2026-12-24\n"),
            std::string::npos)
      << text.out;
}

TEST_F(Desk, TheLastReceiptIsThisTerminalsNewest) {
  // The program runs here without a terminal: the journal names it "-".
  const std::string checkouts =
      "2026-12-24T10:00:00+01:00 ann - checkout 2 1 101 A B C 1 S 10 1 10 0 1.5 0.5 12\n"
      "2026-12-24T10:05:00+01:00 bob pts/2 checkout 3 1 102 D E F 2 S 20 1 20 0 3 1 24\n"
      "2026-12-24T10:06:00+01:00 ann - checkout 4 1 103 G H I 3 S 30 1 30 0 4.5 1.5 36\n"
      "2026-12-24T10:07:00+01:00 ann - void 4\n"
      "2026-12-24T10:08:00+01:00 bob pts/2 checkout 5 1 104 J K L 4 S 40 1 40 0 6 2 48\n";
  write_file(dir / "journal.txt", std::string(journal) + checkouts);
  const auto here = run({"receipt", "last"});
  ASSERT_EQ(here.status, 0) << here.err;
  // An empty error output shows the receipt is this terminal's own; the fallback below prints a
  // note. Receipt 5 is newer but was taken at pts/2.
  EXPECT_EQ(here.err, "") << "receipt 4 is void: 2 is the newest taken here";
  EXPECT_TRUE(here.out.starts_with("Receipt No. 2   2026-12-24T10:00:00+01:00   ann -\n")) << here.out;

  // Cutting the added lines from 10:05 on drops receipt 2. The only one left for "-" is 4, which
  // is void, so the command falls back to receipt 5 and still ends with 0.
  write_file(dir / "journal.txt",
             std::string(journal) + checkouts.substr(checkouts.find("2026-12-24T10:05")));
  const auto elsewhere = run({"receipt", "last"});
  ASSERT_EQ(elsewhere.status, 0) << elsewhere.err;
  EXPECT_EQ(
      elsewhere.err,
      "hotel: this terminal (-) took no receipt; the newest of any terminal is receipt 5, taken at pts/2\n");
  EXPECT_TRUE(elsewhere.out.starts_with("Receipt No. 5   ")) << elsewhere.out;

  // Without a journal there is nothing to fall back to, so the command fails with a message and
  // prints no receipt.
  fs::remove(dir / "journal.txt");
  const auto none = run({"receipt", "last"});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.out, "");
  EXPECT_EQ(none.err, "hotel: journal.txt holds no receipt that can be printed\n");
}

}  // namespace
