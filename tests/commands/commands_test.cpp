// The commands through the built program, with no terminal: each report over a
// seeded folder and journal in its three forms, the CSV read back by Python's
// csv module and the JSON by nlohmann-json; a receipt; bad command lines;
// backup and restore; reports and backups while clerks book and pay.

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
using support::run_in;
namespace fs = std::filesystem;

// Each line gives room, first name, family name, city, telephone, type, price per day and days,
// the same words as after "booking" in the journal, so both guests find their booking lines. The
// stays come to 150 x 3 = 450 and 200.5 x 2 = 401. The = of =Kay starts a formula in a
// spreadsheet, which lets the tests see how CSV treats it.
constexpr std::string_view seeded_guests =
    "101 Ann Lee Rome 555 S 150 3\n"
    "205 Bo =Kay Oslo 666 D 200.5 2\n";
// Hours, price per hour and date. The order matters: the journal books 12/05 first and 2026-12-24
// second, so as seeded neither record finds its booking line.
constexpr std::string_view seeded_salon = "4 50 2026-12-24\n3 100 12/05\n";
// The job M has no payroll line in the journal, so the payroll report shows it while the report of
// 24 December has S alone.
constexpr std::string_view seeded_payroll = "S 8 12.8 51.2\nM 2 4 16\n";
// Branch, amount and fee. The reports add up the fees and not the amounts: Taxi 10 + 5 = 15,
// Shipper 11.
constexpr std::string_view seeded_charges = "Taxi 100 10\nShipper 10 11\nTaxi 50 5\n";
// A day with bookings, a checkout of two rooms, a receipt number voided, the
// salon, payroll and both branches; a day before it; a cut last line.
constexpr std::string_view seeded_journal =
    "2026-12-23T09:00:00+01:00 ann pts/1 booking 101 Ann Lee Rome 555 S 150 3\n"
    "2026-12-23T09:30:00+01:00 ann pts/1 salon 3 100 12/05\n"
    "2026-12-24T09:00:00+01:00 ann pts/1 booking 205 Bo =Kay Oslo 666 D 200.5 2\n"
    "2026-12-24T10:00:00+01:00 bob pts/2 booking 300 Cy Dee Nice 777 D 100 1\n"
    "2026-12-24T10:05:00+01:00 bob pts/2 booking 301 Di Eve Nice 778 D 100 2\n"
    "2026-12-24T11:00:00+01:00 bob pts/2 checkout 1 2 300 Cy Dee Nice 777 D 100 1 301 Di Eve Nice 778 D 100 "
    "2 "
    "300 0 45 15 360\n"
    "2026-12-24T11:30:00+01:00 bob pts/2 void 2\n"
    "2026-12-24T12:00:00+01:00 ann pts/1 salon 4 50 2026-12-24\n"
    "2026-12-24T13:00:00+01:00 ann pts/1 payroll S 8 12.8 51.2 S 8 12.8 51.2\n"
    "2026-12-24T14:00:00+01:00 ann pts/1 charge Taxi 100 10\n"
    "2026-12-24T14:10:00+01:00 ann pts/1 charge Shipper 10 11\n"
    "2026-12-25T08:00:00+01:00 ann pts/1 charge Taxi 50 5\n"
    "2026-12-25T08:01:00+01:00 ann pts/1 charge Tax";

using support::write_file;

// GoogleTest builds a new fixture for each test, so a test may rewrite or remove the seeded files
// without touching another test's folder.
class Commands : public ::testing::Test {
 protected:
  // The member dir is initialised before this body runs, so the folder is there to write into
  // although it is declared at the end of the class.
  Commands() {
    write_file(dir / "information.txt", seeded_guests);
    write_file(dir / "party.txt", seeded_salon);
    write_file(dir / "accounting.txt", seeded_payroll);
    write_file(dir / "shipping.txt", seeded_charges);
    write_file(dir / "journal.txt", seeded_journal);
  }

  // With no program named, run_in starts the hotel program; csv_rows names python3 to run that
  // instead.
  support::run_result run(const std::vector<std::string>& args) { return run_in(dir.path(), args); }

