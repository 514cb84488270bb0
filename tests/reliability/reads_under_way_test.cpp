// The commands that only read, run while journal.pending says a change is
// under way (a crash's or a power cut's leftover, or a step whose last write
// failed): each shows the books as they stand once the change is settled,
// never a journal line cut short nor a change half made. Where the change
// cannot be settled, the command reads nothing and says so.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "data/books/intent.h"
#include "files.h"
#include "program_run.h"
#include "scenarios.h"

namespace reliability {
namespace {

const std::string guests = lines({"101 Olga Lund Oslo 5551 S 120 2", "102 Per Holm Bergen 5552 S 200 1"});

/// Pays `room` on the Bill screen.
std::string bill_of(std::int32_t room) { return "b\n1\n" + std::to_string(room) + "\n\n\nq\n"; }

/// The commands that read the books, each the words of its run.
const std::vector<std::vector<std::string>> reads{
    {"report", "receipts"}, {"report", "day"}, {"report", "rooms"}, {"report", "journal"},
    {"receipt", "2"},       {"bill", "102"},   {"find", "Holm"},    {"check"},
};

/// What a read said, to be compared: a bill's heading, which holds the time
/// now, left out.
std::string said(const std::vector<std::string>& words, const std::string& output) {
  if (words.front() != "bill") return output;
  const std::size_t heading_end = output.find('\n');
  return heading_end == std::string::npos ? output : output.substr(heading_end);
}

/// A folder's data files and journal, as a run left them.
struct books {
  std::optional<std::string> guests;
  std::string journal;
};

books books_of(const work_dir& dir) {
  return {dir.read("information.txt"), dir.read("journal.txt").value_or("")};
}

void seed_books(const work_dir& dir, const books& b, const std::optional<std::string>& pending) {
  dir.clear();
  if (b.guests) dir.write("information.txt", *b.guests);
  dir.write("journal.txt", b.journal);
  if (pending) dir.write("journal.pending", *pending);
}

/// What each read says of the books `b`, with no change under way.
std::vector<run_result> read_all(const work_dir& dir, const books& b) {
  std::vector<run_result> said;
  for (const auto& words : reads) {
    seed_books(dir, b, std::nullopt);
    said.push_back(run_with(dir, "", words, {}));
  }
  return said;
}

class ReadsUnderWay : public ::testing::Test {
 protected:
  void SetUp() override {
    // Room 101 paid (receipt 1), then room 102 (receipt 2): the second
    // checkout is the change left under way below.
    seed(dir_, {guests, std::nullopt, std::nullopt, std::nullopt});
    ASSERT_EQ(run_program(dir_, bill_of(101)).status, 1);
    first_ = books_of(dir_);
    ASSERT_EQ(run_program(dir_, bill_of(102)).status, 1);
    second_ = books_of(dir_);
    ASSERT_NE(first_.journal, second_.journal);
    ASSERT_NE(first_.guests, second_.guests);
    under_way_ = data::intent_record({static_cast<std::int64_t>(first_.journal.size()),
                                      static_cast<std::int64_t>(first_.guests.value_or("").size())});
  }

  /// Runs every read on `left` under the intent, and expects of each what it
  /// says of `settled` with none.
  void expect_reads_as(const books& left, const books& settled) {
    const std::vector<run_result> expected = read_all(dir_, settled);
    for (std::size_t i = 0; i < reads.size(); ++i) {
      seed_books(dir_, left, under_way_);
      const run_result run = run_with(dir_, "", reads[i], {});
      EXPECT_EQ(run.status, expected[i].status) << reads[i][0] << ' ' << reads[i].back();
      EXPECT_EQ(said(reads[i], run.output), said(reads[i], expected[i].output))
          << reads[i][0] << ' ' << reads[i].back();
    }
  }

