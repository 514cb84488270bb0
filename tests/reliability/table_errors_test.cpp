// A payroll or income table whose file is there but cannot be opened: the
// program runs with the fault injection library, which makes the table pass's
// open (the last call of the operation on its data file) fail. The entry or
// charge is stored, and below the table, which shows no rows, the clerk reads
// that the file could not be opened.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "program_run.h"
#include "scenarios.h"

namespace reliability {
namespace {

struct table_case {
  const char* name;
  std::string_view file;
  std::string before;
  std::string_view input;
  std::string after;           ///< the file once the entry is stored
  std::string_view last_line;  ///< the table's last line, right before the error line
};

void PrintTo(const table_case& c, std::ostream* out) { *out << c.name; }

class TableThatCannotBeOpened : public ::testing::TestWithParam<table_case> {};

TEST_P(TableThatCannotBeOpened, SaysSoBelowTheTable) {
  const auto& c = GetParam();
  work_dir dir;
  dir.write(c.file, c.before);
  const long calls = count_calls(dir, c.input);
  ASSERT_GT(calls, 0);
  // From the same files, the journal included, so that the calls are the same.
  dir.clear();
  dir.write(c.file, c.before);
  const auto run = run_program(dir, c.input, fault::fail, calls);
  ASSERT_EQ(run.report, std::to_string(calls) + " open " + std::string(c.file) + "\n") << run.output;
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_EQ(dir.read(c.file), c.after);
  const std::string below =
      std::string(c.last_line) + "\nError opening the file\nPress any key to return main menu.";
  EXPECT_NE(run.output.find(below), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("Error writing the file"), std::string::npos) << run.output;
  // The rows are not shown as if the file held none of them: none is shown.
  EXPECT_EQ(run.output.find("Secretary|"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("Taxi|"), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(
    Tables, TableThatCannotBeOpened,
    ::testing::Values(table_case{"Payroll", "accounting.txt", payroll_before, accounting_input, payroll_after,
                                 "|__________________________________________________|"},
                      table_case{"Income", "shipping.txt", charges_before, shipping_input,
                                 charges_before + new_charge,
                                 "|_________________________________________________________|"}),
    [](const ::testing::TestParamInfo<table_case>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace reliability