  /// The report's CSV, read back by Python's csv module: its rows of fields.
  std::vector<std::vector<std::string>> csv_rows(const std::vector<std::string>& args) {
    const auto result = run(args);
    // EXPECT and not ASSERT, here and in json_of: GoogleTest's ASSERT macros return without a
    // value and do not compile in a function that returns one.
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    // The copy goes into the test's own folder because Python, started there, opens report.csv by
    // its bare name.
    const fs::path csv = dir / "report.csv";
    write_file(csv, result.out);
    // RFC 4180 ends every record with CRLF.
    for (std::size_t at = result.out.find('\n'); at != std::string::npos;
         at = result.out.find('\n', at + 1)) {
      // The test of at > 0 comes first so that a line feed at byte 0 fails the check instead of
      // indexing before the string.
      EXPECT_TRUE(at > 0 && result.out[at - 1] == '\r') << "a line feed without CR at byte " << at;
    }
    // newline='' hands the line ends to the csv module untranslated, and strict=True makes it
    // raise an error on malformed quoting instead of guessing. A blank line between two sections
    // comes back as an empty row, which the expected tables write as {}.
    const auto python =
        run_in(dir.path(),
               {"-c",
                "import csv, json, sys\n"
                "print(json.dumps(list(csv.reader(open('report.csv', newline=''), strict=True))))"},
               "python3");
    EXPECT_EQ(python.status, 0) << python.err;
    // Taken away again so that the folder holds only the hotel's files when a test runs its next
    // command.
    fs::remove(csv);
    // Fields stay strings, so the expected tables compare the exact spelling: 200.5 in CSV, not
    // 200.50. If Python failed, its output is no JSON and parse throws, which also fails the test.
    return json::parse(python.out).get<std::vector<std::vector<std::string>>>();
  }

  // Standard error shows in the message when the status is wrong, but is not itself required to be
  // empty, unlike in csv_rows.
  json json_of(const std::vector<std::string>& args) {
    const auto result = run(args);
    EXPECT_EQ(result.status, 0) << result.err;
    return json::parse(result.out);
  }

  support::scoped_temp_dir dir{"hotel-commands-"};
};

using rows = std::vector<std::vector<std::string>>;

TEST_F(Commands, RoomsInEachForm) {
  const auto text = run({"report", "rooms"});
  ASSERT_EQ(text.status, 0) << text.err;
  // The second and third lines come from the journal: the booking line gives the time and the
  // clerk, and the arrival of 24 December plus 2 days gives the 26th.
  EXPECT_NE(text.out.find(" 205 Bo         =Kay       Oslo       666        D      200.50    2     401.00\n"
                          "     booked 2026-12-24T09:00:00+01:00  by ann  arrived 2026-12-24\n"
                          "     due out 2026-12-26\n"),
            std::string::npos)
      << text.out;
  // 200 rooms of type D less the one booked, room 205, leaves 199.
  EXPECT_NE(text.out.find("D       200      1    199\n"), std::string::npos) << text.out;
  // Walks the output line by line: start is moved past the last line feed in the loop's step,
  // before the next search, so end - start is a line's length without its line feed. A line of
  // exactly 80 characters still passes.
  std::size_t start = 0;
  for (std::size_t end = text.out.find('\n'); end != std::string::npos;
       end = text.out.find('\n', start = end + 1)) {
    EXPECT_LE(end - start, 80U) << text.out.substr(start, end - start);
  }

  // Amounts stand here without padding or trailing zeros, and =Kay gets a leading apostrophe that
  // keeps a spreadsheet from running it as a formula. Room 101 arrives on the 23rd and stays 3
  // days, so it is due out on the 26th.
  EXPECT_EQ(csv_rows({"report", "rooms", "--csv"}),
            (rows{{"room", "first_name", "family_name", "city", "telephone", "type", "charge_per_day", "days",
                   "stay_total", "booked_at", "booked_by", "arrived", "due_out"},
                  {"101", "Ann", "Lee", "Rome", "555", "S", "150", "3", "450", "2026-12-23T09:00:00+01:00",
                   "ann", "2026-12-23", "2026-12-26"},
                  {"205", "Bo", "'=Kay", "Oslo", "666", "D", "200.5", "2", "401", "2026-12-24T09:00:00+01:00",
                   "ann", "2026-12-24", "2026-12-26"},
                  {},
                  {"type", "rooms", "booked", "free"},
                  {"S", "100", "1", "99"},
                  {"D", "200", "1", "199"},
                  {"T", "100", "0", "100"}}));

  const json doc = json_of({"report", "rooms", "--json"});
  ASSERT_EQ(doc.at("rooms").size(), 2U);
  const json& bo = doc.at("rooms").at(1);
  EXPECT_EQ(bo.at("room"), 205);
  EXPECT_EQ(bo.at("family_name"), "=Kay");  // only CSV is read by spreadsheets
  // Comparing doubles with == holds here because 200.5 and 401 have exact binary values.
  EXPECT_EQ(bo.at("charge_per_day").get<double>(), 200.5);
  EXPECT_EQ(bo.at("stay_total").get<double>(), 401.0);
  EXPECT_EQ(bo.at("booked_by"), "ann");
  // JSON objects compare by keys and values, not by the order of the keys, but a field added to
  // the report would make this fail.
  EXPECT_EQ(doc.at("types").at(2), json::parse(R"({"type":"T","rooms":100,"booked":0,"free":100})"));
}