  work_dir dir_;
  books first_;
  books second_;
  std::string under_way_;
};

// The checkout's line cut inside its total: the books are as they stood
// before it, with no receipt 2 and room 102 booked.
TEST_F(ReadsUnderWay, ALineCutShortIsNotRead) {
  const std::string line = second_.journal.substr(first_.journal.size());
  const books left{first_.guests, first_.journal + line.substr(0, line.size() - 4)};
  expect_reads_as(left, first_);
}

// The checkout's line whole, its rooms not yet removed: the books are as they
// stand once it is finished, room 102 paid and no longer booked.
TEST_F(ReadsUnderWay, AWholeLineIsReadWithItsChangeMade) {
  const books left{first_.guests, second_.journal};
  expect_reads_as(left, second_);
}

// A backup settles the change first, and copies the books it was settled to.
TEST_F(ReadsUnderWay, ABackupHoldsTheBooksSettled) {
  const books left{first_.guests, second_.journal};
  seed_books(dir_, left, under_way_);
  const std::filesystem::path target = dir_.path() / "backups";
  std::filesystem::create_directory(target);
  const run_result run = run_with(dir_, "", {"backup", target.string()}, {});
  ASSERT_EQ(run.status, 0) << run.output;
  const std::filesystem::path copy = std::filesystem::directory_iterator(target)->path();
  EXPECT_EQ(support::read_file(copy / "information.txt"), second_.guests.value_or(""));
  EXPECT_EQ(support::read_file(copy / "journal.txt"), second_.journal);
  EXPECT_EQ(data::parse_intent(support::read_file(copy / "journal.pending")).is, data::outcome::done);
}

// A change found in place may be one whose own sync failed: settling syncs
// it (here the folder, from which the checkout removed information.txt)
// before it writes the D that says it is done.
TEST_F(ReadsUnderWay, AChangeFoundInPlaceIsSyncedBeforeItsDone) {
  seed_books(dir_, second_, under_way_);
  const std::string log = (dir_.path() / ".log").string();
  const run_result run = run_with(dir_, "", {"check"}, {"HOTEL_FAULT_MODE=count", "HOTEL_FAULT_LOG=" + log});
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string calls = dir_.read(".log").value_or("");
  const std::size_t done = calls.rfind(" write journal.pending");
  ASSERT_NE(done, std::string::npos) << calls;
  EXPECT_NE(calls.substr(0, done).find(" fsync ."), std::string::npos) << calls;
}

// Each call of a read made to fail in turn: where the change was settled
// (finished, or a checkout that could not be finished voided), the read shows
// the books it was settled to, as a read of them with nothing under way
// shows them; where it was not, the read ends with status 1 and says so on
// its error stream, in one line of its own when the settling failed.
TEST_F(ReadsUnderWay, EachFailedCallShowsTheSettledBooksOrNothing) {
  const books left{first_.guests, second_.journal};
  long refused = 0;
  for (const auto& words : reads) {
    const std::string name = words[0] + ' ' + words.back();
    for (long k = 1;; ++k) {
      seed_books(dir_, left, under_way_);
      const run_result run = run_program(dir_, "", fault::fail, k, words);
      if (run.report.empty()) break;
      const auto pending = dir_.read("journal.pending");
      if (pending && data::parse_intent(*pending).is == data::outcome::under_way) {
        EXPECT_EQ(run.status, 1) << name << ", call " << run.report << run.output;
        EXPECT_NE(run.output.find("hotel: "), std::string::npos)
            << name << ", call " << run.report << run.output;
        if (run.output.find("could not be settled") != std::string::npos) ++refused;
        continue;
      }
      const books settled = books_of(dir_);
      seed_books(dir_, settled, std::nullopt);
      const run_result again = run_with(dir_, "", words, {});
      if (run.status == again.status && said(words, run.output) == said(words, again.output)) continue;
      // A read of its own that failed is said on the error stream.
      EXPECT_EQ(run.status, 1) << name << ", call " << run.report << run.output;
      EXPECT_NE(run.output.find("hotel: "), std::string::npos)
          << name << ", call " << run.report << run.output;
    }
  }
  EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace reliability
