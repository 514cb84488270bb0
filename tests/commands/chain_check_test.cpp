// The journal's chain through the built program: a folder made by a day of
// the clerk's changes checks clean; each hand edit of a data file or of the
// journal is named by `hotel check`; a journal begun before the chain is
// chained at its next change and checks clean; `hotel reseal` acknowledges a
// deliberate edit; the receipt series and a checkout's amounts are checked.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "chained_lines.h"
#include "command_run.h"
#include "files.h"
#include "journal_text.h"
#include "scoped_temp_dir.h"

namespace {

namespace fs = std::filesystem;

using support::read_file;
using support::write_file;

// The prefix of each journal line written by hand here: time, user and terminal, ending in a space
// so that the kind of change can follow at once.
constexpr std::string_view at = "2026-12-24T10:00:00+01:00 ann pts/1 ";
// Holds its line feed, so a test can compare it with the whole output; a note or a finding beside
// it makes that comparison fail.
constexpr std::string_view agrees = "Every data file is whole and agrees with journal.txt.\n";

/// The lines of `hotel check`'s output that are findings: not notes, not the last word.
std::vector<std::string> findings_of(const std::string& out) {
  std::vector<std::string> found;
  for (std::size_t from = 0; from < out.size();) {
    // With no line feed left, find gives npos, and min turns that into the text's end. Otherwise
    // end + 1 would wrap round to 0 and the loop would start again from the first line.
    const std::size_t end = std::min(out.find('\n', from), out.size());
    const std::string line = out.substr(from, end - from);
    // An empty line is no finding. The last word is matched by its opening words, so both the form
    // that agrees with the journal and the shorter one without a journal are left out.
    if (!line.empty() && !line.starts_with("note: ") && !line.starts_with("Every data file")) {
      found.push_back(line);
    }
    from = end + 1;
  }
  return found;
}

/// The lines of `text`, each without its line feed.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  // An empty line inside the text is kept as an empty string, so an index into the result plus one
  // is the line number the check prints. A final line feed adds no extra line, and an empty text
  // gives none.
  for (std::size_t from = 0; from < text.size();) {
    const std::size_t end = std::min(text.find('\n', from), text.size());
    lines.push_back(text.substr(from, end - from));
    from = end + 1;
  }
  return lines;
}

// The inverse of lines_of for a text that ends in a line feed: splitting such a journal and
// joining it again gives the same bytes, so a test's edit is the one difference.
std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + '\n';
  return text;
}

/// Runs the menu once on `input`, as a clerk at the keyboard.
void at_the_menu(const fs::path& folder, const std::string& input) {
  // The keystrokes lie in the folder itself only for the length of the run. They are removed
  // afterwards because SetUp copies every regular file it finds there into the tests' own folders.
  const fs::path typed = folder / "typed";
  write_file(typed, input);
  // The exit status is dropped on purpose; the callers judge the run by the files it leaves.
  static_cast<void>(support::run_in(folder, {}, HOTEL_BINARY, typed.string()));
  fs::remove(typed);
}

/// A folder the program made from nothing, a day of changes: journal.txt
/// line 1 the chain line, 2 to 4 the bookings of rooms 101, 102 and 103, 5
/// the checkout of 101 (receipt 1), 6 a taxi charge, 7 the checkout of 102
/// (receipt 2). information.txt holds room 103, shipping.txt the charge.
class ChainedFolder : public ::testing::Test {
 public:
  // Points into the test's own copy, never into the shared folder. It is public because the edits
  // of hand_edit are plain lambdas outside the class and reach the data files through it.
  [[nodiscard]] fs::path path(std::string_view name) const { return dir_.path() / name; }

 protected:
  // GoogleTest calls this once for a suite, so the program's four runs are not repeated for each
  // test. HandEdits inherits it and so builds a folder of its own.
  static void SetUpTestSuite() {
    made_ = std::make_unique<support::scoped_temp_dir>("hotel-chained-");
    // One guest books three rooms of type S at 150 for 3 days. The order of the four runs fixes
    // the journal's line numbers, which the edits and findings below count on: a run added or
    // moved here shifts them.
    at_the_menu(made_->path(), "r\nS\n3\nAnna\nBerg\nOslo\n555\n150\n3\n101\n102\n103\nn\nq\n");
    at_the_menu(made_->path(), "b\n1\n101\n\nq\n");
    at_the_menu(made_->path(), "s\nT\n100\n\nq\n");
    at_the_menu(made_->path(), "b\n1\n102\n\nq\n");
  }
  static void TearDownTestSuite() { made_.reset(); }

