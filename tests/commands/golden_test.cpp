// The journal's reports and receipts over two small journals, and each
// command's --help and bad command lines, each output compared byte for byte
// with the one kept beside it (golden/FOLDER/NAME.out, .err and .status, NAME
// the command's words joined by '_' without dashes).
// The journals hold every kind, void lines before and after their checkouts,
// a kind this program does not know, damaged lines, an empty line, odd
// blanks and a cut last line; "disorder" holds checkouts out of number order
// and a number taken twice.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "command_run.h"
#include "files.h"
#include "scoped_temp_dir.h"

#ifndef HOTEL_GOLDEN_DIR
#error "HOTEL_GOLDEN_DIR must name the folder of the kept outputs"
#endif

namespace {

namespace fs = std::filesystem;

using support::read_file;

/// Each line of commands.txt: a command's words.
std::vector<std::vector<std::string>> commands_of(const fs::path& list) {
  std::vector<std::vector<std::string>> commands;
  std::istringstream lines(read_file(list));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::vector<std::string> command{std::istream_iterator<std::string>(words), {}};
    if (!command.empty()) commands.push_back(std::move(command));
  }
  return commands;
}

std::string name_of(const std::vector<std::string>& command) {
  std::string name;
  for (const std::string& word : command) {
    if (!name.empty()) name += '_';
    std::copy_if(word.begin(), word.end(), std::back_inserter(name), [](char c) { return c != '-'; });
  }
  return name;
}

class GoldenOutputs : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenOutputs, EveryReportReadsAsKept) {
  const fs::path kept = fs::path(HOTEL_GOLDEN_DIR) / GetParam();
  const support::scoped_temp_dir dir("hotel-golden-");
  fs::copy_file(kept / "journal.txt", dir.path() / "journal.txt");
  const auto commands = commands_of(fs::path(HOTEL_GOLDEN_DIR) / "commands.txt");
  ASSERT_GE(commands.size(), 10U);
  for (const auto& command : commands) {
    const std::string name = name_of(command);
    const support::run_result run = support::run_in(dir.path(), command);
    EXPECT_EQ(run.out, read_file(kept / (name + ".out"))) << name;
    EXPECT_EQ(run.err, read_file(kept / (name + ".err"))) << name;
    EXPECT_EQ(std::to_string(run.status) + '\n', read_file(kept / (name + ".status"))) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Journals, GoldenOutputs, ::testing::Values("orderly", "disorder"));

}  // namespace
