// The main menu's way out: Q hands its status back to the caller once the
// console has left the screen, so the program closes everything it holds on
// its way out instead of ending on the spot. And each other letter, in either
// case, opens its own screen.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "screen_fixture.h"

namespace {

constexpr std::string_view clear = "\x1b[2J";
// The console's leave(): the cursor to the start of the row below the menu's
// prompt, on row 12.
constexpr std::string_view left_below_menu = "\x1b[12;1H\n";

struct quit_case {
  const char* name;
  const char* typed;
  std::size_t menus;  // how many times the menu was drawn
};

class MenuQuit : public screen_test, public ::testing::WithParamInterface<quit_case> {};

TEST_P(MenuQuit, ReturnsStatusOneAfterLeavingTheScreen) {
  type(GetParam().typed);
  EXPECT_EQ(hotel_.menu(), 1);
  const std::string out = output();
  EXPECT_EQ(occurrences(out, clear), GetParam().menus);
  ASSERT_GE(out.size(), left_below_menu.size());
  EXPECT_EQ(out.substr(out.size() - left_below_menu.size()), left_below_menu);
}

INSTANTIATE_TEST_SUITE_P(Letters, MenuQuit,
                         ::testing::Values(quit_case{"WithItsLineBreak", "q\n", 1},
                                           quit_case{"AtTheVeryEndOfInput", "Q", 1},
                                           quit_case{"BeforeMoreInputLeftUnread", "  q\nb\n", 1},
                                           quit_case{"AfterALetterOfNoScreen", "x\nQ\n", 2}),
                         [](const ::testing::TestParamInfo<quit_case>& param) { return param.param.name; });

class MenuEnd : public screen_test {};

TEST_F(MenuEnd, EndOfInputBeforeAnyQIsNoQuit) {
  type("x\n");
  EXPECT_THROW(static_cast<void>(hotel_.menu()), console::end_of_input);
}

struct letter_case {
  const char* name;
  const char* typed;
  std::string_view drawn;  // a text of that screen and of no other
};

void PrintTo(const letter_case& c, std::ostream* out) { *out << c.name; }

class MenuLetter : public screen_test, public ::testing::WithParamInterface<letter_case> {};

TEST_P(MenuLetter, OpensItsScreen) {
  // The input ends inside the screen, after the menu was drawn once.
  type(GetParam().typed);
  EXPECT_THROW(static_cast<void>(hotel_.menu()), console::end_of_input);
  const std::string out = output();
  EXPECT_EQ(occurrences(out, "Enter your choose: "), 1U);
  EXPECT_NE(out.find(GetParam().drawn, out.find("Enter your choose: ")), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(
    Letters, MenuLetter,
    ::testing::Values(letter_case{"R", "R\n", "Reservation"}, letter_case{"LowerR", "r\n", "Reservation"},
                      letter_case{"A", "A\n", "* Accounting *"},
                      letter_case{"LowerA", "a\n", "* Accounting *"}, letter_case{"S", "S\n", "Taxi->T"},
                      letter_case{"LowerS", "s\n", "Taxi->T"},
                      letter_case{"B", "B\n", "How many rooms you want to pay ?"},
                      letter_case{"LowerB", "b\n", "How many rooms you want to pay ?"}),
    [](const ::testing::TestParamInfo<letter_case>& param) { return std::string(param.param.name); });

}  // namespace
