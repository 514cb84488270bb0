#include "console/screen_copy.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/console.h"

namespace console {

namespace {

/// The glyphs of `count` cells of a row from `column`, a cleared cell as '.'.
std::string cells(const screen_copy& copy, int column, int row, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    const cell& c = copy.at(column + i, row);
    text += c.written() ? std::string(c.glyph()) : ".";
  }
  return text;
}

screen_copy written(std::string_view bytes, window_size size = {}) {
  screen_copy copy(size);
  copy.write(bytes);
  return copy;
}

TEST(ScreenCopy, TextStandsAtTheCursorWhichMovesPastIt) {
  const screen_copy copy = written("\x1b[3;5Hab");
  EXPECT_EQ(cells(copy, 4, 3, 4), ".ab.");
  EXPECT_EQ(copy.cursor(), (std::pair{7, 3}));
  EXPECT_EQ(copy.last_row(), 3);
}

TEST(ScreenCopy, ALineFeedGoesToColumnOneOfTheNextRow) {
  const screen_copy copy = written("\x1b[2;10Hx\ny");
  EXPECT_EQ(copy.at(1, 3).glyph(), "y");
  EXPECT_EQ(copy.cursor(), (std::pair{2, 3}));
}

TEST(ScreenCopy, TheLastColumnWaitsForTheNextCharacterToWrap) {
  const std::string row(80, 'a');
  const screen_copy at_edge = written(row);
  EXPECT_EQ(at_edge.cursor(), (std::pair{80, 1}));
  EXPECT_TRUE(at_edge.wrap_due());
  EXPECT_EQ(at_edge.last_row(), 1);

  const screen_copy past_edge = written(row + "b");
  EXPECT_EQ(past_edge.at(1, 2).glyph(), "b");
  EXPECT_EQ(past_edge.cursor(), (std::pair{2, 2}));
  EXPECT_FALSE(past_edge.wrap_due());

  // A line feed at the edge moves one row only; so does a cursor move cancel the wrap.
  EXPECT_EQ(written(row + "\nc").at(1, 2).glyph(), "c");
  const screen_copy moved = written(row + "\x1b[1;80Hd");
  EXPECT_EQ(moved.at(80, 1).glyph(), "d");
  EXPECT_EQ(moved.last_row(), 1);
}

TEST(ScreenCopy, TheBottomRowScrollsOnlyPastIt) {
  std::string lines = "top";
  for (int i = 2; i <= 25; ++i) lines.append("\nrow").append(std::to_string(i));
  const screen_copy full = written(lines);
  EXPECT_EQ(cells(full, 1, 1, 3), "top");
  EXPECT_EQ(cells(full, 1, 25, 5), "row25");

  const screen_copy scrolled = written(lines + "\nnew");
  EXPECT_EQ(cells(scrolled, 1, 1, 4), "row2");
  EXPECT_EQ(cells(scrolled, 1, 24, 5), "row25");
  EXPECT_EQ(cells(scrolled, 1, 25, 4), "new.");
  EXPECT_EQ(scrolled.cursor(), (std::pair{4, 25}));

  // A wrap on the bottom row scrolls too, and the new row comes cleared.
  const screen_copy wrapped = written("\x1b[25;80Hxy");
  EXPECT_EQ(wrapped.at(80, 24).glyph(), "x");
  EXPECT_EQ(cells(wrapped, 1, 25, 2), "y.");
}

TEST(ScreenCopy, ClearAndEraseEmptyCellsAndLeaveTheCursor) {
  screen_copy copy = written("abc\ndef\x1b[2J");
  EXPECT_EQ(copy.last_row(), 0);
  EXPECT_EQ(copy.cursor(), (std::pair{4, 2}));
  copy.write("\x1b[Hxyz\x1b[1;2H\x1b[K");
  EXPECT_EQ(cells(copy, 1, 1, 3), "x..");
  copy.write("\x1b[1;1Habc\x1b[1;2H\x1b[1K");
  EXPECT_EQ(cells(copy, 1, 1, 3), "..c");
  copy.write("\x1b[2;1Hdef\x1b[1;3H\x1b[J");
  EXPECT_EQ(copy.last_row(), 0);
}

TEST(ScreenCopy, CellsKeepTheColourTheyWereWrittenIn) {
  const screen_copy copy = written("a\x1b[93mb\x1b[39mc\x1b[31md\x1b[0me\x1b[1mf");
  const int expected[] = {-1, 93, -1, 31, -1, -1};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(copy.at(i + 1, 1).colour, expected[i]) << "cell " << i + 1;
}

TEST(ScreenCopy, CursorMovesStayInsideTheWindow) {
  EXPECT_EQ(written("\x1b[30;100H").cursor(), (std::pair{80, 25}));
  EXPECT_EQ(written("\x1b[5;5H\x1b[H").cursor(), (std::pair{1, 1}));
  EXPECT_EQ(written("\x1b[;7H").cursor(), (std::pair{7, 1}));
  EXPECT_EQ(written("x\x1b[?25l").cursor(), (std::pair{2, 1})) << "a private sequence moves nothing";
}

TEST(ScreenCopy, AUtf8CharacterTakesOneCellWhereverItsBytesAreCut) {
  const std::string text = "\xc3\xa9\xe2\x82\xac\xf0\x9f\x8f\xa8z";  // é € 🏨 z
  screen_copy copy;
  for (const char byte : text) copy.write(std::string_view(&byte, 1));
  EXPECT_EQ(copy.at(1, 1).glyph(), "\xc3\xa9");
  EXPECT_EQ(copy.at(2, 1).glyph(), "\xe2\x82\xac");
  EXPECT_EQ(copy.at(3, 1).glyph(), "\xf0\x9f\x8f\xa8");
  EXPECT_EQ(copy.at(4, 1).glyph(), "z");
  EXPECT_EQ(copy.cursor(), (std::pair{5, 1}));
  // A character cut short stands as it came, and the next byte goes on.
  const screen_copy cut = written("\xe2\x82q");
  EXPECT_EQ(cut.at(1, 1).glyph(), "\xe2\x82");
  EXPECT_EQ(cut.at(2, 1).glyph(), "q");
}

TEST(ScreenCopy, EchoShowsControlCharactersAsTheTerminalDoes) {
  screen_copy copy = written("Name: ");
  copy.echo("A\x1b[Bc\x01\x7f\n");
  EXPECT_EQ(cells(copy, 7, 1, 10), "A^[[Bc^A^?");
  EXPECT_EQ(copy.cursor(), (std::pair{1, 2}));
  copy.echo("\tx");
  EXPECT_EQ(copy.at(9, 2).glyph(), "x") << "a tab goes to the next stop of eight";
}

// What a terminal shows after the redraw, read back through a copy that held
// something else: the same cells, colours, cursor and pending wrap.
void expect_redrawn_alike(const screen_copy& original) {
  screen_copy terminal = written("garbage\x1b[93m everywhere\n\n\nmore");
  terminal.write(original.redraw());
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      ASSERT_EQ(terminal.at(column, row), original.at(column, row)) << "cell " << column << "," << row;
    }
  }
  EXPECT_EQ(terminal.cursor(), original.cursor());
  EXPECT_EQ(terminal.wrap_due(), original.wrap_due());
}