TEST_F(Commands, ARoomWithoutItsBookingLineIsNotGivenAnother) {
  // Room 101 was booked again by another guest after the journalled stay.
  write_file(dir / "information.txt", "101 Eva Holm Bonn 999 S 90 1\n");
  // The room number alone is not enough for a match: the journal's line for 101 names Ann Lee, so
  // Eva Holm's stay has no booking time.
  const json doc = json_of({"report", "rooms", "--json"});
  EXPECT_TRUE(doc.at("rooms").at(0).at("booked_at").is_null()) << doc;
  // Row 0 is the heading and column 9 is booked_at; what is null in JSON is an empty field in CSV.
  EXPECT_EQ(csv_rows({"report", "rooms", "--csv"}).at(1).at(9), "");
}

TEST_F(Commands, SalonPayrollAndIncome) {
  auto unmatched = csv_rows({"report", "salon", "--csv"});
  // An ASSERT, because the lines below read row 2: the heading and two records make three rows.
  ASSERT_EQ(unmatched.size(), 3U);
  // Without its booking's line, 12/05 is the next 12 May from today.
  const std::string next_may = unmatched.at(2).at(1);
  // The year depends on the day the test runs, so only the length and the month and day are
  // checked; the value found then goes into the expected table.
  EXPECT_TRUE(next_may.size() == 10 && next_may.ends_with("-05-12")) << next_may;
  EXPECT_EQ(unmatched, (rows{{"date", "evening", "hours", "price_per_hour", "total", "booked_at"},
                             {"2026-12-24", "2026-12-24", "4", "50", "210", ""},
                             {"12/05", next_may, "3", "100", "315", ""}}))
      << "the journal's salon lines are the file's last records, in order: these two do not match";
  // Records and journal lines are paired from the end backwards. The last two records now stand in
  // the journal's order and match, and the older one in front of them has no line left.
  write_file(dir / "party.txt", "2 10 old\n3 100 12/05\n4 50 2026-12-24\n");
  const json salon = json_of({"report", "salon", "--json"});
  EXPECT_TRUE(salon.at("salon").at(0).at("booked_at").is_null());
  EXPECT_TRUE(salon.at("salon").at(0).at("evening").is_null()) << "a word is no calendar date";
  EXPECT_EQ(salon.at("salon").at(1).at("booked_at"), "2026-12-23T09:30:00+01:00");
  // Booked on 23 December 2026, 12/05 is the next May's evening.
  EXPECT_EQ(salon.at("salon").at(1).at("evening"), "2027-05-12");
  EXPECT_EQ(json_of({"report", "day", "2026-12-23", "--json"}).at("salon").at(0).at("evening"), "2027-05-12")
      << "the day's report reads the date against its own day";
  EXPECT_EQ(salon.at("salon").at(2).at("booked_at"), "2026-12-24T12:00:00+01:00");
  // The Salon screen's total: 4 hours at 50 with its 5 %.
  EXPECT_EQ(salon.at("salon").at(2).at("total").get<double>(), 210.0);

  EXPECT_EQ(
      csv_rows({"report", "payroll", "--csv"}),
      (rows{{"job", "hours", "deduction", "pay_roll"}, {"S", "8", "12.8", "51.2"}, {"M", "2", "4", "16"}}));
  EXPECT_EQ(json_of({"report", "payroll", "--json"}).at("payroll").at(1).at("pay_roll").get<double>(), 16.0);
  EXPECT_NE(run({"report", "payroll"}).out.find("M               2         4.00        16.00\n"),
            std::string::npos);

  // No charge is reversed in the seed, so the last two columns are empty. The second table sums
  // the fees by branch.
  EXPECT_EQ(csv_rows({"report", "income", "--csv"}),
            (rows{{"branch", "amount", "fee", "reverses", "reversed_by"},
                  {"Taxi", "100", "10", "", ""},
                  {"Shipper", "10", "11", "", ""},
                  {"Taxi", "50", "5", "", ""},
                  {},
                  {"branch", "fees"},
                  {"Taxi", "15"},
                  {"Shipper", "11"}}));
  const json income = json_of({"report", "income", "--json"});
  EXPECT_EQ(income.at("branches").at(0), json::parse(R"({"branch":"Taxi","fees":15.0})"));
}