  // Each test works on a fresh copy, since GoogleTest builds a new fixture, and with it a new
  // dir_, for every test. An edit made in one test therefore cannot reach another or the shared
  // folder.
  void SetUp() override {
    for (const auto& entry : fs::directory_iterator(made_->path())) {
      if (entry.is_regular_file()) fs::copy_file(entry.path(), dir_.path() / entry.path().filename());
    }
  }

  // Reads the file anew at every call, so a test can compare the journal before and after a
  // command.
  [[nodiscard]] std::vector<std::string> journal() const { return lines_of(read_file(path("journal.txt"))); }
  // Writes the lines as they are and computes no hash. An edited line thus keeps its old hash,
  // which is what makes the chain break.
  void set_journal(const std::vector<std::string>& lines) const {
    write_file(path("journal.txt"), joined(lines));
  }
  [[nodiscard]] support::run_result run(const std::vector<std::string>& args) const {
    return support::run_in(dir_.path(), args);
  }

  // A pointer rather than a plain object, so that the folder is made when the suite starts and
  // released when it ends, not at program start and exit.
  static std::unique_ptr<support::scoped_temp_dir> made_;
  support::scoped_temp_dir dir_{"hotel-chain-"};
};

std::unique_ptr<support::scoped_temp_dir> ChainedFolder::made_;

TEST_F(ChainedFolder, ADayOfChangesIsChainedFromAnEmptyJournalAndChecksClean) {
  const std::vector<std::string> lines = journal();
  // An assertion that stops the test, because fixed places in the vector are read below.
  ASSERT_EQ(lines.size(), 7U) << read_file(path("journal.txt"));
  // Its first line says the journal began empty; each line links to the
  // one before it by the rule the manual gives.
  EXPECT_TRUE(lines[0].find(" chain e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855 #") !=
              std::string::npos)
      << lines[0];
  // The first line has no line before it, so its link starts from the hash that the chain line
  // itself holds.
  std::string previous = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
  for (const std::string& line : lines) {
    // The rule, step by step: the previous hash in hex, followed directly by this line's text
    // without its hash, is hashed; the result must stand at the line's end after " #", and it is
    // what the next line links to. The value carried on is the one computed here, not the one
    // read.
    const std::string text(support::without_hash(line));
    // A line without a hash comes back from without_hash unchanged, so equality here means that
    // the hash is missing.
    ASSERT_NE(text, line) << "no hash: " << line;
    previous = support::sha256_hex(previous + text);
    EXPECT_TRUE(line.ends_with(" #" + previous)) << line;
  }
  // After the kind come the receipt's number, the count of rooms and the first room: receipt 1
  // bills one room, 101.
  EXPECT_NE(lines[4].find(" checkout 1 1 101 "), std::string::npos);
  EXPECT_NE(lines[6].find(" checkout 2 1 102 "), std::string::npos);
  const auto checked = run({"check"});
  EXPECT_EQ(checked.status, 0) << checked.out;
  EXPECT_EQ(checked.out, agrees);
}

/// A hand edit, and the findings the check names it by: the first in full
/// or up to its hashes, which hold the run's times.
struct hand_edit {
  const char* name;
  // Changes data files through the fixture and the journal through the vector. The test writes the
  // vector back after the edit, so a journal written directly to the folder here would be
  // overwritten.
  std::function<void(const ChainedFolder&, std::vector<std::string>& journal)> edit;
  std::vector<std::string> findings;  ///< each the start of a finding, in order
};

// ChainedFolder already is a ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class HandEdits : public ChainedFolder, public ::testing::WithParamInterface<hand_edit> {};

TEST_P(HandEdits, AreEachNamed) {
  const hand_edit& c = GetParam();
  // The journal is read before the edit and written after it; an edit that leaves the vector alone
  // gives the same journal back.
  std::vector<std::string> lines = journal();
  c.edit(*this, lines);
  set_journal(lines);
  const auto checked = run({"check"});
  EXPECT_EQ(checked.status, 1) << checked.out;
  const std::vector<std::string> found = findings_of(checked.out);
  // The count must match exactly, so one edit may not set off further findings down the chain. It
  // also has to hold before the loop reads both lists by the same index.
  ASSERT_EQ(found.size(), c.findings.size()) << checked.out;
  for (std::size_t i = 0; i < found.size(); ++i) {
    EXPECT_TRUE(found[i].starts_with(c.findings[i])) << found[i] << "\ninstead of\n" << c.findings[i];
  }
  // This journal's chain began when nothing was stored, so the check may not excuse a record as
  // older than the journal. That is why a data line no journal line names is a finding here and
  // not part of a note.
  EXPECT_EQ(checked.out.find("began after records were stored"), std::string::npos) << checked.out;
}

