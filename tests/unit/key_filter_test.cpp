// The terminal's line input with the escape sequences of keys taken out: what
// the prompts read when the clerk presses an arrow or a function key, and
// that everything else reaches them as it was typed.

#include <gtest/gtest.h>

#include <cstdint>
#include <istream>
#include <iterator>
#include <sstream>
#include <string>

#include "console/key_sequence.h"

namespace console {

namespace {

// Reads the filter to its end the way a raw reader would: stream buffer iterators skip no white
// space, so blanks and line breaks count in the comparison. The filter works on the source by
// reference, so the source is declared first and outlives it.
std::string filtered(const std::string& typed) {
  std::stringbuf source(typed);
  key_filter_streambuf filter(source);
  return {std::istreambuf_iterator<char>(&filter), std::istreambuf_iterator<char>()};
}

struct filter_case {
  const char* name;
  std::string typed;
  std::string read;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// filter_case. A failure then shows the case's name.
void PrintTo(const filter_case& c, std::ostream* out) { *out << c.name; }

class KeyFilter : public ::testing::TestWithParam<filter_case> {};

TEST_P(KeyFilter, DropsWholeKeySequencesOnly) { EXPECT_EQ(filtered(GetParam().typed), GetParam().read); }

// Has the shape of an arrow key with parameters, but 43 bytes run from the escape to the A; the
// filter must give them all back.
const std::string long_parameters = "\x1b[" + std::string(40, '1') + "A\n";

// The names become test names, so they must be unique, of letters and digits. A sequence that
// breaks off is returned whole: "\x1b[1\n" keeps its line break too. In "\x1b\x1b[A\n" the second
// escape starts a key of its own, and only the first is left.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyFilter,
    ::testing::Values(
        // Keys: nothing of them is read.
        filter_case{"Up", "\x1b[A\n", "\n"}, filter_case{"Down", "\x1b[B\n", "\n"},
        filter_case{"F1", "\x1bOP\n", "\n"}, filter_case{"Delete", "\x1b[3~\n", "\n"},
        filter_case{"CtrlUp", "\x1b[1;5A\n", "\n"}, filter_case{"ShiftF1", "\x1bO2P\n", "\n"},
        filter_case{"LinuxConsoleF1", "\x1b[[A\n", "\n"}, filter_case{"AltX", "\x1bx\n", "\n"},
        filter_case{"KeysInARow", "\x1b[A\x1b[B\x1bOP\x1b[D\n", "\n"},
        filter_case{"KeysAmongAnswers", "r\x1b[A 2\x1bOQ Anna\n", "r 2 Anna\n"},
        // Everything else passes as typed.
        filter_case{"TypeAhead", "r\ns 1 Anna Berg\n", "r\ns 1 Anna Berg\n"},
        filter_case{"LoneEscape", "\x1b\n", "\x1b\n"}, filter_case{"EscapeAtTheEnd", "x\x1b", "x\x1b"},
        filter_case{"EscapeThenAKey", "\x1b\x1b[A\n", "\x1b\n"},
        filter_case{"CutShortByTheLineEnd", "\x1b[1\n", "\x1b[1\n"},
        filter_case{"CutShortByTheEnd", "7\x1b[", "7\x1b["}, filter_case{"NoFinalByte", "\x1bO\n", "\x1bO\n"},
        filter_case{"TooLongForAKey", long_parameters, long_parameters},
        filter_case{"EscapeThenUtf8", "\x1b\xc3\xa9\n", "\x1b\xc3\xa9\n"},
        filter_case{"ControlCharacters", "a\x01\x7f\tb\n", "a\x01\x7f\tb\n"}),
    [](const auto& test) { return std::string(test.param.name); });

// Formatted reads through the filter: the first line shrinks to a bare line break, which >> skips
// along with the blank before 37. An escape let through would stop the number from being read,
// since it is no white space. After 'r' the Down key vanishes, leaving the line break and then the
// end.
TEST(KeyFilter, APromptReadsTheAnswerAfterTheKeys) {
  std::stringbuf source("\x1b[A\n\x1bOP 37\nr\x1b[B\n");
  key_filter_streambuf filter(source);
  std::istream in(&filter);
  std::int32_t number = 0;
  char letter = 0;
  ASSERT_TRUE(in >> number);
  EXPECT_EQ(number, 37);
  ASSERT_TRUE(in >> letter);
  EXPECT_EQ(letter, 'r');
  EXPECT_EQ(in.get(), '\n');
  EXPECT_EQ(in.get(), std::istream::traits_type::eof());
}

}  // namespace

}  // namespace console
