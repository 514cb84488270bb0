// The close's two reads of the journal: ahead of its write step, and the rest
// in it. What is written between the two is read in the second, a void among
// it taking its checkout out of the period, and a journal that is not the
// one read ahead is read whole.

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <variant>

#include "data/books/journal.h"
#include "files.h"
#include "report/changes/close.h"
#include "scoped_temp_dir.h"

namespace {

constexpr const char* paid =
    "2026-12-20T09:00:00+01:00 ann pts/1 booking 301 Di Eve Nice 778 D 100 2\n"
    "2026-12-20T09:10:00+01:00 ann pts/1 checkout 1 1 301 Di Eve Nice 778 D 100 2 200 0 30 10 240\n"
    "2026-12-20T10:00:00+01:00 ann pts/1 salon 4 50 2026-12-31\n";

void append(const std::string& text) {
  std::ofstream out("journal.txt", std::ios::app | std::ios::binary);
  out << text;
}

struct between_case {
  const char* name;
  const char* written_between;  ///< appended after the read ahead
  bool rewritten;               ///< the journal is written anew, same size, a byte changed
  double rooms;
  double period_total;
  std::int32_t last_line;
};

class PeriodReader : public ::testing::TestWithParam<between_case> {};

TEST_P(PeriodReader, ReadsWhatWasWrittenAfterItsReadAhead) {
  const between_case& c = GetParam();
  support::scoped_temp_dir dir("hotel-period-reader-");
  dir.enter();
  append(paid);
  report::period_reader reader;
  reader.journal().read_ahead({});
  if (c.rewritten) {
    std::string text = support::read_file("journal.txt");
    text.replace(text.find("salon 4 50"), 10, "salon 4 60");
    support::write_file("journal.txt", text);
  }
  append(c.written_between);
  const report::decision d = reader.decide(std::nullopt);
  ASSERT_TRUE(d.entry) << d.refused;
  const auto& close = std::get<data::close_entry>(*d.entry);
  EXPECT_EQ(close.number, 1);
  EXPECT_EQ(close.amounts.rooms, c.rooms);
  EXPECT_EQ(close.amounts.period_total, c.period_total);
  EXPECT_EQ(close.amounts.grand_total, c.period_total);
  EXPECT_EQ(close.first_line, 1);
  EXPECT_EQ(close.last_line, c.last_line);
}

INSTANTIATE_TEST_SUITE_P(
    Between, PeriodReader,
    ::testing::Values(
        between_case{"Nothing", "", false, 240, 450, 3},
        between_case{"AVoidOfACheckoutReadAhead", "2026-12-20T11:00:00+01:00 - - void 1\n", false, 0, 210, 4},
        between_case{"ACharge", "2026-12-20T11:00:00+01:00 - - charge Taxi 100 10\n", false, 240, 460, 4},
        // Its last bytes read ahead changed: read whole, the salon at 4 h x 60 x 1.05.
        between_case{"AJournalWrittenAnew", "2026-12-20T11:00:00+01:00 - - void 1\n", true, 0, 252, 4}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