const std::string breaks =
    ": the chain breaks here: this line, or the line before it, was changed, removed or moved";

INSTANTIATE_TEST_SUITE_P(
    Files, HandEdits,
    ::testing::
        Values(
            hand_edit{"DataLineAdded",
                      [](const ChainedFolder& f, std::vector<std::string>& /*journal*/) {
                        // Room 150 is a valid room of type S, so the line breaks no rule of its
                        // own; its absence from the journal is all there is to find.
                        write_file(f.path("information.txt"),
                                   read_file(f.path("information.txt")) + "150 Eva Holm Oslo 777 S 100 1\n");
                      },
                      {"information.txt line 2: room 150 is in no line of journal.txt"}},
            hand_edit{"DataLineChanged",
                      [](const ChainedFolder& f, std::vector<std::string>& /*journal*/) {
                        write_file(f.path("information.txt"), "103 Anna Borg Oslo 555 S 150 3\n");
                      },
                      {"information.txt line 1: room 103 is not as journal.txt line 4 has it"}},
            hand_edit{"DataLineRemoved",
                      [](const ChainedFolder& f, std::vector<std::string>& /*journal*/) {
                        // With no data line left to point at, the finding names the journal line
                        // that booked the room.
                        write_file(f.path("information.txt"), "");
                      },
                      {"journal.txt line 4: room 103 is not in information.txt"}},
            hand_edit{
                "JournalLineChanged",
                [](const ChainedFolder& /*f*/, std::vector<std::string>& journal) {
                  const std::size_t total = journal[4].find(" 540 #");
                  journal[4].replace(total, 4, " 54");
                },
                {"journal.txt line 5" + breaks + " (expected hash ",
                 "journal.txt line 5: receipt 1's amounts are not those the rules give its rooms (expected "
                 "total 540, found 54)"}},
            hand_edit{
                "JournalLineRemoved",
                [](const ChainedFolder& /*f*/, std::vector<std::string>& journal) {
                  journal.erase(journal.begin() + 5);
                },
                {"journal.txt line 6" + breaks, "shipping.txt line 1: the Taxi charge of 100 is in no line"}},
            hand_edit{"JournalLineInsertedWithoutAHash",
                      [](const ChainedFolder& f, std::vector<std::string>& journal) {
                        journal.insert(journal.begin() + 6, std::string(at) + "charge Taxi 100 10");
                        write_file(f.path("shipping.txt"), "Taxi 100 10\nTaxi 100 10\n");
                      },
                      {"journal.txt line 7: a line without its hash where the chain expected "}},
            hand_edit{"JournalLineCopiedWithItsHash",
                      [](const ChainedFolder& f, std::vector<std::string>& journal) {
                        journal.insert(journal.begin() + 6, journal[5]);
                        write_file(f.path("shipping.txt"), "Taxi 100 10\nTaxi 100 10\n");
                      },
                      {"journal.txt line 7" + breaks}},
            hand_edit{"JournalLinesSwapped",
                      [](const ChainedFolder& /*f*/, std::vector<std::string>& journal) {
                        std::swap(journal[1], journal[2]);
                      },
                      {"journal.txt line 2" + breaks, "journal.txt line 3" + breaks,
                       "journal.txt line 4" + breaks}},
            hand_edit{
                "ChainLineRemoved",
                [](const ChainedFolder& /*f*/,
                   std::vector<std::string>& journal) { journal.erase(journal.begin()); },
                {"journal.txt line 1: a chained line where no chain has begun: the line that began the chain "
                 "was removed"}},
            hand_edit{"LineAddedBeforeTheChain",
                      [](const ChainedFolder& f, std::vector<std::string>& journal) {
                        journal.insert(journal.begin(), std::string(at) + "charge Taxi 100 10");
                        write_file(f.path("shipping.txt"), "Taxi 100 10\nTaxi 100 10\n");
                      },
                      {"journal.txt line 2: the lines before it are not those the chain began after "
                       "(expected their "
                       "hash e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855, found "}}),
    [](const ::testing::TestParamInfo<hand_edit>& param) { return std::string(param.param.name); });

