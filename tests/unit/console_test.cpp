#include "console/console.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

namespace console {

namespace {

// Each read uses up one of the keys and fails once none is left: with keys = 1 the first read
// succeeds and the second reports the end. The default of 0 fails at once.
struct fixed_terminal : terminal {
  window_size window;
  int keys = 0;
  explicit fixed_terminal(window_size w) : window(w) {}
  [[nodiscard]] window_size size() const override { return window; }
  [[nodiscard]] bool has_keyboard() const override { return true; }
  [[nodiscard]] bool read_key() override { return keys-- > 0; }
};

// Members are built in the order declared, so the streams must stay above con, which is
// constructed from them.
struct console_on_strings : ::testing::Test {
  std::istringstream in;
  std::ostringstream out;
  console con{in, out};
};

TEST(ConsolePalette, MapsPcColoursToTheirOwnSgrCodes) {
  // The PC palette has blue at 1 and red at 4, SGR the reverse: 1 gives 34 and 4 gives 31. Colours
  // 8 to 15 are the bright forms, 60 higher, so 9 gives 94.
  const int expected[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
  for (int colour = 0; colour < 16; ++colour) {
    EXPECT_EQ(sgr_foreground(colour), expected[colour]) << "colour " << colour;
  }
  EXPECT_EQ(sgr_foreground(-1), -1);
  EXPECT_EQ(sgr_foreground(16), -1);
}

TEST_F(console_on_strings, ColouredPrintReturnsToTheNormalColour) {
  con.textcolor(4);
  con.cprintf("menu");
  con.out() << "plain";
  con.out().flush();
  EXPECT_EQ(out.str(), "\x1b[31mmenu\x1b[39mplain");
}

TEST_F(console_on_strings, YellowIsTheBrightSgrCode) {
  con.textcolor(14);
  con.cprintf("x");
  con.out().flush();
  EXPECT_EQ(out.str(), "\x1b[93mx\x1b[39m");
}

TEST(Console, NoColourWritesTextOnly) {
  std::istringstream in;
  std::ostringstream out;
  console con{in, out, false};
  con.textcolor(4);
  con.cprintf("menu");
  // Switching colour off drops only the colour codes; cursor moves are still written. The call
  // takes the column first, the escape sequence the row first.
  con.gotoxy(2, 3);
  con.out().flush();
  EXPECT_EQ(out.str(), "menu\x1b[3;2H");
}

TEST_F(console_on_strings, ClearScreenHomesTheCursor) {
  con.clrscr();
  con.out().flush();
  EXPECT_EQ(out.str(), "\x1b[H\x1b[2J");
}

struct outside_case {
  int column;
  int row;
};

class GotoxyOutsideTheWindow : public ::testing::TestWithParam<outside_case> {};

TEST_P(GotoxyOutsideTheWindow, IsIgnored) {
  std::istringstream in;
  std::ostringstream out;
  // In a window of 100 by 30, column 101 and row 31 are the first positions past the edge.
  fixed_terminal term({100, 30});
  console con{in, out, true, &term};
  con.gotoxy(GetParam().column, GetParam().row);
  con.out().flush();
  EXPECT_EQ(out.str(), "");
}

INSTANTIATE_TEST_SUITE_P(Positions, GotoxyOutsideTheWindow,
                         ::testing::Values(outside_case{0, 5}, outside_case{5, 0}, outside_case{-3, 2},
                                           outside_case{101, 1}, outside_case{1, 31}),
                         [](const auto& test) {
                           // GoogleTest allows no minus sign in a test name, so (-3, 2) becomes
                           // ColumnMinus3Row2.
                           const auto number = [](int n) {
                             return (n < 0 ? "Minus" : "") + std::to_string(std::abs(n));
                           };
                           return "Column" + number(test.param.column) + "Row" + number(test.param.row);
                         });

TEST(Console, GotoxyReachesTheReportedCorners) {
  std::istringstream in;
  std::ostringstream out;
  fixed_terminal term({100, 30});
  console con{in, out, true, &term};
  con.gotoxy(1, 1);
  con.gotoxy(100, 30);
  con.out().flush();
  EXPECT_EQ(out.str(), "\x1b[1;1H\x1b[30;100H");
}

// Only the first move is inside the window; the other two are one past an edge and write nothing.
TEST_F(console_on_strings, WithoutATerminalTheWindowIs80By25) {
  con.gotoxy(80, 25);
  con.gotoxy(81, 25);
  con.gotoxy(80, 26);
  con.out().flush();
  EXPECT_EQ(out.str(), "\x1b[25;80H");
}

TEST_F(console_on_strings, StreamAndColouredOutputKeepTheirOrder) {
  con.out() << "a";
  con.textcolor(14);
  con.cprintf("b");
  con.out() << "c\n";
  con.gotoxy(1, 2);
  con.out() << "d";
  con.out().flush();
  EXPECT_EQ(out.str(), "a\x1b[93mb\x1b[39mc\n\x1b[2;1Hd");
}

TEST(Console, KeyWaitWithoutKeyboardTakesOneCharacterOfInput) {
  std::istringstream in("xyz");
  std::ostringstream out;
  console con{in, out};
  con.getch();
  // The first wait took just the x. The next one takes z, and the third finds the input used up.
  EXPECT_EQ(in.get(), 'y');
  con.getch();
  EXPECT_THROW(con.getch(), end_of_input);
}

TEST(Console, KeyWaitReadsTheTerminalAndEndsWithIt) {
  std::istringstream in("unused");
  std::ostringstream out;
  fixed_terminal term({80, 25});
  term.keys = 1;
  console con{in, out, true, &term};
  con.getch();
  EXPECT_THROW(con.getch(), end_of_input);
  // The stream still begins with its first letter, so neither wait, not even the failed one, fell
  // back to it.
  EXPECT_EQ(in.get(), 'u');
}

TEST(Console, ToupperChangesLettersOnly) {
  EXPECT_EQ(console::toupper('r'), 'R');
  EXPECT_EQ(console::toupper('Q'), 'Q');
  EXPECT_EQ(console::toupper('1'), '1');
  // This byte is negative where char is signed, and must come back unchanged.
  EXPECT_EQ(console::toupper('\xe9'), '\xe9');
}

}  // namespace

TEST(BelowScreen, LeavesTheNormalColourOnAFreshLineBelowTheLowestRow) {
  const struct {
    int last_row;
    // Row 0 gives no cursor move, only the colour reset and a new line.
    std::string_view bytes;
  } cases[] = {
      {0, "\x1b[0m\r\n"},
      {1, "\x1b[0m\x1b[1;1H\r\n"},
      {25, "\x1b[0m\x1b[25;1H\r\n"},
      {2147483647, "\x1b[0m\x1b[2147483647;1H\r\n"},
  };
  for (const auto& c : cases) {
    below_screen_space space{};
    EXPECT_EQ(below_screen(c.last_row, space), c.bytes) << "last row " << c.last_row;
  }
}

}  // namespace console
