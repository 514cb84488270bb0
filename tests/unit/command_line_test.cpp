// The command line: the two options that tell about the program, the usage
// error for anything else, the reading of a number word, and the command
// table against itself and against the manual's synopsis.

#include "report/command_line/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "report/command_line/command_list.h"
#include "report/command_line/usage.h"

#ifndef HOTEL_MANUAL
#error "HOTEL_MANUAL must name the manual page"
#endif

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

struct number_case {
  std::string_view word;
  std::variant<std::int32_t, report::number_fault> read;
};

TEST(CommandLine, ReadsANumberWordOrSaysWhatIsWrongWithIt) {
  using report::number_fault;
  const number_case cases[] = {
      {"", number_fault::missing},
      {"x", number_fault::not_digits},
      {"12a", number_fault::not_digits},
      {"+1", number_fault::not_digits},
      {"-1", number_fault::not_digits},
      {" 1", number_fault::not_digits},
      {"1.0", number_fault::not_digits},
      {"0", number_fault::out_of_range},
      {"000", number_fault::out_of_range},
      {"1", 1},
      {"007", 7},
      {"2147483647", 2147483647},
      {"2147483648", number_fault::out_of_range},
      {"99999999999999999999", number_fault::out_of_range},
  };
  for (const auto& c : cases) EXPECT_EQ(report::read_number(c.word), c.read) << '\'' << c.word << '\'';
}

TEST(CommandTable, EachRowIsOneCommandUnderKnownGroupsAndTheUsageListsEachPartTogether) {
  std::set<std::string_view> words;
  const std::string usage = report::usage();
  // Where the usage lists the first and the last command of each part: the
  // parts come in their order, the readings, the corrections, the
  // reservations, the close and then the group's server.
  constexpr std::size_t parts = 5;
  std::array<std::size_t, parts> part_ends{};
  std::array<std::size_t, parts> part_starts{};
  part_starts.fill(std::string::npos);
  for (const report::command& c : report::commands()) {
    EXPECT_TRUE(words.insert(c.words).second) << c.words << " twice";
    // Every word before the command's own is a group's.
    std::string_view rest = c.words;
    for (auto space = rest.find(' '); space != std::string_view::npos; space = rest.find(' ')) {
      const std::string_view group = rest.substr(0, space);
      EXPECT_TRUE(std::any_of(report::command_groups.begin(), report::command_groups.end(),
                              [&](const report::command_group& g) { return g.word == group; }))
          << c.words;
      rest.remove_prefix(space + 1);
    }
    const auto word_count = std::count_if(c.parameters.begin(), c.parameters.end(), [](const auto& p) {
      return p.what == report::parameter::kind::word;
    });
    EXPECT_LE(static_cast<std::size_t>(word_count), report::command_input{}.words.size()) << c.words;
    // A command's line starts with its words (a synopsis too wide for the
    // usage goes on below them).
    const std::size_t at = usage.find("\n  " + std::string(c.words) + ' ');
    ASSERT_NE(at, std::string::npos) << c.words;
    const auto part = static_cast<std::size_t>(c.part);
    part_ends.at(part) = std::max(part_ends.at(part), at);
    part_starts.at(part) = std::min(part_starts.at(part), at);
    EXPECT_NE(c.run, nullptr) << c.words;
  }
  for (std::size_t part = 1; part < parts; ++part) EXPECT_LT(part_ends[part - 1], part_starts[part]) << part;
}

// Built anew rather than replaced in place, which the Windows cross
// compiler's overlap warning misreads.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
  std::string result;
  std::size_t from_at = 0;
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, from_at)) {
    result.append(text, from_at, at - from_at);
    result += to;
    from_at = at + from.size();
  }
  result.append(text, from_at);
  text = std::move(result);
}