TEST_F(ChainedFolder, ResealAcknowledgesADeliberateEditAndTheCheckIsCleanAgain) {
  std::vector<std::string> lines = journal();
  // The owner mends the terminal's name in the charge line: the books are the same.
  const std::size_t after_user = lines[5].find(' ', lines[5].find(' ') + 1);
  // Replaces the third field, whatever terminal the run recorded, from the space after the user up
  // to the next space. The charge is untouched, so the chain's break is the one finding expected.
  lines[5].replace(after_user, lines[5].find(' ', after_user + 1) - after_user, " tty7");
  set_journal(lines);
  const auto before = run({"check"});
  ASSERT_EQ(before.status, 1) << before.out;
  ASSERT_EQ(findings_of(before.out).size(), 1U) << before.out;

  const auto sealed = run({"reseal", "--reason", "terminal's name mended"});
  EXPECT_EQ(sealed.status, 0) << sealed.err;
  EXPECT_TRUE(sealed.out.starts_with("journal.txt line 6: the break of its chain is resealed (expected "))
      << sealed.out;
  // Seven lines and the reseal line: the command adds to the journal and rewrites none of it.
  const std::vector<std::string> now = journal();
  ASSERT_EQ(now.size(), 8U);
  // The edited line stays as edited; the reseal line records the break.
  EXPECT_EQ(now[5], lines[5]);
  EXPECT_NE(now[7].find(" reseal 6 "), std::string::npos) << now[7];
  // The spaces of the reason are stored as underscores, which keeps it a single field of the line.
  EXPECT_NE(now[7].find(" terminal's_name_mended #"), std::string::npos) << now[7];

  const auto after = run({"check"});
  EXPECT_EQ(after.status, 0) << after.out;
  // The break is still told, but as a note, so the status is 0. This is the singular wording; the
  // test of three breaks below covers the plural.
  EXPECT_EQ(after.out, "note: journal.txt: 1 break of its chain is acknowledged by a reseal line\n" +
                           std::string(agrees));
  const auto report = run({"report", "journal", "--csv"});
  EXPECT_NE(report.out.find("break at line 6 acknowledged: found "), std::string::npos) << report.out;

  // With no unacknowledged break the command succeeds and writes nothing, so a second run cannot
  // lengthen the journal.
  const auto again = run({"reseal", "--reason", "again"});
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.out, "journal.txt's chain has no break: nothing to reseal.\n");
  EXPECT_EQ(journal().size(), 8U);

  // A later edit, of the line resealed or of another, is a break of its own.
  lines = journal();
  // An acknowledgement covers the line as it stood when it was resealed, not the line number: the
  // same line changed once more is a new finding. Both words take six characters with their
  // spaces.
  lines[5].replace(lines[5].find(" tty7 "), 6, " tty8 ");
  set_journal(lines);
  const auto edited_again = run({"check"});
  EXPECT_EQ(edited_again.status, 1);
  EXPECT_EQ(findings_of(edited_again.out).size(), 1U) << edited_again.out;
  EXPECT_TRUE(findings_of(edited_again.out).front().starts_with("journal.txt line 6" + breaks))
      << edited_again.out;
}

TEST_F(ChainedFolder, ResealTakesEveryBreakAtOnce) {
  std::vector<std::string> lines = journal();
  std::swap(lines[1], lines[2]);
  set_journal(lines);
  const auto sealed = run({"reseal", "--reason", "x"});
  EXPECT_EQ(sealed.status, 0) << sealed.err;
  EXPECT_EQ(lines_of(sealed.out).size(), 3U) << sealed.out;
  const auto after = run({"check"});
  EXPECT_EQ(after.status, 0) << after.out;
  EXPECT_NE(after.out.find("3 breaks of its chain are acknowledged by reseal lines"), std::string::npos);
}

TEST_F(ChainedFolder, ResealNeedsAReason) {
  const auto bare = run({"reseal"});
  EXPECT_EQ(bare.status, 2);
  // The first mention of the option must be the message itself. Two searches that both find
  // nothing would be equal too, so the next expectation is needed to show that the message is
  // there.
  EXPECT_EQ(bare.err.find("--reason is required"), bare.err.find("--reason"));
  EXPECT_NE(bare.err.find("--reason is required"), std::string::npos) << bare.err;
  EXPECT_EQ(journal().size(), 7U);
}

