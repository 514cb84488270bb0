// The Shipping screen's amount and the Accounting screen's hours, held to
// the amounts whose cents the files keep exactly: each bound from both sides,
// a refused figure asked again after its one line, placed so that it ends
// within the screen's 80 columns.

#include <gtest/gtest.h>

#include <charconv>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "screen_fixture.h"
#include "screens/hotel.h"

namespace {

// The largest amount below this bound, 9999999999999.99, has 15 significant digits, as many as a
// double carries from text and back unchanged. The test searches the output for these three texts,
// so they must match the screens' wording to the letter.
constexpr std::string_view amount_line = "An amount must be below 10000000000000 to be kept to the cent.";
constexpr std::string_view fee_line = "The hotel's fee on it would be too large to be kept to the cent.";
constexpr std::string_view pay_line = "The pay for these hours would be too large to be kept to the cent.";

/// The column at which the cursor was placed last before `at` in `out`.
int column_before(const std::string& out, std::size_t at) {
  // The last cursor move before the text decides its column, so the result holds only when nothing
  // is printed between the two. The move reads ESC [ row ; column H: the number is taken from
  // behind the semicolon, and from_chars stops at the H.
  const std::size_t placed = out.rfind("\x1b[", at);
  const std::size_t semicolon = out.find(';', placed);
  int column = 0;
  std::from_chars(out.data() + semicolon + 1, out.data() + at, column);
  return column;
}

// Each name becomes part of a test name, so it must be unique and hold only letters, digits or
// underscores.
struct figure_case {
  const char* name;
  void (screens::hotel::*screen)();
  const char* file;
  const char* typed;        ///< the letter, the figures, and the key wait's line
  std::string_view reason;  ///< the line before the figure is asked again; empty when it is taken
  // Compared as a prefix: a text ending in a newline fixes the whole line, one ending in a space
  // leaves the figures after it open.
  const char* stored;       ///< how the file's one line starts
};

class BranchFigureLimits : public screen_test, public ::testing::WithParamInterface<figure_case> {};

TEST_P(BranchFigureLimits, RefuseWithTheirReasonWithinTheScreen) {
  const figure_case& c = GetParam();
  type(c.typed);
  (hotel_.*c.screen)();
  const std::string out = output();
  const std::string stored = read_file(c.file);
  EXPECT_TRUE(stored.starts_with(c.stored)) << stored;
  // The first newline is also the last character, so the refused figure left no line of its own
  // beside the accepted one.
  EXPECT_EQ(stored.find('\n'), stored.size() - 1) << stored;
  // All three lines are counted in every case, so a refusal for the wrong reason fails too; with
  // an empty reason none may appear.
  for (const std::string_view line : {amount_line, fee_line, pay_line}) {
    EXPECT_EQ(occurrences(out, line), line == c.reason ? 1u : 0u) << line << '\n' << out;
  }
  if (c.reason.empty()) return;
  const std::size_t at = out.find(c.reason);
  ASSERT_NE(at, std::string::npos);
  // Columns count from 1, so the last character stands at start + length - 1. The 66 characters of
  // pay_line can start at column 15 at the latest: 15 + 66 - 1 = 80.
  EXPECT_LE(column_before(out, at) + static_cast<int>(c.reason.size()) - 1, 80) << out;
}

constexpr auto shipping = &screens::hotel::shipping;
constexpr auto accounting = &screens::hotel::accounting;

INSTANTIATE_TEST_SUITE_P(Bounds, BranchFigureLimits,
                         ::testing::Values(figure_case{"TaxiJustBelowTheAmountLimit",
                                                       shipping,
                                                       "shipping.txt",
                                                       "t\n9999999999999.99\n\n",
                                                       {},
                                                       "Taxi 9999999999999.99 "},
                                           figure_case{"TaxiAtTheAmountLimit", shipping, "shipping.txt",
                                                       "t\n1e13\n100\n\n", amount_line, "Taxi 100 10\n"},
                                           figure_case{"TaxiAfter1e308", shipping, "shipping.txt",
                                                       "t\n1e308\n100\n\n", amount_line, "Taxi 100 10\n"},
                                           figure_case{"TakenBackAtTheAmountLimit", shipping, "shipping.txt",
                                                       "t\n-1e13\n-100\n\n", amount_line, "Taxi -100 -10\n"},
                                           figure_case{"ShipperFeeJustBelowTheLimit",
                                                       shipping,
                                                       "shipping.txt",
                                                       "s\n9e12\n\n",
                                                       {},
                                                       "Shipper 9e+12 9.9e+12\n"},
                                           figure_case{"ShipperFeePastTheLimit", shipping, "shipping.txt",
                                                       "s\n9.1e12\n10\n\n", fee_line, "Shipper 10 11\n"},
                                           figure_case{"PayJustBelowTheLimit",
                                                       accounting,
                                                       "accounting.txt",
                                                       "s\n1.5e12\n\n\n",
                                                       {},
                                                       "S 1.5e+12 2.4e+12 9.6e+12\n"},
                                           figure_case{"PayPastTheLimit", accounting, "accounting.txt",
                                                       "s\n1.6e12\n8\n\n\n", pay_line, "S 8 12.8 51.2\n"},
                                           figure_case{"HoursAfter1e308", accounting, "accounting.txt",
                                                       "s\n1e308\n8\n\n\n", pay_line, "S 8 12.8 51.2\n"}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
