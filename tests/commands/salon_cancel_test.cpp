// Cancelling a salon booking by its evening, through the built program: a
// stored date without a year names the evening that followed the day its
// journal line was written, when that line is the record's and was written
// by today; any other record is read against today.

#include <gtest/gtest.h>

#include <string>

#include "command_run.h"
#include "files.h"
#include "scoped_temp_dir.h"

namespace {

struct cancel_case {
  const char* name;
  std::string journal_line;  ///< the salon line journalled for party.txt's one record
  const char* evening;       ///< as typed to the cancel
  int status;
};

class SalonCancel : public ::testing::TestWithParam<cancel_case> {};

TEST_P(SalonCancel, ReadsTheStoredDateAgainstTheDayItsLineWasBooked) {
  const cancel_case& c = GetParam();
  const support::scoped_temp_dir dir{"hotel-salon-cancel-"};
  const std::string record = "4 50 12/05\n";
  support::write_file(dir.path() / "party.txt", record);
  support::write_file(dir.path() / "journal.txt", c.journal_line + '\n');
  const auto run = support::run_in(dir.path(), {"cancel", "salon", c.evening, "--reason", "party moved"});
  EXPECT_EQ(run.status, c.status) << run.out << run.err;
  const std::string stored = support::read_file(dir.path() / "party.txt");
  EXPECT_EQ(stored, c.status == 0 ? "" : record);
  EXPECT_EQ(support::read_file(dir.path() / "journal.txt").find("cancel salon") != std::string::npos,
            c.status == 0);
}

// Every case runs after 12 May 2026 and before 10 May 2099: a record read
// against today names a 12 May after 2026 and before 2099.
INSTANTIATE_TEST_SUITE_P(
    Evenings, SalonCancel,
    ::testing::Values(cancel_case{"BookedOnTheLinesDay",
                                  "2026-05-10T09:00:00+02:00 ann pts/1 salon 4 50 12/05", "2026-05-12", 0},
                      cancel_case{"BookedOnTheLinesDayTypedDayFirst",
                                  "2026-05-10T09:00:00+02:00 ann pts/1 salon 4 50 12/05", "12/05/2026", 0},
                      cancel_case{"LineOfAnotherRecord",
                                  "2026-05-10T09:00:00+02:00 ann pts/1 salon 3 40 12/05", "2026-05-12", 1},
                      cancel_case{"LineDatedAfterToday",
                                  "2099-05-10T09:00:00+02:00 ann pts/1 salon 4 50 12/05", "2099-05-12", 1}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
