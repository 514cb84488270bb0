// `hotel report salon` matches each record of party.txt with the journal's
// salon line that still stands for it, though it holds neither: a cancel
// takes the first line of its record that stands, a file begun before the
// journal has its older records without a line, and lines whose records are
// gone come before the file's first record with a line.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "command_run.h"
#include "files.h"
#include "scoped_temp_dir.h"

namespace {

struct salon_case {
  const char* name;
  std::string party;
  std::vector<std::string> journal;  ///< each line without its origin
  /// The rows' dates and booked_at, "date booked_at" each.
  std::vector<std::string> rows;
  int status = 0;  ///< 1 when a line of party.txt is damaged, which the report names
};

void PrintTo(const salon_case& c, std::ostream* out) { *out << c.name; }

/// The journal line of day `day` of December 2026.
std::string on_day(int day, const std::string& line) {
  return "2026-12-" + std::to_string(day) + "T10:00:00+01:00 ann pts/1 " + line + '\n';
}

/// Each CSV row after the heading as "date booked_at".
std::vector<std::string> dates_and_times(const std::string& csv) {
  std::vector<std::string> rows;
  std::size_t from = csv.find("\r\n");
  while (from != std::string::npos && from + 2 < csv.size()) {
    from += 2;
    const std::size_t end = csv.find("\r\n", from);
    const std::string row = csv.substr(from, end - from);
    rows.push_back(row.substr(0, row.find(',')) + ' ' + row.substr(row.rfind(',') + 1));
    from = end;
  }
  return rows;
}

class SalonLines : public ::testing::TestWithParam<salon_case> {};

TEST_P(SalonLines, EachRecordHasTheLineThatStandsForIt) {
  const salon_case& c = GetParam();
  const support::scoped_temp_dir dir{"hotel-salon-lines-"};
  support::write_file(dir.path() / "party.txt", c.party);
  std::string journal;
  for (std::size_t i = 0; i < c.journal.size(); ++i) {
    journal += on_day(static_cast<int>(10 + i), c.journal[i]);
  }
  support::write_file(dir.path() / "journal.txt", journal);
  const auto run = support::run_in(dir.path(), {"report", "salon", "--csv"});
  ASSERT_EQ(run.status, c.status) << run.err;
  EXPECT_EQ(dates_and_times(run.out), c.rows) << run.out;
}

const std::string t10 = "2026-12-10T10:00:00+01:00";
const std::string t11 = "2026-12-11T10:00:00+01:00";
const std::string t12 = "2026-12-12T10:00:00+01:00";
const std::string t13 = "2026-12-13T10:00:00+01:00";

INSTANTIATE_TEST_SUITE_P(
    Journals, SalonLines,
    ::testing::Values(
        // The cancel takes the first line of a; the record older than the journal has none.
        salon_case{
            "ACancelTakesTheFirstLineOfItsRecord",
            "3 10 old\n2 10 b\n1 10 a\n1 10 a\n",
            {"salon 1 10 a", "salon 2 10 b", "salon 1 10 a", "salon 1 10 a", "cancel salon 1 10 a moved"},
            {"old ", "b " + t11, "a " + t12, "a " + t13}},
        // A cancel before any line of its record takes none.
        salon_case{"ACancelWithNoLineStandingTakesNone",
                   "1 10 a\n2 10 b\n",
                   {"cancel salon 1 10 a moved", "salon 1 10 a", "salon 2 10 b"},
                   {"a " + t11, "b " + t12}},
        // Two cancels of a take its two first lines, the second after the third line came.
        salon_case{"EachCancelTakesTheNextLine",
                   "1 10 a\n",
                   {"salon 1 10 a", "salon 1 10 a", "cancel salon 1 10 a x", "salon 1 10 a",
                    "cancel salon 1 10 a x"},
                   {"a " + t13}},
        // More lines stand than records: the first lines are left over.
        salon_case{
            "LinesWhoseRecordsAreGoneComeFirst", "1 10 a\n", {"salon 2 10 b", "salon 1 10 a"}, {"a " + t11}},
        // A record its line does not hold as stored is shown without it.
        salon_case{"ARecordNotAsItsLineHoldsItHasNoTime",
                   "1 10 x\n2 10 b\n",
                   {"salon 1 10 a", "salon 2 10 b"},
                   {"x ", "b " + t11}},
        // A damaged line of party.txt holds no record: the rest pair as before.
        salon_case{"ADamagedLineHoldsNoRecord",
                   "1 10 a\nnot a booking\n2 10 b\n",
                   {"salon 1 10 a", "salon 2 10 b"},
                   {"a " + t10, "b " + t11},
                   1}),
    [](const auto& each) { return std::string(each.param.name); });

}  // namespace
