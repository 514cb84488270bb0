// The command line: the two options that tell about the program, and the
// usage error for anything else.

#include "report/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A status of nullopt means the arguments asked for nothing, so the caller is to go on and run the
// program; a number is the exit status to end with. The views refer to string literals, which
// outlive every test.
struct command_case {
  const char* name;
  std::vector<std::string_view> args;
  std::optional<int> status;
  std::string_view out_starts;  // "" when nothing is written to it
  std::string_view err_starts;
};

// GoogleTest finds this by argument-dependent lookup and prints a case by its name instead of
// dumping its bytes.
void PrintTo(const command_case& c, std::ostream* out) { *out << c.name; }

class CommandLine : public ::testing::TestWithParam<command_case> {};

TEST_P(CommandLine, AnswersOrRuns) {
  const auto& c = GetParam();
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(report::handle_command_line(c.args, "9.8.7", out, err), c.status);
  EXPECT_TRUE(out.str().starts_with(c.out_starts)) << out.str();
  // Every text starts with "", so the check above passes whatever was written; comparing emptiness
  // makes an empty expectation mean that the stream stayed silent.
  EXPECT_EQ(out.str().empty(), c.out_starts.empty()) << out.str();
  EXPECT_TRUE(err.str().starts_with(c.err_starts)) << err.str();
  EXPECT_EQ(err.str().empty(), c.err_starts.empty()) << err.str();
}

// Order does not decide: --version followed by --help still prints the usage, and --help followed
// by -x gives status 2 with nothing on out, so the usage must not be written before all arguments
// have been looked at.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLine,
    ::testing::Values(
        command_case{"NoArguments", {}, std::nullopt, "", ""},
        command_case{
            "Help", {"--help"}, 0, "Usage: hotel [--help | --version]\n       hotel COMMAND [OPTIONS]\n", ""},
        command_case{"Version", {"--version"}, 0, "hotel 9.8.7\n", ""},
        command_case{"HelpBeforeVersion", {"--version", "--help"}, 0, "Usage: hotel", ""},
        command_case{
            "UnknownOption", {"--colour"}, 2, "", "hotel: unknown option '--colour'\nTry 'hotel --help'.\n"},
        command_case{"ShortHelpIsUnknown", {"-h"}, 2, "", "hotel: unknown option '-h'\n"},
        command_case{"AnArgument",
                     {"information.txt"},
                     2,
                     "",
                     "hotel: unexpected argument 'information.txt'\nTry 'hotel --help'.\n"},
        command_case{"UnknownAfterHelp", {"--help", "-x"}, 2, "", "hotel: unknown option '-x'\n"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(CommandLine, UsageSaysWhereTheFilesAreTheColourSwitchAndTheManual) {
  std::ostringstream out;
  std::ostringstream err;
  // Without a successful answer the searches below would only repeat the failure, so the test
  // stops here.
  ASSERT_EQ(report::handle_command_line(std::vector<std::string_view>{"--help"}, "1", out, err), 0);
  for (const std::string_view part : {"current folder", "NO_COLOR", "man hotel", "80 columns and 25 rows"}) {
    EXPECT_NE(out.str().find(part), std::string::npos) << part;
  }
}

}  // namespace