TEST_F(Commands, ReceiptsAndTheJournal) {
  // Receipt 1 bills 100 x 1 + 100 x 2 = 300, then 45 and 15 on top, 360 in all. The void number 2
  // keeps its row with empty amounts, so the numbering shows no gap.
  EXPECT_EQ(
      csv_rows({"report", "receipts", "--csv"}),
      (rows{{"receipt", "time", "user", "terminal", "rooms", "sub_total", "discount", "tax", "service_tax",
             "rounding", "total", "void", "credit_note_of", "refunded_by"},
            {"1", "2026-12-24T11:00:00+01:00", "bob", "pts/2", "300 301", "300", "0", "45", "15", "0", "360",
             "false", "", ""},
            {"2", "2026-12-24T11:30:00+01:00", "bob", "pts/2", "", "", "", "", "", "", "", "true", "", ""}}));
  // Both dates are the same day, and its two receipts are found: each bound takes in its own day.
  const json receipts =
      json_of({"report", "receipts", "--json", "--from", "2026-12-24", "--to", "2026-12-24"});
  ASSERT_EQ(receipts.at("receipts").size(), 2U);
  EXPECT_EQ(receipts.at("receipts").at(0).at("total").get<double>(), 360.0);
  EXPECT_EQ(receipts.at("receipts").at(1).at("void"), true);
  EXPECT_EQ(json_of({"report", "receipts", "--json", "--to", "2026-12-23"}).at("receipts").size(), 0U);

  // The dates bound the journal from both sides; the cut last line is skipped.
  struct range_case {
    std::vector<std::string> args;
    std::size_t lines;
  };
  // The whole lines are 2 on the 23rd, 9 on the 24th and 1 on the 25th, so from the 24th there are
  // 10. Room 301 has its booking and the shared checkout. Room 101 has only its booking on the
  // 23rd, so the date and the room together leave nothing.
  for (const auto& [args, lines] : std::vector<range_case>{{{}, 12},
                                                           {{"--from", "2026-12-24"}, 10},
                                                           {{"--from", "2026-12-25"}, 1},
                                                           {{"--from", "2026-12-26"}, 0},
                                                           {{"--to", "2026-12-23"}, 2},
                                                           {{"--to", "2026-12-22"}, 0},
                                                           {{"--room", "301"}, 2},
                                                           {{"--room", "101", "--from", "2026-12-24"}, 0}}) {
    std::vector<std::string> words{"report", "journal", "--json"};
    words.insert(words.end(), args.begin(), args.end());
    const auto r = run(words);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(json::parse(r.out).at("journal").size(), lines) << args.size();
  }
  // Entry 0 is room 300's booking and entry 1 the checkout. Filtering by one room does not cut the
  // line down: it still names both rooms and the amount of the whole bill.
  const json checkout = json_of({"report", "journal", "--json", "--room", "300"}).at("journal").at(1);
  EXPECT_EQ(checkout.at("kind"), "checkout");
  EXPECT_EQ(checkout.at("receipt"), 1);
  EXPECT_EQ(checkout.at("rooms"), "300 301");
  EXPECT_EQ(checkout.at("amount").get<double>(), 360.0);
}

