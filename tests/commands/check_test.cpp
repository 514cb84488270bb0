// `hotel check` through the built program: a table of damaged folders, one
// finding each; notes that are not findings; a folder after a day of every
// kind of change made through the screens on piped input.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "chained_lines.h"
#include "command_run.h"
#include "files.h"
#include "scoped_temp_dir.h"

namespace {

using support::run_in;
namespace fs = std::filesystem;

using folder = std::map<std::string, std::string>;

constexpr std::string_view at = "2026-12-24T10:00:00+01:00 ann pts/1 ";

// The lines carry no hashes, so these journals have no chain and can be lengthened by plain text.
// The n-th entry is line n in the check's findings.
std::string journal_of(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += std::string(at) + line + '\n';
  return text;
}

/// A folder whose files and journal agree: two bookings, the salon, a
/// checkout of one room, payroll and both branches.
folder clean_folder() {
  return {
      {"information.txt", "101 Anna Berg Oslo 555 S 150 3\n"},
      {"party.txt", "4 50 24/12\n"},
      {"accounting.txt", "S 10 16 64\n"},
      {"shipping.txt", "Taxi 100 10\nShipper 10 11\n"},
      {"journal.txt", journal_of({
                          "booking 101 Anna Berg Oslo 555 S 150 3",
                          "booking 205 Bo Kay Rome 666 D 200 2",
                          "salon 4 50 24/12",
                          "checkout 1 1 205 Bo Kay Rome 666 D 200 2 400 0 60 20 480",
                          "payroll S 10 16 64 S 10 16 64",
                          "charge Taxi 100 10",
                          "charge Shipper 10 11",
                      })},
  };
}

// Replaces the files the map names and leaves others in the folder alone; erasing a name from the
// map does not remove a file written earlier.
void write_folder(const fs::path& dir, const folder& files) {
  for (const auto& [name, text] : files) support::write_file(dir / name, text);
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  while (from < text.size()) {
    const std::size_t end = text.find('\n', from);
    // Without a line feed the count is still huge, and substr cuts it at the text's end, so a last
    // line without its break is kept. The loop has to stop before end + 1 would wrap round to 0.
    lines.push_back(text.substr(from, end - from));
    if (end == std::string::npos) break;
    from = end + 1;
  }
  return lines;
}

/// The lines of the output that are findings: not notes, not the last word.
std::vector<std::string> findings_of(const std::string& out) {
  std::vector<std::string> found;
  for (const auto& line : lines_of(out)) {
    // The rest counts as a finding, even an empty line, so unexpected output makes a comparison
    // fail instead of being passed over.
    if (!line.starts_with("note: ") && !line.starts_with("Every data file")) found.push_back(line);
  }
  return found;
}

// Kept apart from the findings because a note alone leaves the exit status at 0.
std::vector<std::string> notes_of(const std::string& out) {
  std::vector<std::string> notes;
  for (const auto& line : lines_of(out)) {
    if (line.starts_with("note: ")) notes.push_back(line);
  }
  return notes;
}

TEST(Check, ACleanFolderAgreesWithItsJournal) {
  const support::scoped_temp_dir dir{"hotel-check-"};
  write_folder(dir.path(), clean_folder());
  const auto run = run_in(dir.path(), {"check"});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(run.out, "Every data file is whole and agrees with journal.txt.\n");
  EXPECT_EQ(run.err, "");
}

struct damage {
  const char* name;
  const char* file;
  // Replaces the file as a whole, so a case that only adds a line repeats the clean content first.
  std::string text;  ///< the file's new content
  const char* finding;
};

folder damaged(const damage& d) {
  folder files = clean_folder();
  // Works on a fresh copy of the clean folder, so the cases do not build on one another.
  files[d.file] = d.text;
  return files;
}

class CheckDamage : public ::testing::TestWithParam<damage> {};

TEST_P(CheckDamage, IsOneFinding) {
  const damage& d = GetParam();
  const support::scoped_temp_dir dir{"hotel-check-"};
  write_folder(dir.path(), damaged(d));
  const auto run = run_in(dir.path(), {"check"});
  EXPECT_EQ(run.status, 1) << run.out;
  // The whole list is compared: one damage must give exactly one finding, with no second one about
  // the same record from the replay of the journal. Notes are not looked at here.
  EXPECT_EQ(findings_of(run.out), std::vector<std::string>{d.finding}) << run.out;
  EXPECT_EQ(run.err, "");
}

// Must stay equal to information.txt in clean_folder, as charges below must to shipping.txt; a
// difference would add findings of its own to the cases that build on them.
const std::string guests = "101 Anna Berg Oslo 555 S 150 3\n";
const std::string charges = "Taxi 100 10\nShipper 10 11\n";
const std::string journal = clean_folder().at("journal.txt");

INSTANTIATE_TEST_SUITE_P(
    DamagedFolders, CheckDamage,
    ::testing::Values(
        damage{"RoomBookedTwice", "information.txt", guests + guests,
               "information.txt line 2: room 101 is booked twice (first on line 1)"},
        damage{"RoomOutsideItsType", "information.txt", guests + "250 Cy Dee Nice 7 S 100 1\n",
               "information.txt line 2: room 250 is not a room of type S (100-199)"},
        damage{"RoomOfNoType", "information.txt", guests + "999 Cy Dee Nice 7 X 100 1\n",
               "information.txt line 2: room type X is not S, D or T"},
        damage{"LineThatDoesNotRead", "information.txt", guests + "102 Cy\n",
               "information.txt line 2: a field is missing"},
        damage{"JobOfNoKind", "accounting.txt", "S 10 16 64\nQ 1 1 1\n",
               "accounting.txt line 2: job Q is not S, C or M"},
        damage{"JobOnTwoLines", "accounting.txt", "S 10 16 64\nS 1 1 1\n",
               "accounting.txt line 2: job S is on two lines (first on line 1)"},
        damage{"BranchOfNoKind", "shipping.txt", charges + "Bus 1 1\n",
               "shipping.txt line 3: branch Bus is not Taxi or Shipper"},
        damage{"JournalLineThatDoesNotRead", "journal.txt", journal + std::string(at) + "booking 102 Cy\n",
               "journal.txt line 8: the line does not read"},
        damage{"JournalLineOfAnUnknownKind", "journal.txt", journal + std::string(at) + "transfer 3\n",
               "journal.txt line 8: a kind of change this program does not know"},
        damage{"VoidOfAReceiptNeverTaken", "journal.txt", journal + std::string(at) + "void 2\n",
               "journal.txt line 8: void of receipt 2, which no checkout took"},
        damage{"RefundOfAReceiptNeverTaken", "journal.txt",
               journal + std::string(at) + "refund 2 5 0 0 0 0 0 0 wrong\n",
               "journal.txt line 8: refund of receipt 5, which no checkout took"},
        damage{"CancelledRoomStillStored", "journal.txt",
               journal + std::string(at) + "cancel room 101 Anna Berg Oslo 555 S 150 3 no_show\n",
               "information.txt line 1: room 101 is not in the books (journal.txt line 8 last names it)"},
        damage{"ReversalNotStored", "journal.txt", journal + std::string(at) + "reverse 1 Taxi -100 -10 x\n",
               "journal.txt line 8: the Taxi charge of -100 is not in shipping.txt"},
        damage{"BookingNotStored", "information.txt", "",
               "journal.txt line 1: room 101 is not in information.txt"},
        damage{"GuestChangedByHand", "information.txt", "101 Anna Berg Oslo 555 S 140 3\n",
               "information.txt line 1: room 101 is not as journal.txt line 1 has it"},
        damage{"RoomCheckedOutStillStored", "information.txt", guests + "205 Bo Kay Rome 666 D 200 2\n",
               "information.txt line 2: room 205 is not in the books (journal.txt line 4 last names it)"},
        damage{"SalonNotStored", "party.txt", "",
               "journal.txt line 3: the salon booking of 24/12 is not in party.txt"},
        damage{"TotalsChangedByHand", "accounting.txt", "S 11 16 64\n",
               "accounting.txt line 1: job S is not as journal.txt line 5 has it"},
        damage{"ChargeNotStored", "shipping.txt", "Taxi 100 10\n",
               "journal.txt line 7: the Shipper charge of 10 is not in shipping.txt"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(Check, ALateJournalIsNotedOnceAndItsOldRecordsAreNoFindings) {
  const support::scoped_temp_dir dir{"hotel-check-"};
  folder files = clean_folder();
  // Records stored before the journal began: fifty guests, a job, charges
  // (one equal to a journalled one), a salon booking; and room 150, booked
  // before the journal, checked out in it.
  std::string old_guests;
  // Room 150 is left out because it was checked out and so is no longer stored. That makes 49
  // guests out of the fifty numbers from 110 to 159.
  for (int room = 110; room < 160; ++room) {
    if (room != 150) old_guests += std::to_string(room) + " Old Guest Oslo 1 S 90 1\n";
  }
  files["information.txt"] = old_guests + files["information.txt"];
  files["accounting.txt"] = "M 2 4 16\n" + files["accounting.txt"];
  // The first line equals a journalled charge. Equal charges are matched one for one, so the
  // journal's single entry accounts for one of the two and the other counts as an old record.
  files["shipping.txt"] = "Taxi 100 10\nTaxi 7 0.7\n" + files["shipping.txt"];
  files["party.txt"] = "3 100 12/05\n" + files["party.txt"];
  // A checkout of a room that no journal line booked. It takes receipt 2 after receipt 1, and its
  // amounts follow the rules, 90 + 13.5 + 4.5 = 108, so the missing booking is the one thing out
  // of the ordinary, and it must not be a finding.
  files["journal.txt"] += std::string(at) + "checkout 2 1 150 Old Guest Oslo 1 S 90 1 90 0 13.5 4.5 108\n";
  write_folder(dir.path(), files);
  const auto run = run_in(dir.path(), {"check"});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(findings_of(run.out), std::vector<std::string>{}) << run.out;
  // The 53 records are 49 guests, the job M, two taxi charges and one salon booking. They share
  // one note, however many they are.
  EXPECT_EQ(notes_of(run.out),
            std::vector<std::string>{"note: journal.txt began after records were stored; it is "
                                     "compared where it names a record (53 records it never "
                                     "mentions taken as they stand)"});
}

TEST(Check, ALateJournalStillFindsWhatItNames) {
  const support::scoped_temp_dir dir{"hotel-check-"};
  folder files = clean_folder();
  files["information.txt"] = "110 Old Guest Oslo 1 S 90 1\n";  // room 101, booked in the journal, is gone
  write_folder(dir.path(), files);
  const auto run = run_in(dir.path(), {"check"});
  EXPECT_EQ(run.status, 1) << run.out;
  // The old guest in room 110 is excused by the note, but room 101 is not: the journal names its
  // booking, so its absence is a finding even in a journal that began late.
  EXPECT_EQ(findings_of(run.out),
            std::vector<std::string>{"journal.txt line 1: room 101 is not in information.txt"});
  EXPECT_EQ(notes_of(run.out).size(), 1U) << run.out;
}

TEST(Check, ALastLineCutShortIsANoteAndAWholeOneWithoutItsBreakIsAnEntry) {
  const support::scoped_temp_dir dir{"hotel-check-"};
  folder cut = clean_folder();
  // No line feed and not a readable charge, so it is taken as a write that was broken off: left
  // out of the replay and told in a note, with the status still 0.
  cut["journal.txt"] += std::string(at) + "charge Tax";
  write_folder(dir.path(), cut);
  auto run = run_in(dir.path(), {"check"});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out,
            "note: journal.txt line 8: the last line was cut short and is left out\n"
            "Every data file is whole and agrees with journal.txt.\n");

  folder whole = clean_folder();
  // No line feed here either, but the line reads as a whole charge, so it counts. What decides is
  // whether the line reads, not whether its break is there.
  whole["journal.txt"] += std::string(at) + "charge Taxi 50 5";
  whole["shipping.txt"] += "Taxi 50 5\n";
  write_folder(dir.path(), whole);
  run = run_in(dir.path(), {"check"});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out, "Every data file is whole and agrees with journal.txt.\n");

  // The whole last line is replayed: without its charge stored, it disagrees.
  whole["shipping.txt"] = charges;
  write_folder(dir.path(), whole);
  run = run_in(dir.path(), {"check"});
  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_EQ(findings_of(run.out),
            std::vector<std::string>{"journal.txt line 8: the Taxi charge of 50 is not in shipping.txt"});
}

TEST(Check, ADamagedFileIsNotComparedAndANoteSaysSo) {
  const support::scoped_temp_dir dir{"hotel-check-"};
  folder files = clean_folder();
  // The eighth field, the days, is a word. The file no longer reads as a whole, so the check does
  // not go on to report room 101 as missing or changed.
  files["information.txt"] = "101 Anna Berg Oslo 555 S 150 three\n";
  write_folder(dir.path(), files);
  const auto run = run_in(dir.path(), {"check"});
  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_EQ(findings_of(run.out), std::vector<std::string>{"information.txt line 1: field 8 does not read"});
  EXPECT_EQ(notes_of(run.out),
            std::vector<std::string>{"note: information.txt is compared with journal.txt once "
                                     "its damaged lines are mended"});
}

TEST(Check, AFolderWithNoJournalIsCheckedLineByLineAndByTheRules) {
  const support::scoped_temp_dir dir{"hotel-check-"};
  folder files = clean_folder();
  files.erase("journal.txt");
  write_folder(dir.path(), files);
  auto run = run_in(dir.path(), {"check"});
  EXPECT_EQ(run.status, 0) << run.out;
  // The shorter last word: without a journal the check may say that the files are whole, but not
  // that they agree with anything.
  EXPECT_EQ(run.out, "Every data file is whole.\n");

  // Added to the map and written over the same folder; the rule against a room booked twice needs
  // no journal to be applied.
  files["information.txt"] += "101 Anna Berg Oslo 555 S 150 3\n";
  write_folder(dir.path(), files);
  run = run_in(dir.path(), {"check"});
  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_EQ(run.out, "information.txt line 2: room 101 is booked twice (first on line 1)\n");
}

TEST(Check, AnUnreadableJournalIsSaidAndIsNotAgreement) {
  const support::scoped_temp_dir dir{"hotel-check-"};
  folder files = clean_folder();
  // The name is dropped from the map first, so that write_folder makes no file where the folder of
  // that name has to go.
  files.erase("journal.txt");
  write_folder(dir.path(), files);
  fs::create_directory(dir.path() / "journal.txt");
  const auto run = run_in(dir.path(), {"check"});
  EXPECT_EQ(run.status, 1) << run.out;
  // The reason goes to the error stream, and the status is 1 as for a finding. The output must not
  // speak of agreement, since nothing was compared.
  EXPECT_EQ(run.err, "hotel: journal.txt cannot be read\n");
  EXPECT_EQ(run.out.find("agrees"), std::string::npos) << run.out;
}

TEST(Check, HelpListsWhatItChecks) {
  const support::scoped_temp_dir dir{"hotel-check-"};
  const auto run = run_in(dir.path(), {"check", "--help"});
  EXPECT_EQ(run.status, 0) << run.err;
  // Looks for key words only, so the help text can be reworded without breaking the test.
  for (const std::string_view said : {"Usage: hotel check", "booked twice", "S, D or T", "S, C or M",
                                      "Taxi or Shipper", "journal.txt", "replayed", "Exit status"}) {
    EXPECT_NE(run.out.find(said), std::string::npos) << said << " missing from\n" << run.out;
  }
}

// A room booked twice by hand, then billed through the screen: the bill
// charges and removes the room's first record alone, the second stays booked,
// and the replay of the journal (begun with the two records' opening lines)
// holds the same.
TEST(Check, ARoomBookedTwiceByHandKeepsItsSecondRecordAfterItsCheckout) {
  const support::scoped_temp_dir dir{"hotel-check-"};
  // The two records share the room but differ in guest and days, so the journal and the file left
  // behind show which of them was billed.
  const std::string first = "101 Anna Berg Oslo 555 S 150 3\n";
  const std::string second = "101 Bo Kay Rome 666 S 150 2\n";
  support::write_file(dir.path() / "information.txt", first + second);
  auto run = run_in(dir.path(), {"check"});
  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_EQ(findings_of(run.out),
            std::vector<std::string>{"information.txt line 2: room 101 is booked twice (first on line 1)"});

  const fs::path input = dir.path() / "input";
  // Bills one room, 101. This is the folder's first change, so it also begins the journal.
  support::write_file(input, "b\n1\n101\n\nq\n");
  (void)run_in(dir.path(), {}, HOTEL_BINARY, input.string());
  const std::string journal_text = support::read_file(dir.path() / "journal.txt");
  // The amount is 3 x 150 = 450, from the first record alone; the second record's 2 days are not
  // billed.
  ASSERT_NE(journal_text.find(" checkout 1 1 101 Anna Berg Oslo 555 S 150 3 450 "), std::string::npos)
      << journal_text;
  EXPECT_EQ(support::read_file(dir.path() / "information.txt"), second);

  run = run_in(dir.path(), {"check"});
  // One record of room 101 remains, so the rule is no longer broken, and the replay has to end
  // with the same second record for the check to be clean.
  EXPECT_EQ(run.status, 0) << run.out << journal_text;
  EXPECT_EQ(run.out, "Every data file is whole and agrees with journal.txt.\n");
}

// A day of every kind of change, each made through the screens on piped
// input, as a clerk would: bookings, the salon, a bill, payroll and both
// branches; then a checkout whose rewrite failed, voided, as the program
// journals it.
TEST(Check, AgreesAfterADayOfEveryKindOfChange) {
  const support::scoped_temp_dir dir{"hotel-check-"};
  const std::vector<std::string> day{
      "r\nS\n2\nAnna\nBerg\nOslo\n555\n150\n3\n101\n102\nn\nq\n",
      "r\nC\n4\n50\n24/12\n\nq\n",
      "b\n1\n101\n\nq\n",
      "a\nS\n10\n\n\nq\n",
      "s\nT\n100\n\nq\n",
      "s\nS\n10\n\nq\n",
  };
  // Each entry is a run of its own, so what one leaves in the files and the journal is what the
  // next one starts from.
  for (std::size_t i = 0; i < day.size(); ++i) {
    const fs::path input = dir.path() / ("input-" + std::to_string(i));
    support::write_file(input, day[i]);
    (void)run_in(dir.path(), {}, HOTEL_BINARY, input.string());
  }
  const std::string journal_text = support::read_file(dir.path() / "journal.txt");
  for (const std::string_view kind :
       {" booking ", " salon ", " checkout ", " payroll ", " charge Taxi", " charge Shipper"}) {
    // Makes sure that each kind of change reached the journal; without this, a run that did
    // nothing could pass as a folder in agreement.
    ASSERT_NE(journal_text.find(kind), std::string::npos) << kind << " missing from\n" << journal_text;
  }
  auto run = run_in(dir.path(), {"check"});
  EXPECT_EQ(run.status, 0) << run.out << journal_text;
  EXPECT_EQ(run.out, "Every data file is whole and agrees with journal.txt.\n");

  // The journal is chained by now, so the two lines are added through chained_on, which gives them
  // their hashes; bare lines would be findings. The void takes back receipt 2, so room 102 is
  // expected in the books again, where information.txt still has it.
  support::write_file(
      dir.path() / "journal.txt",
      support::chained_on(journal_text, {std::string(at) + "checkout 2 1 102 Anna Berg Oslo 555 S 150 3 "
                                                           "450 0 67.5 22.5 540",
                                         std::string(at) + "void 2"}));
  run = run_in(dir.path(), {"check"});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out, "Every data file is whole and agrees with journal.txt.\n");

  // And the day's corrections, each through its command.
  const std::vector<std::vector<std::string>> corrections{
      {"cancel", "room", "102", "--reason", "booked twice"},
      {"cancel", "salon", "24/12", "--reason", "party moved"},
      {"refund", "1", "--reason", "room not cleaned"},
      {"reverse", "charge", "1", "--reason", "not our taxi"},
      {"correct", "payroll", "S", "-2.5", "--reason", "typed 10 for 7.5"},
  };
  // The commands run one after another on the same folder, each adding to what the earlier ones
  // left. They rely on the day above: room 102 and the salon of 24/12 are still stored, receipt 1
  // was taken, and charge 1 is the taxi.
  for (const auto& args : corrections) {
    const auto made = run_in(dir.path(), args);
    EXPECT_EQ(made.status, 0) << args[0] << ' ' << made.err;
  }
  run = run_in(dir.path(), {"check"});
  EXPECT_EQ(run.status, 0) << run.out << support::read_file(dir.path() / "journal.txt");
  EXPECT_EQ(run.out, "Every data file is whole and agrees with journal.txt.\n");
}

}  // namespace