// The manual's synopsis as the reader sees it: each entry between .br lines
// on one line, the font macros and escapes gone. .B and .I keep their words
// apart; .BR, .RB, .IR and .RI join theirs ("[--csv|--json]").
std::vector<std::string> manual_synopsis(const std::string& page) {
  std::istringstream lines(page);
  std::string line;
  while (std::getline(lines, line) && line != ".SH SYNOPSIS") {
  }
  std::vector<std::string> entries(1);
  while (std::getline(lines, line) && !line.starts_with(".SH")) {
    if (line == ".br") {
      entries.emplace_back();
      continue;
    }
    std::istringstream words(line);
    std::string macro;
    words >> macro;
    const std::vector<std::string> args{std::istream_iterator<std::string>(words), {}};
    std::string text;
    for (const std::string& arg : args) {
      if (!text.empty() && (macro == ".B" || macro == ".I")) text += ' ';
      text += arg;
    }
    for (const std::string_view font : {"\\fB", "\\fR", "\\fI"}) replace_all(text, font, "");
    replace_all(text, "\\-", "-");
    std::string& entry = entries.back();
    if (!entry.empty()) entry += ' ';
    entry += text;
  }
  return entries;
}

/// A synopsis compared as the manual writes it and as the table does: the
/// manual writes a choice as {a|b}, the table as "a | b".
std::string plain_choices(std::string text) {
  std::erase(text, '{');
  std::erase(text, '}');
  replace_all(text, " | ", "|");
  return text;
}

TEST(CommandTable, IsTheManualsSynopsis) {
  std::ifstream file(HOTEL_MANUAL);
  ASSERT_TRUE(file) << HOTEL_MANUAL;
  const std::string page{std::istreambuf_iterator<char>(file), {}};
  constexpr std::string_view forms = " [--csv|--json]";
  constexpr std::string_view help = " [--help]";

  // Each command the manual names, by its words: what follows them, and
  // whether the manual gives it --csv and --json, or --help.
  struct named {
    std::string arguments;
    bool forms = false;
    bool help = false;
  };
  std::vector<std::pair<std::string, named>> manual;
  for (std::string entry : manual_synopsis(page)) {
    ASSERT_TRUE(entry.starts_with("hotel")) << entry;
    entry.erase(0, std::string_view("hotel").size());
    if (entry.empty() || entry == " --help" || entry == " --version") continue;
    entry.erase(0, 1);
    named n;
    if (entry.ends_with(forms)) {
      n.forms = true;
      entry.erase(entry.size() - forms.size());
    }
    if (entry.ends_with(help)) {
      n.help = true;
      entry.erase(entry.size() - help.size());
    }
    // "report {rooms|salon|...}": the commands of a group that take nothing more.
    const auto brace = entry.find(" {");
    const std::string first = entry.substr(0, brace);
    const bool group = std::any_of(report::command_groups.begin(), report::command_groups.end(),
                                   [&](const report::command_group& g) { return g.word == first; });
    if (group && brace != std::string::npos && entry.ends_with('}')) {
      std::istringstream choices(entry.substr(brace + 2, entry.size() - brace - 3));
      for (std::string choice; std::getline(choices, choice, '|');) {
        manual.emplace_back(first + ' ' + choice, n);
      }
      continue;
    }
    manual.emplace_back(plain_choices(entry), n);
  }

  std::set<std::size_t> matched;
  for (const report::command& c : report::commands()) {
    const std::string words(c.words);
    const std::string synopsis = plain_choices(report::synopsis(c));
    const auto found = std::find_if(manual.begin(), manual.end(), [&](const auto& m) {
      return m.first == words || m.first.starts_with(words + ' ');
    });
    if (found == manual.end()) {
      ADD_FAILURE() << "the manual's synopsis lacks " << words;
      continue;
    }
    matched.insert(static_cast<std::size_t>(found - manual.begin()));
    EXPECT_EQ(found->first, synopsis) << words;
    EXPECT_EQ(found->second.forms, c.forms == report::command_forms::csv_or_json) << words;
    EXPECT_FALSE(found->second.help && c.details == nullptr) << words << " takes no --help";
  }
  for (std::size_t at = 0; at < manual.size(); ++at) {
    EXPECT_TRUE(matched.contains(at))
        << "the manual's synopsis names " << manual[at].first << ", which is no command";
  }
  EXPECT_EQ(matched.size(), report::commands().size());
}

}  // namespace
