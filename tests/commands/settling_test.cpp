// Settling what a crash left, through the built program: journal.pending in
// each form a release of this program wrote settles its change as that
// release did; a journal whose last line a crash cut short, with no change
// under way, has that line cut away by the next change, and is whole again.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "command_run.h"
#include "files.h"
#include "journal_text.h"
#include "scoped_temp_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view at = "2026-12-24T10:00:00+01:00 ann pts/1 ";
constexpr std::string_view agrees = "Every data file is whole and agrees with journal.txt.\n";

std::string line_of(std::string_view entry) { return std::string(at) + std::string(entry) + '\n'; }

/// Runs the menu on `keys` in `dir`, as a clerk at a pipe.
void run_menu(const fs::path& dir, std::string_view keys) {
  const fs::path input = dir / "input";
  support::write_file(input, keys);
  static_cast<void>(support::run_in(dir, {}, HOTEL_BINARY, input.string()));
  fs::remove(input);
}

// ---- journal.pending of every form ------------------------------------------

enum class form { sizes_alone, unmarked, marked };

/// A size as the fixed-width forms write it: nineteen digits.
std::string padded(std::size_t size) {
  const std::string digits = std::to_string(size);
  return std::string(19 - digits.size(), '0') + digits;
}

/// The record of a change under way from a journal of `journal` bytes and a
/// data file of `data` bytes.
std::string under_way(form f, std::size_t journal, std::size_t data) {
  switch (f) {
    case form::sizes_alone:
      return std::to_string(journal) + ' ' + std::to_string(data) + '\n';
    case form::unmarked:
      return padded(journal) + ' ' + padded(data) + " P\n";
    case form::marked:
      return "v2 " + padded(journal) + ' ' + padded(data) + " P\n";
  }
  return {};
}

struct pending_case {
  const char* name;
  form written;
  std::string booked_line;  ///< what the journal holds of the booking's line
  bool stored;              ///< information.txt holds the booking already
  bool settles_in;          ///< the booking is in the books once settled
};

class PendingChange : public ::testing::TestWithParam<pending_case> {};

TEST_P(PendingChange, SettlesAsTheReleaseThatWroteItDid) {
  const pending_case& c = GetParam();
  const support::scoped_temp_dir dir{"hotel-settling-"};
  const std::string guest = "101 Anna Berg Oslo 555 S 150 3\n";
  const std::string booked = "260 Cy Dee Nice 7 D 200 2\n";
  const std::string journal_before = line_of("booking 101 Anna Berg Oslo 555 S 150 3");
  support::write_file(dir.path() / "journal.txt", journal_before + c.booked_line);
  support::write_file(dir.path() / "information.txt", c.stored ? guest + booked : guest);
  support::write_file(dir.path() / "journal.pending",
                      under_way(c.written, journal_before.size(), guest.size()));

  run_menu(dir.path(), "q\n");
  EXPECT_EQ(support::read_file(dir.path() / "information.txt"), c.settles_in ? guest + booked : guest);
  EXPECT_EQ(support::read_file(dir.path() / "journal.txt"),
            c.settles_in ? journal_before + c.booked_line : journal_before);
  const auto pending = support::read_file_if_there(dir.path() / "journal.pending");
  if (c.written == form::sizes_alone) {
    EXPECT_FALSE(pending) << "its release removed the record once the change was settled: " << *pending;
  } else {
    ASSERT_TRUE(pending);
    EXPECT_TRUE(pending->ends_with(" D\n")) << *pending;
  }
  const auto check = support::run_in(dir.path(), {"check"});
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_EQ(check.out, agrees);
}

const std::string whole_booking = line_of("booking 260 Cy Dee Nice 7 D 200 2");
const std::string cut_booking = std::string(at) + "booking 260 Cy De";