TEST_F(Commands, AReceiptOfSeveralRoomsForPrinting) {
  // The header's lines are printed above the receipt, with a blank line after them.
  write_file(dir / "receipt-header.txt", "Hotel Astra\nMain Street 1\n");
  const auto receipt = run({"receipt", "1"});
  ASSERT_EQ(receipt.status, 0) << receipt.err;
  // The whole output is compared, so a change of a width or a label shows here. The bill adds up
  // without rounding, 300 + 45 + 15 = 360, and no rounding line is printed.
  EXPECT_EQ(receipt.out,
            "Hotel Astra\n"
            "Main Street 1\n"
            "\n"
            "Receipt No. 1   2026-12-24T11:00:00+01:00   bob pts/2\n"
            "\n"
            "Room First Name   Family Name  Type      Price  Days         Stay\n"
            "-----------------------------------------------------------------\n"
            " 300 Cy           Dee          D        100.00     1       100.00\n"
            " 301 Di           Eve          D        100.00     2       200.00\n"
            "\n"
            "Sub Total : 300.00\n"
            "Discount : 0.00\n"
            "Tax : 45.00\n"
            "Service Tax : 15.00\n"
            "Total : 360.00\n");
  // A void number and a number never taken are no receipt: the message says which.
  const auto voided = run({"receipt", "2"});
  // Status 1 is for a well-formed command that cannot be carried out; a bad command line ends with
  // 2. Standard output stays empty, so nothing reaches a printer.
  EXPECT_EQ(voided.status, 1);
  EXPECT_EQ(voided.out, "");
  EXPECT_EQ(voided.err, "hotel: receipt 2 is void in journal.txt\n");
  const auto beyond = run({"receipt", "3"});
  EXPECT_EQ(beyond.status, 1);
  EXPECT_EQ(beyond.err, "hotel: receipt 3 is not in journal.txt\n");
}

TEST_F(Commands, ACheckoutVoidedTheSameDayIsOneLineOfTheDay) {
  // The void names the number of a checkout above it, unlike the seed's void 2, which has no
  // checkout. It must mark that checkout's row and not add a second one.
  write_file(dir / "journal.txt",
             "2026-12-24T11:00:00+01:00 bob pts/2 checkout 1 1 300 Cy Dee Nice 777 D 100 1 100 0 15 5 120\n"
             "2026-12-24T11:01:00+01:00 bob pts/2 void 1\n");
  struct listing {
    std::vector<std::string> args;
    const char* section;
  };
  // The two reports keep their receipts under different section names, so each case brings its
  // own.
  for (const auto& [args, section] : {listing{{"report", "day", "2026-12-24", "--json"}, "checkouts"},
                                      listing{{"report", "receipts", "--json"}, "receipts"}}) {
    const json report = json_of(args);
    const json& lines = report.at(section);
    ASSERT_EQ(lines.size(), 1U) << section << ": " << report.dump();
    EXPECT_EQ(lines.at(0).at("receipt"), 1);
    EXPECT_EQ(lines.at(0).at("void"), true);
  }
}