TEST(ScreenCopy, ARedrawShowsTheCopyExactly) {
  std::string table;
  for (int i = 0; i < 40; ++i) {
    table += '|';
    table += std::to_string(i);
    table += "\x1b[93m yellow \x1b[39m|\n";
  }
  for (const std::string& bytes : {
           std::string("\x1b[H\x1b[2J\x1b[2;5H\x1b[31m****\x1b[39m\x1b[12;5HEnter: r"),
           std::string("\x1b[3;5H\x1b[93m    \x1b[39m a\x1b[3;7Hx"),  // coloured blanks and a gap
           table,
           std::string(80, 'w'),                   // a wrap due at the end
           std::string("\x1b[25;70Hzzzzzzzzzzz"),  // and one that scrolled
           std::string("\xc3\xa9t\xc3\xa9\n"),
       }) {
    SCOPED_TRACE(bytes);
    expect_redrawn_alike(written(bytes));
  }
}

// The same bytes taken in one at a time, so that nothing is passed over.
screen_copy written_bytewise(std::string_view bytes, window_size size) {
  screen_copy copy(size);
  for (const char byte : bytes) copy.write(std::string_view(&byte, 1));
  return copy;
}

/// `count` numbered lines of `width` characters, each after a line feed.
std::string lines(int count, int width, std::string_view letter = "x") {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += '\n';
    std::string line = std::to_string(i) + ' ';
    while (static_cast<int>(line.size()) < width) line += letter;
    text += line;
  }
  return text;
}

struct scrolled_case {
  std::string_view name;
  std::string bytes;
  window_size size;
};