// A journal begun by an older version, without a chain: its next change
// writes the chain line, holding the hash of every byte before it, and the
// journal is chained from there; the lines before it are then covered too.
TEST(OldJournal, IsChainedAtItsNextChangeAndChecksClean) {
  const support::scoped_temp_dir dir{"hotel-old-journal-"};
  const std::string old =
      std::string(at) + "opening shipping.txt Taxi 200 20\n" + std::string(at) + "charge Taxi 50 5\n";
  write_file(dir.path() / "journal.txt", old);
  write_file(dir.path() / "shipping.txt", "Taxi 200 20\nTaxi 50 5\n");
  // A journal without any chain is accepted as it is; the test needs that as its starting point.
  ASSERT_EQ(support::run_in(dir.path(), {"check"}).status, 0);
  at_the_menu(dir.path(), "s\nT\n100\n\nq\n");

  const std::string now = read_file(dir.path() / "journal.txt");
  // The old lines must stay byte for byte, because the chain line's hash is taken over them, line
  // feeds included.
  ASSERT_TRUE(now.starts_with(old)) << now;
  const std::vector<std::string> added = lines_of(now.substr(old.size()));
  ASSERT_EQ(added.size(), 2U) << now;
  const std::string earlier = support::sha256_hex(old);
  EXPECT_NE(added[0].find(" chain " + earlier + " #"), std::string::npos) << added[0];
  // The chain line is hashed by the same rule as the others, with the hash of the earlier bytes in
  // the place of a previous line's hash.
  EXPECT_TRUE(
      added[0].ends_with(support::sha256_hex(earlier + std::string(support::without_hash(added[0])))));
  EXPECT_NE(added[1].find(" charge Taxi 100 10 #"), std::string::npos) << added[1];
  const auto checked = support::run_in(dir.path(), {"check"});
  EXPECT_EQ(checked.status, 0) << checked.out;
  EXPECT_EQ(checked.out, agrees);

  // A line from before the chain changed by hand no longer hashes as the chain line holds.
  std::string edited = now;
  // Both texts are 16 characters long, so old.size() still marks where the chain line begins when
  // the hash of the edited part is taken below.
  edited.replace(edited.find("charge Taxi 50 5"), 16, "charge Taxi 50 6");
  write_file(dir.path() / "journal.txt", edited);
  write_file(dir.path() / "shipping.txt", "Taxi 200 20\nTaxi 50 6\nTaxi 100 10\n");
  const auto after = support::run_in(dir.path(), {"check"});
  EXPECT_EQ(after.status, 1);
  EXPECT_EQ(findings_of(after.out),
            std::vector<std::string>{
                "journal.txt line 3: the lines before it are not those the chain began after "
                "(expected their hash " +
                earlier + ", found " + support::sha256_hex(edited.substr(0, old.size())) + ")"})
      << after.out;
}

// ---- the number series and the amounts, over journals without a chain ----------

/// A journal of one booking of room 100 + i and its checkout for each
/// receipt number, in turn; information.txt then holds nothing.
std::string checkouts_numbered(const std::vector<int>& numbers) {
  std::string journal;
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    // Each receipt gets a room of its own, from 101 on, so a repeated number does not also make a
    // room booked twice.
    const std::string room = std::to_string(101 + i);
    journal += std::string(at) + "booking " + room + " Anna Berg Oslo 555 S 150 3\n";
    journal += std::string(at) + "checkout " + std::to_string(numbers[i]) + " 1 " + room +
               " Anna Berg Oslo 555 S 150 3 450 0 67.5 22.5 540\n";
  }
  return journal;
}

struct series_case {
  const char* name;
  std::vector<int> numbers;
  std::vector<std::string> findings;
};

class ReceiptSeries : public ::testing::TestWithParam<series_case> {};