TEST_F(Commands, TheDaysEnd) {
  const json day = json_of({"report", "day", "2026-12-24", "--json"});
  // Rooms 205, 300 and 301; room 101 was booked the day before.
  ASSERT_EQ(day.at("bookings").size(), 3U);
  EXPECT_EQ(day.at("bookings").at(0).at("room"), 205);
  EXPECT_EQ(day.at("checkouts").size(), 2U);
  EXPECT_EQ(day.at("checkouts").at(1).at("void"), true);
  // The void number is left out of the count and the sums, yet the range of receipts runs up to
  // it: 1 checkout, last receipt 2.
  EXPECT_EQ(day.at("checkout_sums").at(0),
            json::parse(R"({"checkouts":1,"rooms":2,"sub_total":300.0,"discount":0.0,"tax":45.0,
                            "service_tax":15.0,"rounding":0.0,"total":360.0,"first_receipt":1,
                            "last_receipt":2})"));
  EXPECT_EQ(day.at("salon").size(), 1U);
  EXPECT_EQ(day.at("salon").at(0).at("evening"), "2026-12-24");
  // The journal line gives S 8 12.8 51.2 twice, but the day counts it as one entry of 8 hours, not
  // 16.
  EXPECT_EQ(day.at("payroll").at(0), json::parse(R"({"job":"S","entries":1,"hours":8.0,"deduction":12.8,
                                                     "pay_roll":51.2})"));
  EXPECT_EQ(day.at("charges").size(), 2U);
  // 360 for the rooms, 210 for the salon with its 5 %, and the branches' fees 10 and 11 make 591.
  // The payroll is not taken off. Sources with nothing keep a row of 0.
  EXPECT_EQ(day.at("takings"),
            json::parse(R"([{"source":"rooms","amount":360.0},{"source":"refunds","amount":0.0},
                                              {"source":"no-show fees","amount":0.0},
                                              {"source":"salon","amount":210.0},
                                              {"source":"Taxi","amount":10.0},{"source":"Shipper","amount":11.0},
                                              {"source":"total","amount":591.0}])"));
  const rows csv = csv_rows({"report", "day", "2026-12-24", "--csv"});
  // The takings come last in the CSV and their total is the last row.
  EXPECT_EQ(csv.back(), (std::vector<std::string>{"total", "591"}));
  const auto text = run({"report", "day", "2026-12-24"});
  EXPECT_NE(text.out.find("        1     2     300.00      0.00     45.00     15.00     0.00     360.00\n"
                          "     first receipt 1  last receipt 2\n"),
            std::string::npos)
      << text.out;

  // A day of nothing has its sections, empty, and takings of 0.
  const json quiet = json_of({"report", "day", "2026-12-22", "--json"});
  EXPECT_EQ(quiet.at("bookings").size(), 0U);
  // The sums keep their one row on a day without checkouts; with no receipt to name, its first
  // number is null and not 0.
  EXPECT_TRUE(quiet.at("checkout_sums").at(0).at("first_receipt").is_null());
  EXPECT_EQ(quiet.at("takings").back().at("amount").get<double>(), 0.0);
}

