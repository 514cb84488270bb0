// `hotel check` on the books, through the built program: a reversal of a
// charge the books never held is named; a record that breaks a rule, which
// the journal's first change took into its opening lines, is named once, by
// its rule, and the books that hold it as the file does add nothing.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "command_run.h"
#include "files.h"
#include "journal_text.h"
#include "scoped_temp_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view at = "2026-12-24T10:00:00+01:00 ann pts/1 ";
constexpr std::string_view agrees = "Every data file is whole and agrees with journal.txt.";

/// The lines of `hotel check`'s output that are findings: not notes, not the last word.
std::vector<std::string> findings_of(const std::string& out) {
  std::vector<std::string> found;
  std::size_t from = 0;
  while (from < out.size()) {
    const std::size_t end = out.find('\n', from);
    const std::string line = out.substr(from, end - from);
    if (!line.starts_with("note: ") && !line.starts_with("Every data file")) found.push_back(line);
    if (end == std::string::npos) break;
    from = end + 1;
  }
  return found;
}

struct reversal_case {
  const char* name;
  const char* reversed;  ///< the charge's number in the reversal
  bool held;             ///< the books hold a charge of that number
};

class ReversalOfACharge : public ::testing::TestWithParam<reversal_case> {};

TEST_P(ReversalOfACharge, NamesAChargeTheBooksNeverHeld) {
  const reversal_case& c = GetParam();
  const support::scoped_temp_dir dir{"hotel-check-books-"};
  support::write_file(dir.path() / "shipping.txt", "Taxi 100 10\nTaxi -100 -10\n");
  support::write_file(dir.path() / "journal.txt", std::string(at) + "opening shipping.txt Taxi 100 10\n" +
                                                      std::string(at) + "reverse " + c.reversed +
                                                      " Taxi -100 -10 not_ours\n");
  const auto run = support::run_in(dir.path(), {"check"});
  if (c.held) {
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out, std::string(agrees) + '\n');
  } else {
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_EQ(findings_of(run.out),
              std::vector<std::string>{std::string("journal.txt line 2: the reversal names charge ") +
                                       c.reversed + ", which the books do not hold"});
  }
}

// One charge held: number 1 is the bound, 0 and 2 just past it.
INSTANTIATE_TEST_SUITE_P(ChargeNumbers, ReversalOfACharge,
                         ::testing::Values(reversal_case{"TheOneHeld", "1", true},
                                           reversal_case{"JustPastTheLast", "2", false},
                                           reversal_case{"FarPastTheLast", "5", false},
                                           reversal_case{"BeforeTheFirst", "0", false}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

struct broken_case {
  const char* name;
  std::map<std::string, std::string> files;
  const char* finding;
};

class RecordThatBreaksARule : public ::testing::TestWithParam<broken_case> {};

TEST_P(RecordThatBreaksARule, IsNamedOnceAfterTheFirstChangeJournalsIt) {
  const broken_case& c = GetParam();
  const support::scoped_temp_dir dir{"hotel-check-books-"};
  for (const auto& [name, text] : c.files) support::write_file(dir.path() / name, text);
  // The first change, a taxi charge made at the menu, begins the journal
  // with an opening line for each stored record.
  const fs::path input = dir.path() / "input";
  support::write_file(input, "s\nT\n100\n\nq\n");
  static_cast<void>(support::run_in(dir.path(), {}, HOTEL_BINARY, input.string()));
  const std::string journal = support::without_chain(support::read_file(dir.path() / "journal.txt"));
  ASSERT_NE(journal.find(" opening "), std::string::npos) << journal;
  ASSERT_NE(journal.find(" charge Taxi 100 10\n"), std::string::npos) << journal;
  for (const auto& [name, text] : c.files) {
    EXPECT_TRUE(support::read_file(dir.path() / name).starts_with(text)) << name << " keeps its record";
  }

  const auto run = support::run_in(dir.path(), {"check"});
  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_EQ(findings_of(run.out), std::vector<std::string>{c.finding}) << run.out << journal;
}

INSTANTIATE_TEST_SUITE_P(
    Files, RecordThatBreaksARule,
    ::testing::Values(broken_case{"RoomOfNoType",
                                  {{"information.txt", "101 Anna Berg Oslo 555 X 150 3\n"}},
                                  "information.txt line 1: room type X is not S, D or T"},
                      broken_case{"RoomOutsideItsType",
                                  {{"information.txt", "250 Cy Dee Nice 7 S 100 1\n"}},
                                  "information.txt line 1: room 250 is not a room of type S (100-199)"},
                      broken_case{"RoomBookedTwice",
                                  {{"information.txt",
                                    "101 Anna Berg Oslo 555 S 150 3\n101 Anna Berg Oslo 555 S 150 3\n"}},
                                  "information.txt line 2: room 101 is booked twice (first on line 1)"},
                      broken_case{"JobOfNoKind",
                                  {{"accounting.txt", "X 77.9 155.8 623.4\n"}},
                                  "accounting.txt line 1: job X is not S, C or M"},
                      broken_case{"JobOnTwoLines",
                                  {{"accounting.txt", "S 10 16 64\nS 1 1 1\n"}},
                                  "accounting.txt line 2: job S is on two lines (first on line 1)"},
                      broken_case{"BranchOfNoKind",
                                  {{"shipping.txt", "Bus 1 1\n"}},
                                  "shipping.txt line 1: branch Bus is not Taxi or Shipper"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
