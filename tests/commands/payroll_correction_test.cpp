// `hotel correct payroll` over a job whose hours went below 0 on the
// Accounting screen and over one above 0: adding is always taken, a taking
// back refused only where it leaves fewer hours than 0, the message saying
// what it would leave; the job's letter in either case; "1 hour".

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_run.h"
#include "files.h"
#include "scoped_temp_dir.h"

namespace {

struct payroll_case {
  const char* name;
  const char* totals;  ///< job S's line of accounting.txt and of its payroll journal line
  std::vector<std::string> args;
  int status;
  std::string out;
  std::string err;
  std::string after;  ///< accounting.txt afterwards
};

class PayrollCorrection : public ::testing::TestWithParam<payroll_case> {};

TEST_P(PayrollCorrection, TakesWhatLeavesNoHoursBelowZero) {
  const payroll_case& c = GetParam();
  const support::scoped_temp_dir dir{"hotel-payroll-"};
  const std::string line = std::string(c.totals);
  support::write_file(dir / "accounting.txt", line + '\n');
  support::write_file(dir / "journal.txt",
                      "2026-12-24T10:00:00+01:00 ann pts/1 payroll " + line + ' ' + line + '\n');
  std::vector<std::string> args{"correct", "payroll"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  args.insert(args.end(), {"--reason", "x"});
  const auto run = support::run_in(dir.path(), args);
  EXPECT_EQ(run.status, c.status) << run.out << run.err;
  EXPECT_EQ(run.out, c.out);
  EXPECT_EQ(run.err, c.err);
  EXPECT_EQ(support::read_file(dir / "accounting.txt"), c.after);
  const auto check = support::run_in(dir.path(), {"check"});
  EXPECT_EQ(check.status, 0) << check.out << check.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PayrollCorrection,
    ::testing::Values(
        payroll_case{
            "AddsToHoursBelowZero",
            "S -100 -160 -640",
            {"S", "1"},
            0,
            "Job S: 1 hour added; its totals are now -99 hours, deduction -158.40, pay roll -633.60.\n",
            "",
            "S -99 -158.4 -633.6\n"},
        payroll_case{"RefusesTakingBackFromHoursBelowZero",
                     "S -100 -160 -640",
                     {"S", "-1"},
                     1,
                     "",
                     "hotel: job S has -100 hours; taking back 1 would leave -101 hours, below 0\n",
                     "S -100 -160 -640\n"},
        payroll_case{"SmallLetter",
                     "S 10 16 64",
                     {"s", "2"},
                     0,
                     "Job S: 2 hours added; its totals are now 12 hours, deduction 19.20, pay roll 76.80.\n",
                     "",
                     "S 12 19.2 76.8\n"},
        payroll_case{
            "OneHourTakenBack",
            "S 10 16 64",
            {"S", "-1"},
            0,
            "Job S: 1 hour taken back; its totals are now 9 hours, deduction 14.40, pay roll 57.60.\n",
            "",
            "S 9 14.4 57.6\n"},
        // The bound: down to 0 is taken, an hour past it refused.
        payroll_case{"TakesBackDownToZero",
                     "S 1 1.6 6.4",
                     {"s", "-1"},
                     0,
                     "Job S: 1 hour taken back; its totals are now 0 hours, deduction 0.00, pay roll 0.00.\n",
                     "",
                     "S 0 0 0\n"},
        payroll_case{"RefusesAnHourPastZero",
                     "S 1 1.6 6.4",
                     {"S", "-2"},
                     1,
                     "",
                     "hotel: job S has 1 hour; taking back 2 would leave -1 hour, below 0\n",
                     "S 1 1.6 6.4\n"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