struct command_line_case {
  const char* name;
  std::vector<std::string> args;
  int status;
  // Only the beginning is compared, so "hotel: " alone accepts a message of other wording.
  std::string_view err_starts;  // "" for a good command line
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct. Without it a failing case would be shown as raw bytes.
void PrintTo(const command_line_case& c, std::ostream* out) { *out << c.name; }

// Deriving from Commands gives each case a freshly seeded folder, which the good command lines
// need: receipt 1 has to exist.
class CommandLines : public Commands, public ::testing::WithParamInterface<command_line_case> {};

TEST_P(CommandLines, AreTakenOrRefusedInOneLine) {
  const auto& c = GetParam();
  const auto result = run(c.args);
  EXPECT_EQ(result.status, c.status) << result.err;
  // The cases use two statuses only, 0 and 2, so the other branch is the one for good command
  // lines.
  if (c.status == 2) {
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(result.err.starts_with(c.err_starts)) << result.err;
    // What is wrong on one line, then where to read more: never the whole usage.
    const std::size_t first_end = result.err.find('\n');
    // Must stop the test here: with no line feed, npos + 1 wraps to 0 and the next check would
    // compare the whole message.
    ASSERT_NE(first_end, std::string::npos) << result.err;
    EXPECT_EQ(result.err.substr(first_end + 1), "Try 'hotel --help'.\n") << result.err;
    // A large number must be given back as typed, 2147483648 and not in a form such as
    // 2.14748e+09.
    EXPECT_EQ(result.err.find("e+"), std::string::npos) << result.err;
  } else {
    EXPECT_EQ(result.err, "");
    // A report without anything to list still prints, as for 29 February 2024, which has no
    // journal lines.
    EXPECT_NE(result.out, "");
  }
}

// The dates come in pairs on both sides of a limit: 29 February is taken in 2024 and refused in
// 2026, 30 April is taken and the 31st refused. 2147483648 is one more than a signed 32-bit
// integer holds. The same day as --from and --to is a good range, a later --from is not. The names
// become part of the test names, so they must be unique and hold letters, digits or underscores
// only.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLines,
    ::testing::Values(
        command_line_case{"LeapDay", {"report", "day", "2024-02-29"}, 0, ""},
        command_line_case{"NoLeapDay",
                          {"report", "day", "2026-02-29"},
                          2,
                          "hotel: report day takes a date YYYY-MM-DD, not '2026-02-29'\n"},
        command_line_case{"LastOfApril", {"report", "day", "2026-04-30"}, 0, ""},
        command_line_case{"PastApril",
                          {"report", "day", "2026-04-31"},
                          2,
                          "hotel: report day takes a date YYYY-MM-DD, not '2026-04-31'\n"},
        command_line_case{"December", {"report", "receipts", "--from", "2026-12-01"}, 0, ""},
        command_line_case{"Month13",
                          {"report", "receipts", "--from", "2026-13-01"},
                          2,
                          "hotel: --from takes a date YYYY-MM-DD, not '2026-13-01'\n"},
        command_line_case{"DayZero",
                          {"report", "journal", "--to", "2026-12-00"},
                          2,
                          "hotel: --to takes a date YYYY-MM-DD, not '2026-12-00'\n"},
        command_line_case{"DayFirst",
                          {"report", "journal", "--to", "24-12-2026"},
                          2,
                          "hotel: --to takes a date YYYY-MM-DD, not '24-12-2026'\n"},
        command_line_case{"UnknownCommand", {"frobnicate"}, 2, "hotel: unexpected argument 'frobnicate'\n"},
        command_line_case{"UnknownReport", {"report", "guests"}, 2, "hotel: "},
        command_line_case{"NoReport", {"report"}, 2, "hotel: "},
        command_line_case{"TwoForms",
                          {"report", "rooms", "--csv", "--json"},
                          2,
                          "hotel: report rooms writes --csv or --json, not both\n"},
        command_line_case{"UnknownOption", {"report", "rooms", "--xml"}, 2, "hotel: "},
        command_line_case{"ExtraWord", {"report", "salon", "now"}, 2, "hotel: "},
        command_line_case{"FirstReceipt", {"receipt", "1"}, 0, ""},
        command_line_case{"ReceiptZero",
                          {"receipt", "0"},
                          2,
                          "hotel: there is no receipt 0: receipts are numbered 1, 2, 3 and on\n"},
        command_line_case{"ReceiptPastTheLargestNumber",
                          {"receipt", "2147483648"},
                          2,
                          "hotel: there is no receipt 2147483648: receipts are numbered"},
        command_line_case{"ReceiptNegative", {"receipt", "-1"}, 2, "hotel: "},
        command_line_case{
            "FromIsTo", {"report", "receipts", "--from", "2026-12-24", "--to", "2026-12-24"}, 0, ""},
        command_line_case{"FromAfterTo",
                          {"report", "journal", "--from", "2026-12-25", "--to", "2026-12-24"},
                          2,
                          "hotel: --from 2026-12-25 is later than --to 2026-12-24\n"},
        command_line_case{"ReceiptsFromAfterTo",
                          {"report", "receipts", "--from", "2026-12-24", "--to", "2026-12-23"},
                          2,
                          "hotel: --from 2026-12-24 is later than --to"},
        command_line_case{"BillWithoutRoom", {"bill"}, 2, "hotel: "},
        command_line_case{
            "BillRoomTwice", {"bill", "101", "205", "101"}, 2, "hotel: room 101 is given twice\n"},
        command_line_case{"BillRoomNotANumber", {"bill", "one"}, 2, "hotel: "},
        command_line_case{"FindWithoutText", {"find"}, 2, "hotel: "},
        command_line_case{"DeparturesNoDate",
                          {"report", "departures", "2026-02-29"},
                          2,
                          "hotel: report departures takes a date YYYY-MM-DD, not '2026-02-29'\n"},
        command_line_case{"ReceiptNotANumber", {"receipt", "one"}, 2, "hotel: "},
        command_line_case{"ReceiptWithoutNumber", {"receipt"}, 2, "hotel: "},
        command_line_case{"BackupWithoutFolder", {"backup"}, 2, "hotel: "},
        command_line_case{"RoomNotANumber", {"report", "journal", "--room", "x"}, 2, "hotel: "}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(Commands, AFileThatCannotBeReadIsNamedAndEndsWithStatusOne) {
  // A folder in the file's place exists but cannot be read as a file, whatever rights the user
  // running the tests has. The file has to go first to free the name.
  fs::remove(dir / "information.txt");
  fs::create_directory(dir / "information.txt");
  const auto rooms = run({"report", "rooms"});
  EXPECT_EQ(rooms.status, 1);
  EXPECT_EQ(rooms.out, "");
  EXPECT_NE(rooms.err.find("information.txt"), std::string::npos) << rooms.err;

  // A damaged line: it is skipped, every whole line around it shown, and the
  // message says which line it is.
  write_file(dir / "shipping.txt", "Taxi 100 10\nTaxi lots 3\nTaxi 50 5\n");
  const auto income = run({"report", "income", "--csv"});
  // The report is written as far as it can be, but the status still tells a script that a line was
  // left out.
  EXPECT_EQ(income.status, 1);
  EXPECT_NE(income.out.find("Taxi,100,10,,\r\n"), std::string::npos);
  EXPECT_NE(income.out.find("Taxi,50,5,,\r\n"), std::string::npos);
  EXPECT_EQ(income.out.find("lots"), std::string::npos);
  EXPECT_NE(income.err.find("shipping.txt line 2 cannot be read (field 2 does not read); it is left out"),
            std::string::npos)
      << income.err;

  // Missing files hold nothing: empty reports, status 0.
  for (const char* name : {"party.txt", "journal.txt"}) fs::remove(dir / name);
  const auto salon = run({"report", "salon", "--csv"});
  // information.txt is still a folder and shipping.txt still damaged here; neither keeps the salon
  // report from succeeding.
  EXPECT_EQ(salon.status, 0) << salon.err;
  EXPECT_EQ(salon.out, "date,evening,hours,price_per_hour,total,booked_at\r\n");
}

// The evening is a whole calendar date, ten characters: its column holds it
// uncut, and the columns after it stand where the heading puts them.
TEST_F(Commands, TheSalonReportsEveningColumnHoldsAWholeDate) {
  // The first two dates carry their year, so the evenings do not depend on the day the test runs,
  // and the last is no date at all. The totals are 200, 200 and 10 with 5 % added: 210, 210 and
  // 10.50.
  write_file(dir / "party.txt", "4 50 2026-12-24\n2.5 80 31/12/2026\n1 10 soon\n");
  fs::remove(dir / "journal.txt");
  const auto salon = run({"report", "salon"});
  EXPECT_EQ(salon.status, 0) << salon.err;
  // A missing evening or booking time prints as a dash, so the columns to its right stay in place.
  EXPECT_EQ(salon.out,
            "Salon bookings\n"
            "\n"
            "Date         Evening       Hours   Per hour        Total Booked at\n"
            "------------------------------------------------------------------\n"
            "2026-12-24   2026-12-24        4      50.00       210.00 -\n"
            "31/12/2026   2026-12-31      2.5      80.00       210.00 -\n"
            "soon         -                 1      10.00        10.50 -\n");
}

}  // namespace