TEST_P(ReceiptSeries, RunsWithoutAGapOrARepeat) {
  const series_case& c = GetParam();
  const support::scoped_temp_dir dir{"hotel-series-"};
  write_file(dir.path() / "journal.txt", checkouts_numbered(c.numbers));
  // Every booking has its checkout, so an empty file is what the books expect.
  write_file(dir.path() / "information.txt", "");
  const auto checked = support::run_in(dir.path(), {"check"});
  EXPECT_EQ(findings_of(checked.out), c.findings) << checked.out;
  EXPECT_EQ(checked.status, c.findings.empty() ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Numbers, ReceiptSeries,
    ::testing::Values(
        series_case{"InTurn", {1, 2, 3}, {}},
        series_case{
            "OneMissing", {1, 3}, {"journal.txt line 4: receipt 3 follows receipt 1: receipt 2 is missing"}},
        series_case{"TwoMissing",
                    {1, 4},
                    {"journal.txt line 4: receipt 4 follows receipt 1: receipts 2 to 3 are missing"}},
        series_case{"FirstMissing",
                    {2},
                    {"journal.txt line 2: receipt 2 is the first receipt: receipt 1 is missing"}},
        series_case{"GivenTwice",
                    {1, 2, 2, 3},
                    {"journal.txt line 6: receipt 2 is given again (the receipts had reached 2)"}},
        series_case{"GivenBackwards",
                    {2, 1},
                    {"journal.txt line 2: receipt 2 is the first receipt: receipt 1 is missing",
                     "journal.txt line 4: receipt 1 is given again (the receipts had reached 2)"}}),
    [](const ::testing::TestParamInfo<series_case>& param) { return std::string(param.param.name); });

TEST(ReceiptSeries, ACreditNoteTakesTheNextNumberOfTheSameSeries) {
  const support::scoped_temp_dir dir{"hotel-series-"};
  const std::string refund =
      "refund 2 1 1 101 Anna Berg Oslo 555 S 150 3 -450 0 -67.5 -22.5 -540 not_cleaned\n";
  write_file(dir.path() / "information.txt", "");
  write_file(dir.path() / "journal.txt", checkouts_numbered({1}) + std::string(at) + refund);
  EXPECT_EQ(support::run_in(dir.path(), {"check"}).status, 0);
  // Only the number changes from 2 to 3; the rest of the line is reused, so the gap in the series
  // is the single difference.
  write_file(dir.path() / "journal.txt", checkouts_numbered({1}) + std::string(at) + "refund 3" +
                                             refund.substr(std::string("refund 2").size()));
  EXPECT_EQ(
      findings_of(support::run_in(dir.path(), {"check"}).out),
      std::vector<std::string>{"journal.txt line 3: receipt 3 follows receipt 1: receipt 2 is missing"});
}

struct amounts_case {
  const char* name;
  std::string amounts;  ///< sub total, discount, tax, service tax, total
  bool follows;
};

class CheckoutAmounts : public ::testing::TestWithParam<amounts_case> {};

TEST_P(CheckoutAmounts, AreThoseTheRulesGiveItsRooms) {
  const amounts_case& c = GetParam();
  const support::scoped_temp_dir dir{"hotel-amounts-"};
  // Two rooms, 3 x 150 and 2 x 1300: a sub total of 3050, in the tier of a
  // 10 % discount.
  write_file(dir.path() / "information.txt", "");
  write_file(dir.path() / "journal.txt",
             std::string(at) + "booking 101 Anna Berg Oslo 555 S 150 3\n" + std::string(at) +
                 "booking 201 Anna Berg Oslo 555 D 1300 2\n" + std::string(at) +
                 "checkout 1 2 101 Anna Berg Oslo 555 S 150 3 201 Anna Berg Oslo 555 D 1300 2 " + c.amounts +
                 "\n");
  const auto checked = support::run_in(dir.path(), {"check"});
  if (c.follows) {
    EXPECT_EQ(checked.status, 0) << checked.out;
  } else {
    const auto found = findings_of(checked.out);
    ASSERT_EQ(found.size(), 1U) << checked.out;
    // Compared by its beginning only, since the end of the finding tells which amount differs.
    EXPECT_TRUE(found[0].starts_with(
        "journal.txt line 3: receipt 1's amounts are not those the rules give its rooms"))
        << found[0];
  }
}

// The right bill adds up as 3050 - 457.5 + 457.5 + 152.5 = 3202.5, the discount of 457.5 being 15
// % of the sub total. Each other case changes one amount and leaves the rest, so a single wrong
// field has to be noticed, even a cent in the total.
INSTANTIATE_TEST_SUITE_P(
    Bills, CheckoutAmounts,
    ::testing::Values(amounts_case{"AsTheRulesGive", "3050 457.5 457.5 152.5 3202.5", true},
                      amounts_case{"TotalACentShort", "3050 457.5 457.5 152.5 3202.49", false},
                      amounts_case{"DiscountOfAnotherTier", "3050 305 457.5 152.5 3202.5", false},
                      amounts_case{"SubTotalChanged", "305 457.5 457.5 152.5 3202.5", false}),
    [](const ::testing::TestParamInfo<amounts_case>& param) { return std::string(param.param.name); });

}  // namespace
