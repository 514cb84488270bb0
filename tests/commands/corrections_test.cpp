// The corrections through the built program: each command done, refused and
// given a bad command line, over one folder whose files and journal agree;
// for each, the four data files, the journal's new line, a report afterwards,
// and `hotel check` still clean.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "command_run.h"
#include "files.h"
#include "journal_text.h"
#include "scoped_temp_dir.h"

namespace {

using support::run_in;
namespace fs = std::filesystem;

using folder = std::map<std::string, std::string>;

// The origin that stands before each entry of the base journal: when, who and on which terminal.
// The trailing space matters, because the entry's own words are appended straight after it.
constexpr std::string_view at = "2026-12-24T10:00:00+01:00 ann pts/1 ";

// The files compared byte for byte after each run. journal.txt is left out because a done
// correction always adds to it, so the test compares only what was added. Each name here must also
// be a key of base_folder(), or before.at(file) throws for a case that does not change that file.
const std::vector<std::string> data_files{"information.txt", "party.txt", "accounting.txt", "shipping.txt"};

/// Rooms 101 and 205 booked, 301 booked again by its voided checkout; receipt
/// 1 paid, 2 void, 3 paid and refunded by credit note 4; the salon; job S;
/// two charges, the second reversed.
folder base_folder() {
  std::string journal;
  // The order tells a story and fixes the numbers the cases use. Checkouts take receipts 1, 2 and
  // 3 and the refund takes 4 from the same sequence, so the next credit note is 5. Amounts add up
  // within a line: receipt 1 is 100 + 0 + 15 + 5 = 120, and refund 4 repeats receipt 3 with each
  // amount negated. Changing, adding or moving a line here shifts numbers quoted throughout the
  // table below.
  for (const std::string_view line : {
           "booking 101 Anna Berg Oslo 555 S 150 3",
           "booking 205 Bo Kay Rome 666 D 200 2",
           "booking 300 Cy Dee Nice 777 D 100 1",
           "checkout 1 1 300 Cy Dee Nice 777 D 100 1 100 0 15 5 120",
           "booking 301 Di Eve Nice 778 D 100 2",
           "checkout 2 1 301 Di Eve Nice 778 D 100 2 200 0 30 10 240",
           "void 2",
           "booking 302 Ed Fox Nice 779 D 100 1",
           "checkout 3 1 302 Ed Fox Nice 779 D 100 1 100 0 15 5 120",
           "refund 4 3 1 302 Ed Fox Nice 779 D 100 1 -100 0 -15 -5 -120 charged_twice",
           "salon 4 50 24/12/2026",
           "payroll S 10 16 64 S 10 16 64",
           "charge Taxi 100 10",
           "charge Shipper 10 11",
           "reverse 2 Shipper -10 -11 parcel_lost",
       }) {
    // Each entry ends in a newline, the last one too, so a line the program appends starts on its
    // own and the size of this text is the offset at which new lines begin.
    journal += std::string(at) + std::string(line) + '\n';
  }
  // What the journal above leaves behind, which `hotel check` compares with it. Rooms 300 and 302
  // are gone through their checkouts, and the refund does not book 302 again; 301 is back because
  // receipt 2 was voided. Payroll stands at S 10 16 64. A reversed charge keeps its line and gains
  // a negated one, so shipping.txt has three lines and the next charge would be number 4. Edit a
  // file here and its journal entries together, or the check at the end of the cases fails.
  return {
      {"information.txt",
       "101 Anna Berg Oslo 555 S 150 3\n205 Bo Kay Rome 666 D 200 2\n301 Di Eve Nice 778 D 100 2\n"},
      {"party.txt", "4 50 24/12/2026\n"},
      {"accounting.txt", "S 10 16 64\n"},
      {"shipping.txt", "Taxi 100 10\nShipper 10 11\nShipper -10 -11\n"},
      {"journal.txt", journal},
  };
}

// Writes just the files named in the map, so a test leaves a file out of the folder by erasing its
// key first.
void write_folder(const fs::path& dir, const folder& files) {
  for (const auto& [name, text] : files) support::write_file(dir / name, text);
}

// The table fills this by position, so a new or moved member means touching each case. The
// expected texts are compared whole, except for the report, of which one line is looked for.
struct correction_case {
  // Becomes the last part of the test's name through the lambda that closes the table, so it must
  // be unique there and hold only letters, digits and underscores, as GoogleTest requires.
  const char* name;
  std::vector<std::string> args;
  // 0 when done, 1 when the books refuse it (room not booked, receipt void, hours below 0), 2 when
  // the command line itself is bad. A status of 1 or 2 goes with an empty `changed` and an empty
  // `journal_line`.
  int status;
  std::string out;                  ///< the whole output
  std::string err;                  ///< the whole error output
  // A file not named here must keep its bytes. Empty does not mean refused: a refund is done in
  // the journal alone and leaves all four data files as they were. A file that loses its last
  // record is named with an empty text, as party.txt is when the salon is cancelled.
  folder changed;                   ///< the data files whose text changes, with their text after
  // Fields are split by spaces, so a reason is stored as one word: a space becomes _, and a real _
  // or % is escaped first so that it can be told apart. "50% off_the bill" is stored as
  // 50%25_off%5Fthe_bill, and reports show "booked_the_wrong_room" with its spaces again.
  std::string journal_line;         ///< the new line without its origin; empty for none
  std::vector<std::string> report;  ///< a report to run afterwards, empty for none
  // Matched up to the end of its line but not from the start, so it may begin in mid-line, as
  // ",cancel,,301,," does. CSV lines end in \r\n and the test adds only the \n, so a line of a
  // --csv report must end in \r here. For report day, "refunds,-120" holds the new credit note
  // alone: counted together with the base journal's refund of receipt 3 it would be -240.
  std::string report_holds;         ///< a line of that report
};

class Correction : public ::testing::TestWithParam<correction_case> {};

// Uses EXPECT throughout, so one failing case shows all that differs at once: output, files,
// journal, report and check. The order matters: the files and journal are read straight after the
// correction, before the report and the check run in the same folder.
TEST_P(Correction, ChangesTheFilesAsItSaysAndTheBooksAgree) {
  const correction_case& c = GetParam();
  const support::scoped_temp_dir dir{"hotel-correct-"};
  // Kept as the baseline: it gives the expected text of the unchanged files and the length of the
  // old journal.
  const folder before = base_folder();
  write_folder(dir.path(), before);

  const auto run = run_in(dir.path(), c.args);
  EXPECT_EQ(run.status, c.status) << run.out << run.err;
  EXPECT_EQ(run.out, c.out);
  EXPECT_EQ(run.err, c.err);

  for (const std::string& file : data_files) {
    const auto changed = c.changed.find(file);
    // A file the case does not list is expected to be as it was, so a correction that writes to a
    // file it should leave alone fails here even when its own file is right.
    const std::string expected = changed == c.changed.end() ? before.at(file) : changed->second;
    EXPECT_EQ(support::read_file(dir.path() / file), expected) << file;
  }
  // The program's journal lines carry a chain that the base lines and the expected ones lack, so
  // it is taken off before comparing. The old journal's size is a valid offset only as long as the
  // text before the new line comes back with the length base_folder() gave it.
  const std::string journal = support::without_chain(support::read_file(dir.path() / "journal.txt"));
  // The lines come back without their origin, since the time and user of a real run cannot be
  // written into the table.
  const std::vector<std::string> added = support::lines_after(journal, before.at("journal.txt").size());
  if (c.journal_line.empty()) {
    EXPECT_EQ(added, std::vector<std::string>{}) << journal;
  } else {
    // Compares the whole list, so a second new line fails as surely as a wrong one: one correction
    // is one line in the journal.
    EXPECT_EQ(added, std::vector<std::string>{c.journal_line}) << journal;
  }
  // Nothing refused leaves an intent under way, nor one made for nothing.
  if (c.status != 0) {
    EXPECT_FALSE(fs::exists(dir.path() / "journal.pending"));
  }

  if (!c.report.empty()) {
    const auto report = run_in(dir.path(), c.report);
    EXPECT_EQ(report.status, 0) << report.err;
    // The added newline ties the match to the end of the line: "Taxi,0\r" cannot be satisfied by a
    // line that goes on after it.
    EXPECT_NE(report.out.find(c.report_holds + '\n'), std::string::npos) << report.out;
  }
  // Run after refused and mistyped commands as well as done ones, since those too must leave data
  // files and journal in agreement.
  const auto check = run_in(dir.path(), {"check"});
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_EQ(check.out, "Every data file is whole and agrees with journal.txt.\n");
}

// Exactly the longest reason accepted. The table uses it as it is, where the refund is done, and
// with one more byte, where the command line is turned down with status 2.
const std::string long_reason(200, 'x');
// Lets the table write a file's text after an append as the old text plus the new line, so those
// cases follow when base_folder() changes.
const folder base = base_folder();

// The error output of a bad command line, status 2: the message, then the pointer to the help.
// Refusals with status 1 do not have that second line, so their cases spell out their text without
// this helper.
std::string bad_line(std::string_view what) {
  return "hotel: " + std::string(what) + "\nTry 'hotel --help'.\n";
}

// Payroll, traced: S has 10 hours for 16 + 64 = 80, so 8 an hour, a fifth of it deduction. Two
// more hours add 3.2 and 12.8, giving 12, 19.2 and 76.8. Taking back all 10 is allowed and leaves
// the line S 0 0 0; 10.01 is refused, as it would leave -0.01. Job C has no line yet and gets one.
// Charges are numbered by their place in shipping.txt: 2 is reversed already, but 3, itself the
// reversal, can be reversed and gives Shipper 10 11 back.
INSTANTIATE_TEST_SUITE_P(
    Commands, Correction,
    ::testing::Values(
        // ---- cancel room ----
        correction_case{
            "CancelRoom",
            {"cancel", "room", "205", "--reason", "booked the wrong room"},
            0,
            "Room 205 (Bo Kay) is cancelled: its booking is removed from information.txt.\n",
            "",
            {{"information.txt", "101 Anna Berg Oslo 555 S 150 3\n301 Di Eve Nice 778 D 100 2\n"}},
            "cancel room 205 Bo Kay Rome 666 D 200 2 booked_the_wrong_room",
            {"report", "journal", "--room", "205"},
            "     details room Bo Kay: booked the wrong room"},
        correction_case{
            "CancelRoomBookedAgainByItsVoid",
            {"cancel", "room", "301", "--reason", "left"},
            0,
            "Room 301 (Di Eve) is cancelled: its booking is removed from information.txt.\n",
            "",
            {{"information.txt", "101 Anna Berg Oslo 555 S 150 3\n205 Bo Kay Rome 666 D 200 2\n"}},
            "cancel room 301 Di Eve Nice 778 D 100 2 left",
            {"report", "journal", "--room", "301", "--csv"},
            ",cancel,,301,,room Di Eve: left\r"},
        correction_case{"CancelRoomNotBooked",
                        {"cancel", "room", "300", "--reason", "x"},
                        1,
                        "",
                        "hotel: room 300 is not booked; nothing was changed\n",
                        {},
                        "",
                        {},
                        ""},
        correction_case{"CancelRoomNotANumber",
                        {"cancel", "room", "2o5", "--reason", "x"},
                        2,
                        "",
                        bad_line("cancel room takes a room number, not '2o5'"),
                        {},
                        "",
                        {},
                        ""},
        // ---- cancel salon ----
        correction_case{"CancelSalonTheSameEveningWrittenOtherwise",
                        {"cancel", "salon", "2026-12-24", "--reason", "party moved"},
                        0,
                        "The salon booking of 24/12/2026 is cancelled: it is removed from party.txt.\n",
                        "",
                        {{"party.txt", ""}},
                        "cancel salon 4 50 24/12/2026 party_moved",
                        {"report", "journal"},
                        "     details salon 24/12/2026: party moved"},
        correction_case{"CancelSalonNotBooked",
                        {"cancel", "salon", "25/12/2026", "--reason", "x"},
                        1,
                        "",
                        "hotel: the salon is not booked on 25/12/2026; nothing was changed\n",
                        {},
                        "",
                        {},
                        ""},
        // ---- refund ----
        correction_case{"Refund",
                        {"refund", "1", "--reason", "50% off_the bill"},
                        0,
                        "Credit note 5 refunds receipt 1: total -120.00. Print it with: hotel receipt 5\n",
                        "",
                        {},
                        "refund 5 1 1 300 Cy Dee Nice 777 D 100 1 -100 0 -15 -5 -120 50%25_off%5Fthe_bill",
                        {"report", "receipts"},
                        "     service tax 5.00  rounding 0.00  refunded by credit note 5"},
        correction_case{"RefundPrintedAsACreditNote",
                        {"refund", "1", "--reason", "x"},
                        0,
                        "Credit note 5 refunds receipt 1: total -120.00. Print it with: hotel receipt 5\n",
                        "",
                        {},
                        "refund 5 1 1 300 Cy Dee Nice 777 D 100 1 -100 0 -15 -5 -120 x",
                        {"receipt", "5"},
                        " 300 Cy           Dee          D       -100.00     1      -100.00"},
        correction_case{"RefundCountsAgainstTheDaysTakings",
                        {"refund", "1", "--reason", "x"},
                        0,
                        "Credit note 5 refunds receipt 1: total -120.00. Print it with: hotel receipt 5\n",
                        "",
                        {},
                        "refund 5 1 1 300 Cy Dee Nice 777 D 100 1 -100 0 -15 -5 -120 x",
                        {"report", "day", "--csv"},
                        "refunds,-120\r"},
        correction_case{"RefundOfAReceiptRefundedAlready",
                        {"refund", "3", "--reason", "x"},
                        1,
                        "",
                        "hotel: receipt 3 is refunded already, by credit note 4\n",
                        {},
                        "",
                        {},
                        ""},
        correction_case{"RefundOfACreditNote",
                        {"refund", "4", "--reason", "x"},
                        1,
                        "",
                        "hotel: receipt 4 is a credit note, which is not refunded\n",
                        {},
                        "",
                        {},
                        ""},
        correction_case{"RefundOfAVoidReceipt",
                        {"refund", "2", "--reason", "x"},
                        1,
                        "",
                        "hotel: receipt 2 is void: it took no money to refund\n",
                        {},
                        "",
                        {},
                        ""},
        correction_case{"RefundOfNoReceipt",
                        {"refund", "5", "--reason", "x"},
                        1,
                        "",
                        "hotel: there is no receipt 5 in journal.txt\n",
                        {},
                        "",
                        {},
                        ""},
        correction_case{
            "RefundWithoutAReason", {"refund", "1"}, 2, "", bad_line("--reason is required"), {}, "", {}, ""},
        correction_case{"RefundWithABlankReason",
                        {"refund", "1", "--reason", "  "},
                        2,
                        "",
                        bad_line("--reason needs the words that say why"),
                        {},
                        "",
                        {},
                        ""},
        correction_case{"RefundWithTheLongestReason",
                        {"refund", "1", "--reason", long_reason},
                        0,
                        "Credit note 5 refunds receipt 1: total -120.00. Print it with: hotel receipt 5\n",
                        "",
                        {},
                        "refund 5 1 1 300 Cy Dee Nice 777 D 100 1 -100 0 -15 -5 -120 " + long_reason,
                        {},
                        ""},
        correction_case{"RefundWithAReasonTooLong",
                        {"refund", "1", "--reason", long_reason + "x"},
                        2,
                        "",
                        bad_line("--reason is longer than 200 bytes"),
                        {},
                        "",
                        {},
                        ""},
        correction_case{"RefundOfReceiptZero",
                        {"refund", "0", "--reason", "x"},
                        2,
                        "",
                        bad_line("refund takes a receipt number, not '0'"),
                        {},
                        "",
                        {},
                        ""},
        // ---- reverse charge ----
        correction_case{
            "ReverseCharge",
            {"reverse", "charge", "1", "--reason", "not our taxi"},
            0,
            "Charge 1 (Taxi 100.00) is reversed: shipping.txt has it again with -100.00 and fee -10.00.\n",
            "",
            {{"shipping.txt", base.at("shipping.txt") + "Taxi -100 -10\n"}},
            "reverse 1 Taxi -100 -10 not_our_taxi",
            {"report", "income", "--csv"},
            "Taxi,0\r"},
        correction_case{"ReverseAChargeReversedAlready",
                        {"reverse", "charge", "2", "--reason", "x"},
                        1,
                        "",
                        "hotel: charge 2 is reversed already\n",
                        {},
                        "",
                        {},
                        ""},
        correction_case{
            "ReverseTheLastCharge",
            {"reverse", "charge", "3", "--reason", "x"},
            0,
            "Charge 3 (Shipper -10.00) is reversed: shipping.txt has it again with 10.00 and fee 11.00.\n",
            "",
            {{"shipping.txt", base.at("shipping.txt") + "Shipper 10 11\n"}},
            "reverse 3 Shipper 10 11 x",
            {},
            ""},
        correction_case{"ReverseAChargePastTheLast",
                        {"reverse", "charge", "4", "--reason", "x"},
                        1,
                        "",
                        "hotel: there is no charge 4: shipping.txt holds 3 charges\n",
                        {},
                        "",
                        {},
                        ""},
        correction_case{"ReverseWithoutTheWordCharge",
                        {"reverse", "1", "--reason", "x"},
                        2,
                        "",
                        bad_line("reverse has no command '1': it takes charge"),
                        {},
                        "",
                        {},
                        ""},
        // ---- correct payroll ----
        correction_case{
            "CorrectPayrollAddsHours",
            {"correct", "payroll", "S", "2", "--reason", "forgot Sunday"},
            0,
            "Job S: 2 hours added; its totals are now 12 hours, deduction 19.20, pay roll 76.80.\n",
            "",
            {{"accounting.txt", "S 12 19.2 76.8\n"}},
            "correct payroll S 2 3.2 12.8 S 12 19.2 76.8 forgot_Sunday",
            {"report", "payroll", "--csv"},
            "S,12,19.2,76.8\r"},
        correction_case{
            "CorrectPayrollTakesEveryHourBack",
            {"correct", "payroll", "S", "-10", "--reason", "typed twice"},
            0,
            "Job S: 10 hours taken back; its totals are now 0 hours, deduction 0.00, pay roll 0.00.\n",
            "",
            {{"accounting.txt", "S 0 0 0\n"}},
            "correct payroll S -10 -16 -64 S 0 0 0 typed_twice",
            {},
            ""},
        correction_case{"CorrectPayrollBelowZero",
                        {"correct", "payroll", "S", "-10.01", "--reason", "x"},
                        1,
                        "",
                        "hotel: job S has 10 hours; taking back 10.01 would leave -0.01 hours, below 0\n",
                        {},
                        "",
                        {},
                        ""},
        correction_case{"CorrectPayrollOfAJobWithNoLine",
                        {"correct", "payroll", "C", "4", "--reason", "x"},
                        0,
                        "Job C: 4 hours added; its totals are now 4 hours, deduction 5.40, pay roll 21.60.\n",
                        "",
                        {{"accounting.txt", "S 10 16 64\nC 4 5.4 21.6\n"}},
                        "correct payroll C 4 5.4 21.6 C 4 5.4 21.6 x",
                        {},
                        ""},
        correction_case{"CorrectPayrollTakesBackFromAJobWithNoLine",
                        {"correct", "payroll", "M", "-1", "--reason", "x"},
                        1,
                        "",
                        "hotel: job M has 0 hours; taking back 1 would leave -1 hour, below 0\n",
                        {},
                        "",
                        {},
                        ""},
        correction_case{"CorrectPayrollOfNoJob",
                        {"correct", "payroll", "X", "2", "--reason", "x"},
                        2,
                        "",
                        bad_line("correct payroll takes a job S, C or M, not 'X'"),
                        {},
                        "",
                        {},
                        ""},
        correction_case{"CorrectPayrollOfNoHours",
                        {"correct", "payroll", "S", "0", "--reason", "x"},
                        2,
                        "",
                        bad_line("correct payroll takes hours other than 0, not '0'"),
                        {},
                        "",
                        {},
                        ""}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(Corrections, TheFirstChangeOfAFolderWithRecordsOpensItsJournal) {
  const support::scoped_temp_dir dir{"hotel-correct-"};
  folder files = base_folder();
  // With the key gone write_folder() makes no journal, which leaves a folder that holds records
  // nobody has journalled.
  files.erase("journal.txt");
  write_folder(dir.path(), files);
  const auto run = run_in(dir.path(), {"cancel", "room", "101", "--reason", "no show"});
  // An ASSERT, because all that follows reads the journal this run has to create.
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string journal = support::without_chain(support::read_file(dir.path() / "journal.txt"));
  // Eight opening lines, one for each record in the four files, file by file and in line order,
  // then the correction itself. Room 101 is opened although this same run cancels it: the records
  // are taken down as they stood before the change, so the cancel line has a booking to refer to.
  // The parentheses around the vector keep the macro from splitting its braces at the commas.
  EXPECT_EQ(support::lines_after(journal, 0), (std::vector<std::string>{
                                                  "opening information.txt 101 Anna Berg Oslo 555 S 150 3",
                                                  "opening information.txt 205 Bo Kay Rome 666 D 200 2",
                                                  "opening information.txt 301 Di Eve Nice 778 D 100 2",
                                                  "opening party.txt 4 50 24/12/2026",
                                                  "opening accounting.txt S 10 16 64",
                                                  "opening shipping.txt Taxi 100 10",
                                                  "opening shipping.txt Shipper 10 11",
                                                  "opening shipping.txt Shipper -10 -11",
                                                  "cancel room 101 Anna Berg Oslo 555 S 150 3 no_show",
                                              }));
  // The opening lines have to count as the source of the records, or the seven left would be
  // reported as unknown to the journal.
  auto check = run_in(dir.path(), {"check"});
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_EQ(check.out, "Every data file is whole and agrees with journal.txt.\n");

  // From its opening lines on, the journal names every record: one put in
  // by hand is a finding, not a record from before it began.
  std::ofstream(dir.path() / "information.txt", std::ios::binary | std::ios::app)
      << "102 Al Bo Oslo 5 S 90 1\n";
  check = run_in(dir.path(), {"check"});
  EXPECT_EQ(check.status, 1) << check.out;
  EXPECT_EQ(check.out, "information.txt line 3: room 102 is in no line of journal.txt\n");

  // Only the first change opens the journal.
  const auto second = run_in(dir.path(), {"correct", "payroll", "S", "1", "--reason", "x"});
  // Goes through although room 102 is still a finding: the stray line is whole, and this
  // correction concerns accounting.txt. One hour at 8 adds 1.6 and 6.4, so 10 16 64 becomes 11
  // 17.6 70.4.
  ASSERT_EQ(second.status, 0) << second.err;
  // Starts where the journal ended after the first change. A single new line shows that no record
  // was opened again, and that room 102 was not quietly taken in as an opening record either.
  EXPECT_EQ(support::lines_after(support::without_chain(support::read_file(dir.path() / "journal.txt")),
                                 journal.size()),
            std::vector<std::string>{"correct payroll S 1 1.6 6.4 S 11 17.6 70.4 x"});
}

// A correction reads its whole file first, so one line that does not read stops it even when the
// record asked for is fine: room 205 is whole, and the damage is two lines further on.
TEST(Corrections, ADamagedLineStopsTheCorrectionOfItsFile) {
  const support::scoped_temp_dir dir{"hotel-correct-"};
  folder files = base_folder();
  files["information.txt"] += "102 Cy\n";
  files["shipping.txt"] = "Taxi x 1\n" + files["shipping.txt"];
  write_folder(dir.path(), files);
  struct {
    std::vector<std::string> args;
    std::string err;
  } const cases[] = {
      {{"cancel", "room", "205", "--reason", "x"},
       "hotel: information.txt line 4 does not read; mend it first (hotel check names it); nothing was "
       "changed\n"},
      {{"reverse", "charge", "1", "--reason", "x"},
       "hotel: shipping.txt line 1 does not read; mend it first (hotel check names it); nothing was "
       "changed\n"},
  };
  // Both cases run in the one folder, which works because a refusal changes nothing for the next
  // to trip over.
  for (const auto& c : cases) {
    const auto run = run_in(dir.path(), c.args);
    EXPECT_EQ(run.status, 1) << c.args[0];
    EXPECT_EQ(run.err, c.err);
  }
  // Compares journal.txt too, and as raw text with no chain taken off: after a refusal not one
  // byte may have been added to it.
  for (const auto& [name, text] : files) EXPECT_EQ(support::read_file(dir.path() / name), text) << name;
}

// The folder stays empty throughout: help and a bad command line are answered without any data
// file being there.
TEST(Corrections, EachSaysItsUsageAndWantsItsWords) {
  const support::scoped_temp_dir dir{"hotel-correct-"};
  const auto help = run_in(dir.path(), {"refund", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out,
            "Usage: hotel refund N --reason TEXT\n\nA credit note that undoes receipt N.\n"
            "Exit status 0 when done, 1 when refused (nothing is changed), 2 for a bad command line.\n");
  // Each leaves out or garbles the word that names the record, while --reason is given, so the
  // message must be about the missing word. An absent word and a wrong one read differently:
  // "needs hours other than 0" here, but "takes hours other than 0, not '0'" in the table above.
  struct {
    std::vector<std::string> args;
    std::string_view said;
  } const cases[] = {
      {{"refund", "--reason", "x"}, "hotel: refund needs a receipt number\n"},
      {{"cancel", "salon", "--reason", "x"}, "hotel: cancel salon takes the evening's date\n"},
      {{"correct", "payroll", "S", "--reason", "x"}, "hotel: correct payroll needs hours other than 0\n"},
      {{"reverse", "charge", "x", "--reason", "x"}, "hotel: reverse charge takes a charge number, not 'x'\n"},
  };
  for (const auto& c : cases) {
    const auto run = run_in(dir.path(), c.args);
    EXPECT_EQ(run.status, 2) << c.said;
    // Written out instead of using bad_line(), because the texts in this list already carry
    // "hotel: " and their newline.
    EXPECT_EQ(run.err, std::string(c.said) + "Try 'hotel --help'.\n");
  }
  // Neither the help nor any of the bad command lines may start a journal; only a change that is
  // carried out does that.
  EXPECT_FALSE(fs::exists(dir.path() / "journal.txt"));
}

// Looks for each synopsis anywhere in the general help, so the order and the text around them may
// change freely, but the wording of a synopsis may not.
TEST(Corrections, AreListedInTheUsage) {
  const support::scoped_temp_dir dir{"hotel-correct-"};
  const auto run = run_in(dir.path(), {"--help"});
  for (const std::string_view said :
       {"cancel room N --reason TEXT", "cancel salon DATE --reason TEXT", "refund N --reason TEXT",
        "reverse charge N --reason TEXT", "correct payroll JOB HOURS --reason TEXT"}) {
    // Prints the help in full on failure, so a reworded synopsis can be told from one that is
    // gone.
    EXPECT_NE(run.out.find(said), std::string::npos) << said << " missing from\n" << run.out;
  }
}

}  // namespace