// Most of a long table scrolls away unseen and is passed over, and the copy
// ends as it would have with every byte taken in: at the bound of line feeds
// that allows it and just short of it, with the old screen still partly in
// view, and whatever the text between the line feeds does.
TEST(ScreenCopy, TextThatScrollsAwayLeavesTheWindowAsEveryByteWould) {
  const window_size small{10, 4};
  const std::string old_screen = "\x1b[H\x1b[2Jold1\nold2\nold3\nold4\x1b[1;1H\x1b[93m";
  const std::vector<scrolled_case> cases{
      {"short of the bound", old_screen + lines(6, 3), small},  // 2 x 4 - 2 line feeds
      {"at the bound", old_screen + lines(7, 3), small},
      {"past the bound", old_screen + lines(40, 3), small},
      {"from the bottom row", "\x1b[4;1Hold" + lines(7, 3), small},
      {"wrapping lines", old_screen + lines(12, 23), small},
      {"a wrap due at the end", old_screen + lines(12, 9) + "x", small},
      {"returns, tabs and backspaces", old_screen + "\n\ra\tb\bc\r\n\t\t\tz" + lines(9, 2) + "\rq\b\bw\t",
       small},
      {"two-byte letters", old_screen + lines(9, 6, "\xc3\xa9"), small},
      {"a letter cut short by a line feed", old_screen + "\xc3" + lines(9, 2) + "\xc3", small},
      {"an escape at the end", old_screen + lines(9, 2) + "\x1b[2;3Hz\x1b[3", small},
      {"one row", "ab" + lines(3, 4), {10, 1}},
      {"two rows", "ab" + lines(3, 4), {10, 2}},
      {"the shipping table",
       std::string("\x1b[H\x1b[2J\x1b[2;33HTaxi\n") + lines(5000, 70, "-") + "\nPress",
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const screen_copy whole = written(c.bytes, c.size);
    const screen_copy bytewise = written_bytewise(c.bytes, c.size);
    EXPECT_EQ(whole.redraw(), bytewise.redraw());
    EXPECT_EQ(whole.cursor(), bytewise.cursor());
    EXPECT_EQ(whole.wrap_due(), bytewise.wrap_due());
    EXPECT_EQ(whole.last_row(), bytewise.last_row());
  }
  // Short of the bound, the old screen's last row still shows past a line
  // written over it; at the bound, no old cell is left.
  EXPECT_EQ(cells(written(old_screen + lines(6, 3), small), 1, 1, 4), "2 x4");
  EXPECT_EQ(cells(written(old_screen + lines(7, 3), small), 1, 1, 4), "3 x.");
}

// A two-byte letter ends with a continuation byte, 0x80 up to 0xBF; a byte
// just outside them cuts the letter short. Drawn again, each stands as written.
TEST(ScreenCopy, ARedrawShowsTwoByteLettersWithContinuationBytesAtTheEdges) {
  const std::string name = "\x1b[5;10HName: \xc3\x80sa \xc3\xbfvind";  // Àsa ÿvind
  const screen_copy copy = written(name);
  EXPECT_EQ(copy.at(16, 5).glyph(), "\xc3\x80");
  EXPECT_EQ(copy.at(20, 5).glyph(), "\xc3\xbf");
  EXPECT_EQ(cells(copy, 16, 5, 9), "\xc3\x80sa \xc3\xbfvind");
  EXPECT_EQ(copy.cursor(), (std::pair{25, 5}));
  expect_redrawn_alike(copy);

  const screen_copy outside = written(
      "\xc3\x7f"
      "a\xc3\xc0"
      "b");
  EXPECT_EQ(outside.at(1, 1).glyph(), "\xc3") << "0x7f is no continuation";
  EXPECT_EQ(outside.at(2, 1).glyph(), "a") << "and shows nothing";
  EXPECT_EQ(outside.at(3, 1).glyph(), "\xc3") << "0xc0 is none either";
  EXPECT_EQ(outside.at(4, 1).glyph(), "\xc0");
  EXPECT_EQ(outside.at(5, 1).glyph(), "b");
  expect_redrawn_alike(outside);
}

// A name with a two-byte letter, then a lead byte and the byte after it: a
// continuation byte (0x80 to 0xBF) ends the letter in one cell, and a byte
// just outside that range cuts it short, so the lead stands alone.
struct continuation_case {
  const char* name;
  std::string after_lead;  ///< the byte after the lead 0xC3
  std::string letter;      ///< the cell the lead starts
  std::string row;         ///< that cell and the two after it, a cleared one as '.'
  int cursor_column;
};

class ContinuationBytes : public ::testing::TestWithParam<continuation_case> {};

TEST_P(ContinuationBytes, EndALetterOrCutItShortAndARepaintShowsTheSame) {
  const auto& c = GetParam();
  const std::string name = "\x1b[2;3HJ\xc3\xb8rn ";  // Jørn
  const screen_copy copy = written(name + "\xc3" + c.after_lead + "z");
  EXPECT_EQ(copy.at(4, 2).glyph(), "\xc3\xb8") << "the name's letter";
  EXPECT_EQ(copy.at(8, 2).glyph(), c.letter);
  EXPECT_EQ(cells(copy, 8, 2, 3), c.row);
  EXPECT_EQ(copy.cursor(), (std::pair{c.cursor_column, 2}));
  expect_redrawn_alike(copy);
}

// 0x7F shows nothing; 0xC0 starts no character and takes a cell of its own.
INSTANTIATE_TEST_SUITE_P(
    ScreenCopy, ContinuationBytes,
    ::testing::Values(continuation_case{"BelowTheLowest", "\x7f", "\xc3", "\xc3z.", 10},
                      continuation_case{"TheLowest", "\x80", "\xc3\x80", "\xc3\x80z.", 10},
                      continuation_case{"TheHighest", "\xbf", "\xc3\xbf", "\xc3\xbfz.", 10},
                      continuation_case{"AboveTheHighest", "\xc0", "\xc3", "\xc3\xc0z", 11}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// The console's own use of its copy.

struct console_copy : ::testing::Test {
  std::istringstream in;
  std::ostringstream out;
  console con{in, out};

  std::string shown() {
    con.out().flush();
    return out.str();
  }
};

TEST_F(console_copy, LearnsWhatTheScreensWriteThroughItsStream) {
  con.clrscr();
  con.gotoxy(5, 2);
  con.textcolor(14);
  con.cprintf("menu");
  con.out() << "\nplain";
  const screen_copy& copy = con.screen();
  EXPECT_EQ(cells(copy, 5, 2, 4), "menu");
  EXPECT_EQ(copy.at(5, 2).colour, 93);
  EXPECT_EQ(cells(copy, 1, 3, 5), "plain");
  EXPECT_EQ(copy.at(1, 3).colour, -1);
  EXPECT_EQ(copy.cursor(), (std::pair{6, 3}));
}

TEST_F(console_copy, ANoticeStandsOnTheLastRowAndGoesWithoutATrace) {
  con.clrscr();
  con.gotoxy(5, 25);
  con.out() << "bottom";
  con.gotoxy(10, 12);
  con.out() << "Prompt: ";
  const screen_copy before = con.screen();

  con.show_notice("Waiting...");
  EXPECT_EQ(cells(con.screen(), 1, 25, 11), "Waiting....");
  EXPECT_EQ(con.screen().cursor(), before.cursor()) << "the cursor stays at the prompt";
  const std::size_t drawn = shown().size();

  con.clear_notice();
  const std::string restore = shown().substr(drawn);
  EXPECT_EQ(restore, before.redraw());
  expect_redrawn_alike(con.screen());
  for (int column = 1; column <= 80; ++column) EXPECT_EQ(con.screen().at(column, 25), before.at(column, 25));
  con.clear_notice();
  EXPECT_EQ(shown().size(), drawn + restore.size()) << "a second clear draws nothing";
}

// A posted notice is part of the screen: a notice shown over it and cleared
// puts it back, and only a clear of the window takes it away.
TEST_F(console_copy, APostedNoticeStaysUntilTheWindowIsCleared) {
  con.clrscr();
  con.gotoxy(10, 12);
  con.out() << "Prompt: ";
  con.post_notice("Receipt 1 paid.");
  EXPECT_EQ(cells(con.screen(), 1, 25, 15), "Receipt 1 paid.");
  EXPECT_EQ(con.screen().cursor(), (std::pair{18, 12}));
  con.clear_notice();
  EXPECT_EQ(cells(con.screen(), 1, 25, 15), "Receipt 1 paid.");
  con.show_notice("Waiting...");
  con.clear_notice();
  EXPECT_EQ(cells(con.screen(), 1, 25, 15), "Receipt 1 paid.");
  con.clrscr();
  EXPECT_FALSE(con.screen().at(1, 25).written());
}

TEST_F(console_copy, ANoticeGoesOnTheFirstRowWhenTheCursorIsOnTheLast) {
  con.clrscr();
  con.gotoxy(1, 25);
  con.out() << "Last: ";
  con.show_notice("Waiting...");
  EXPECT_EQ(cells(con.screen(), 1, 1, 10), "Waiting...");
  EXPECT_EQ(cells(con.screen(), 1, 25, 6), "Last: ");
}

TEST_F(console_copy, ANoticeKeepsOffTheLastColumn) {
  con.clrscr();
  con.show_notice(std::string(79, 'n'));
  EXPECT_EQ(cells(con.screen(), 1, 25, 80), std::string(79, 'n').append("."));
  con.clear_notice();
  con.show_notice(std::string(80, 'n'));
  EXPECT_EQ(cells(con.screen(), 1, 25, 80), std::string(79, 'n').append("."));
  EXPECT_FALSE(con.screen().wrap_due());
}

TEST_F(console_copy, LeavingPutsTheCursorBelowTheLowestRowDrawn) {
  con.clrscr();
  con.gotoxy(5, 14);
  con.out() << "lowest";
  con.gotoxy(5, 3);
  con.leave();
  EXPECT_EQ(con.screen().cursor(), (std::pair{1, 15}));
  EXPECT_TRUE(shown().ends_with("\x1b[14;1H\n"));
}

}  // namespace

}  // namespace console