INSTANTIATE_TEST_SUITE_P(
    Forms, PendingChange,
    ::testing::Values(pending_case{"SizesAloneLineWholeNotStored", form::sizes_alone, whole_booking, false,
                                   true},
                      pending_case{"SizesAloneLineWholeStored", form::sizes_alone, whole_booking, true, true},
                      pending_case{"SizesAloneLineCut", form::sizes_alone, cut_booking, false, false},
                      pending_case{"UnmarkedLineWholeNotStored", form::unmarked, whole_booking, false, true},
                      pending_case{"UnmarkedLineCut", form::unmarked, cut_booking, false, false},
                      pending_case{"MarkedLineWholeNotStored", form::marked, whole_booking, false, true},
                      pending_case{"MarkedLineCut", form::marked, cut_booking, false, false}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// A record of the first form written for a journal's first change, made
// with nothing before it, is settled too; and a second change after the
// first-form record is settled starts a record of its own.
TEST(PendingChange, AfterTheFirstFormIsSettledTheNextChangeWritesTheMarkedForm) {
  const support::scoped_temp_dir dir{"hotel-settling-"};
  const std::string charge = line_of("charge Taxi 100 10");
  support::write_file(dir.path() / "journal.txt", charge);
  support::write_file(dir.path() / "journal.pending", "0 0\n");

  run_menu(dir.path(), "s\nT\n50\n\nq\n");
  EXPECT_EQ(support::read_file(dir.path() / "shipping.txt"), "Taxi 100 10\nTaxi 50 5\n");
  const std::string journal = support::without_chain(support::read_file(dir.path() / "journal.txt"));
  EXPECT_TRUE(journal.starts_with(charge)) << journal;
  EXPECT_NE(journal.find(" charge Taxi 50 5\n", charge.size()), std::string::npos) << journal;
  const auto pending = support::read_file_if_there(dir.path() / "journal.pending");
  ASSERT_TRUE(pending);
  EXPECT_TRUE(pending->starts_with("v2 ") && pending->ends_with(" D\n")) << *pending;
  const auto check = support::run_in(dir.path(), {"check"});
  EXPECT_EQ(check.out, agrees);
}

// ---- a last line cut short, with no change under way --------------------------

struct last_line_case {
  const char* name;
  std::string journal;  ///< before the change
  std::string kept;     ///< what of it the change keeps
  const char* pending;  ///< journal.pending before the change; nullptr for none
};

class LastJournalLine : public ::testing::TestWithParam<last_line_case> {};

TEST_P(LastJournalLine, CutShortIsCutAwayByTheNextChangeAndWholeIsKept) {
  const last_line_case& c = GetParam();
  const support::scoped_temp_dir dir{"hotel-settling-"};
  support::write_file(dir.path() / "shipping.txt", "Taxi 100 10\n");
  support::write_file(dir.path() / "journal.txt", c.journal);
  if (c.pending != nullptr) support::write_file(dir.path() / "journal.pending", c.pending);

  run_menu(dir.path(), "s\nT\n50\n\nq\n");
  EXPECT_EQ(support::read_file(dir.path() / "shipping.txt"), "Taxi 100 10\nTaxi 50 5\n");
  const std::string journal = support::without_chain(support::read_file(dir.path() / "journal.txt"));
  ASSERT_TRUE(journal.starts_with(c.kept)) << journal;
  const std::string added = journal.substr(c.kept.size());
  EXPECT_TRUE(added.ends_with(" charge Taxi 50 5\n")) << journal;
  EXPECT_EQ(added.find('\n'), added.size() - 1) << "one line added:\n" << journal;
  const auto check = support::run_in(dir.path(), {"check"});
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_EQ(check.out, agrees);
}

const std::string taxi = line_of("charge Taxi 100 10");
const std::string done_intent = "v2 " + padded(0) + ' ' + padded(0) + " D\n";

INSTANTIATE_TEST_SUITE_P(
    Journals, LastJournalLine,
    ::testing::Values(last_line_case{"CutShortNoIntent", taxi + std::string(at) + "charge Tax", taxi,
                                     nullptr},
                      last_line_case{"CutShortIntentDone", taxi + std::string(at) + "charge Tax", taxi,
                                     done_intent.c_str()},
                      last_line_case{"CutInItsTime", taxi + "2026-12-24T10:0", taxi, nullptr},
                      last_line_case{"WholeWithoutItsBreak", taxi.substr(0, taxi.size() - 1), taxi, nullptr}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// A journal that is only a cut line is a journal with nothing in it: the
// change begins it with the opening lines of what the files hold.
TEST(LastJournalLine, ThatIsTheWholeJournalLeavesAJournalBegunAnew) {
  const support::scoped_temp_dir dir{"hotel-settling-"};
  support::write_file(dir.path() / "shipping.txt", "Taxi 100 10\n");
  support::write_file(dir.path() / "journal.txt", std::string(at) + "charge Tax");

  run_menu(dir.path(), "s\nT\n50\n\nq\n");
  const std::string journal = support::without_chain(support::read_file(dir.path() / "journal.txt"));
  const std::size_t first_end = journal.find('\n');
  ASSERT_NE(first_end, std::string::npos) << journal;
  EXPECT_TRUE(journal.substr(0, first_end).ends_with(" opening shipping.txt Taxi 100 10")) << journal;
  EXPECT_TRUE(journal.substr(first_end + 1).ends_with(" charge Taxi 50 5\n")) << journal;
  EXPECT_EQ(journal.find('\n', first_end + 1), journal.size() - 1) << journal;
  const auto check = support::run_in(dir.path(), {"check"});
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_EQ(check.out, agrees);
}

}  // namespace
