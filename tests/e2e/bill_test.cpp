// The Bill screen as the clerk meets it: the real program under a
// pseudo-terminal, read back cell by cell, with information.txt checked byte
// for byte before and after the key that ends the bill.

#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "screen_session.h"
#include "terminal_session.h"

namespace {

using e2e::continue_prompt;
using e2e::expect_text;
using e2e::key_prompt;
using e2e::main_prompt;
using e2e::normal;
using e2e::placed;
using e2e::red;
using e2e::yellow;
using namespace std::chrono_literals;

// Both prompts end in a blank where the answer is typed. Rows read back have no trailing blanks,
// so tests that expect a prompt with no answer after it cut the last character off.
constexpr std::string_view count_prompt = "How many rooms you want to pay ? ";
constexpr std::string_view room_prompt = "Please input the room number: ";

/// A guest record as the files hold it.
struct guest {
  int room;
  std::string first, family, city, telephone;
  char type;
  std::string charge;  ///< in its stored text form
  int days;

  // Joins the fields with single blanks and ends with a newline. The charge goes in as the text
  // given, so "80.5" stays "80.5" and the result can be compared with the file byte for byte.
  [[nodiscard]] std::string line() const {
    return std::to_string(room) + " " + first + " " + family + " " + city + " " + telephone + " " + type +
           " " + charge + " " + std::to_string(days) + "\n";
  }
};

// Keeps the order of the vector, which lets a test state the expected file order by listing the
// guests. An empty vector gives an empty string.
std::string lines(const std::vector<guest>& guests) {
  std::string text;
  for (const auto& g : guests) text += g.line();
  return text;
}

/// Guests of rooms first, first + 1, ..., each charged 100 a day for 1 day.
std::vector<guest> numbered(int first, int count) {
  std::vector<guest> guests;
  for (int room = first; room < first + count; ++room) {
    // A room from here adds exactly 100 to the sub total, so three paid rooms give 300.
    // numbered(101, 2) starts with the line "101 Guest101 Old Bergen 777 S 100 1".
    guests.push_back({room, "Guest" + std::to_string(room), "Old", "Bergen", "777", 'S', "100", 1});
  }
  return guests;
}

/// `text` right-aligned in `width` columns, whole when it is wider.
std::string right(std::string_view text, int width) {
  // The size is made signed so that the comparison and subtraction below work for a width smaller
  // than the text, or even negative, as record_row can pass. The padding is converted back to
  // unsigned only once it is known not to be below 0.
  const auto size = static_cast<int>(text.size());
  return std::string(static_cast<std::size_t>(width > size ? width - size : 0), ' ') + std::string(text);
}

// The widths add up to 70 and there are nine bars, so the row is 79 columns wide. These widths are
// fixed, while the word cells of record_row vary, so the bars of the two need not line up.
std::string header_row() {
  const std::pair<std::string_view, int> columns[] = {{"NO.", 4},   {"First Name", 12}, {"Family Name", 12},
                                                      {"City", 10}, {"Telephone", 15},  {"Type", 5},
                                                      {"Price", 6}, {"Days", 6}};
  std::string row = "|";
  for (const auto& [title, width] : columns) row += right(title, width) + "|";
  return row;
}

/// The record row: the words in 13 - L, 13 - L, 11 - L and 16 - L columns.
std::string record_row(const guest& g) {
  // The width shrinks as the word grows. "Anna" gets 13 - 4 = 9 columns, five of them blank, but a
  // word of 7 letters gets 6 and is printed whole without padding. From there on the cell grows
  // with the word.
  const auto shrunk = [](int base, const std::string& word) { return base - static_cast<int>(word.size()); };
  return "|" + right(std::to_string(g.room), 4) + "|" + right(g.first, shrunk(13, g.first)) + "|" +
         right(g.family, shrunk(13, g.family)) + "|" + right(g.city, shrunk(11, g.city)) + "|" +
         right(g.telephone, shrunk(16, g.telephone)) + "|" + right(std::string(1, g.type), 5) + "|" +
         right(g.charge, 6) + "|" + right(std::to_string(g.days), 6) + "|";
}

// One column shorter than the rule below, which is 1 + 77 + 1 = 79 columns and so as wide as the
// header row.
const std::string top_rule(78, '_');
const std::string rule = "|" + std::string(77, '_') + "|";

/// The five amounts of a bill summary, and the total to collect, to the cent.
struct amounts {
  // Kept as text because the screen is compared as text. The first five carry at most six
  // significant digits and no trailing zeros, while the last has two decimals: 600 is shown as
  // "600" and then as "600.00".
  std::string_view sub_total, discount, tax, service_tax, total, collect;
};

// The bill when none of the rooms asked for has a record. Tests expect it together with the "is
// empty" line.
constexpr amounts nothing{"0", "0", "0", "0", "0", "0.00"};

// Column, row and text of some menu lines, both counted from 1. It is a sample: rows 5 to 7 and 9
// to 10 are not listed, so a test using it says nothing about them.
constexpr placed main_menu[] = {
    {5, 2, "****************************************************************"},
    {28, 3, "Corvalen Hotal."},
    {28, 4, "R-> Reservation."},
    {28, 8, "Q-> Quit."},
    {5, 11, "****************************************************************"},
    {5, 12, main_prompt},
};

// The helpers that drive the program return bool, so a test can wrap them in ASSERT_TRUE and stop
// at the first prompt that fails to come. The expect_ helpers use EXPECT and go on, so one run
// reports every row that differs.
class bill_e2e : public e2e::screen_session {
 protected:
  /// Chooses B and pays `rooms`, one answer per prompt; true at the key wait.
  bool pay(const std::vector<int>& rooms) {
    // The program must be at the main menu, so start() or a press_key() that succeeded comes
    // first. The count sent is the size of `rooms`, which keeps the number of prompts and answers
    // equal.
    s().send("b\n");
    if (!reply(count_prompt, std::to_string(rooms.size()))) return false;
    for (const int room : rooms) {
      if (!reply(room_prompt, std::to_string(room))) return false;
    }
    // Stops with the bill on screen and the last key still to be pressed. The records are still in
    // information.txt here; press_key() is the step that removes them.
    return await(key_prompt);
  }

  /// Presses a key at the key wait; true when the main menu is back.
  bool press_key() {
    // The namespace is spelled out because this member hides the function of the same name.
    // Waiting for the main prompt matters to callers: they read information.txt right after, when
    // the program has finished with it.
    e2e::press_key(s(), "x");
    return await(main_prompt);
  }

  /// Expects the bill summary whose first rule stands on `row`.
  void expect_summary(int row, const amounts& a) const {
    // The summary takes nine rows, from `row` to the key prompt on row + 8. With one record in the
    // table it starts on row 11, so the key prompt stands on row 19.
    const std::string hyphens(22, '-');
    EXPECT_EQ(s().row_text(row), hyphens);
    EXPECT_EQ(s().row_text(row + 1), "Sub Total : " + std::string(a.sub_total));
    EXPECT_EQ(s().row_text(row + 2), "Discount : " + std::string(a.discount));
    EXPECT_EQ(s().row_text(row + 3), "Tax : " + std::string(a.tax));
    EXPECT_EQ(s().row_text(row + 4), "Service Tax : " + std::string(a.service_tax));
    EXPECT_EQ(s().row_text(row + 5), "Total : " + std::string(a.total));
    EXPECT_EQ(s().row_text(row + 6), hyphens);
    EXPECT_EQ(s().row_text(row + 7), "To collect : " + std::string(a.collect));
    EXPECT_EQ(s().row_text(row + 8), key_prompt);
    EXPECT_EQ(s().colour_at(1, row + 1), normal);
    // Columns count from 1, so a prompt of n characters fills columns 1 to n and leaves the cursor
    // in n + 1.
    EXPECT_EQ(s().cursor(), (std::pair{static_cast<int>(key_prompt.size()) + 1, row + 8}));
  }

  /// Expects the title, top rule, header row and rule on rows 3 to 6.
  void expect_table_head() const {
    EXPECT_EQ(s().row_text(3), std::string(32, ' ') + "Customer Information");
    EXPECT_EQ(s().row_text(4), top_rule);
    EXPECT_EQ(s().row_text(5), header_row());
    EXPECT_EQ(s().row_text(6), rule);
    // The title follows 32 blanks, so column 33 is its first letter; a blank cell would say
    // nothing about the colour of the text.
    EXPECT_EQ(s().colour_at(33, 3), normal);
    EXPECT_EQ(s().colour_at(1, 5), normal);
  }

  /// Expects the record rows of `shown`, each with its rule, from row 7 on.
  void expect_records(const std::vector<guest>& shown) const {
    // A record takes two rows, so the second starts on row 9 and the third on row 11. Rows after
    // the last one are not looked at, so a caller that cares where the table ends also checks the
    // summary's place.
    int row = 7;
    for (const auto& g : shown) {
      EXPECT_EQ(s().row_text(row), record_row(g));
      EXPECT_EQ(s().row_text(row + 1), rule);
      row += 2;
    }
  }
};

// Adds a parameter to the existing fixture, so TEST_P bodies can use both GetParam() and the
// helpers pay() and expect_summary().
template <typename Param>
class bill_table : public bill_e2e, public ::testing::WithParamInterface<Param> {};

// Turns the `name` of a case into the suffix of the test's name. GoogleTest wants these unique
// within a suite and made of letters, digits and underscores.
constexpr auto case_name = [](const auto& test) { return std::string(test.param.name); };

using Bill = bill_e2e;

// Three days at 150 make a sub total of 450. The fields also match what give_customer() and a
// single room booking store, which the booking test relies on.
const guest anna{101, "Anna", "Berg", "Oslo", "555", 'S', "150", 3};

// One bill: what the file holds, which rooms are paid and what the summary must show. `rows` is 2
// for a room with a record and 1 for a room shown as empty, summed over the rooms.
struct amount_case {
  const char* name;
  std::vector<guest> stored;
  std::vector<int> paid;
  int rows;  ///< table lines below the header's rule
  amounts expected;
};

using BillAmounts = bill_table<amount_case>;

TEST_P(BillAmounts, FollowTheTierOfTheSubTotal) {
  const auto& c = GetParam();
  s().write_file("information.txt", lines(c.stored));
  start();
  ASSERT_TRUE(pay(c.paid));
  // Row 7 is the first below the header's rule, and two more rows lie between the table and the
  // summary. One record gives 7 + 2 + 2 = 11, one empty room 10, two records 13.
  expect_summary(7 + c.rows + 2, c.expected);
}

// The sub total of such a room is charge times days, so charged(101, "250", 2) lands exactly on
// 500.
guest charged(int room, std::string charge, int days) {
  return {room, "Anna", "Berg", "Oslo", "555", 'S', std::move(charge), days};
}

// In the expected values tax is 15% and service tax 5% of the sub total, while the discount is 0
// up to 500, 10% up to 1000, 15% up to 5000 and 20% above. So 1000 gives 1000 - 100 + 150 + 50 =
// 1100, and above 5000 discount and taxes cancel out. A negative sub total takes the 10% tier. The
// last case adds 250 and 2 x 250.0625 to reach 750.125, the same amount as the single room before
// it.
INSTANTIATE_TEST_SUITE_P(
    SubTotals, BillAmounts,
    ::testing::Values(amount_case{"UpperBoundOfTheFirstTier",
                                  {charged(101, "250", 2)},
                                  {101},
                                  2,
                                  {"500", "0", "75", "25", "600", "600.00"}},
                      amount_case{"UpperBoundOfTheSecondTier",
                                  {charged(101, "500", 2)},
                                  {101},
                                  2,
                                  {"1000", "100", "150", "50", "1100", "1100.00"}},
                      amount_case{"UpperBoundOfTheThirdTier",
                                  {charged(101, "1000", 5)},
                                  {101},
                                  2,
                                  {"5000", "750", "750", "250", "5250", "5250.00"}},
                      // Just past each upper bound the next tier's factors apply.
                      amount_case{"JustPastTheFirstTier",
                                  {charged(101, "500.5", 1)},
                                  {101},
                                  2,
                                  {"500.5", "50.05", "75.075", "25.025", "550.55", "550.55"}},
                      amount_case{"JustPastTheSecondTier",
                                  {charged(101, "1000.5", 1)},
                                  {101},
                                  2,
                                  {"1000.5", "150.075", "150.075", "50.025", "1050.53", "1050.53"}},
                      amount_case{"JustPastTheThirdTier",
                                  {charged(101, "5000.5", 1)},
                                  {101},
                                  2,
                                  {"5000.5", "1000.1", "750.075", "250.025", "5000.5", "5000.50"}},
                      amount_case{"AboveTheThirdTier",
                                  {charged(101, "2000", 3)},
                                  {101},
                                  2,
                                  {"6000", "1200", "900", "300", "6000", "6000.00"}},
                      // The first tier starts just above 0.
                      amount_case{"JustAboveZeroTakesTheFirstTier",
                                  {charged(101, "0.5", 1)},
                                  {101},
                                  2,
                                  {"0.5", "0", "0.075", "0.025", "0.6", "0.60"}},
                      amount_case{"ZeroWhenNoPaidRoomIsFound", {charged(101, "150", 3)}, {102}, 1, nothing},
                      amount_case{"NegativeTakesTheSecondTier",
                                  {charged(101, "-100", 1)},
                                  {101},
                                  2,
                                  {"-100", "-10", "-15", "-5", "-110", "-110.00"}},
                      // 1.1 instead of the second tier's factor would show 825.138.
                      amount_case{"SecondTierTotalFactorJustBelowOnePointOne",
                                  {charged(101, "750.125", 1)},
                                  {101},
                                  2,
                                  {"750.125", "75.0125", "112.519", "37.5063", "825.137", "825.14"}},
                      amount_case{"SumOfTheRoomsPaid",
                                  {charged(101, "250", 1), charged(102, "250.0625", 2)},
                                  {102, 101},
                                  4,
                                  {"750.125", "75.0125", "112.519", "37.5063", "825.137", "825.14"}}),
    case_name);

// The guests are chosen around the length where padding runs out: words of 6 and 7 letters for the
// names, 5 and 6 for the city, 7 and 8 digits for the telephone.
TEST_F(Bill, RecordRowsShrinkTheirWordCellsByTheWordLength) {
  const std::vector<guest> stored{
      anna,
      {102, "Nadine", "Bergman", "Paris", "5551234", 'S', "150", 3},
      {103, "Matthew", "Hansen", "Berlin", "55512345", 'D', "80.5", 2},
      {104, "Konstantinopoulosian", "Berg", "Oslo", "555", 'T', "1234.57", 10},
  };
  // Pins the case where the width goes negative: 13 - 20 = -7. The name must then be printed
  // whole, neither cut nor padded.
  ASSERT_EQ(stored[3].first.size(), 20u);
  s().write_file("information.txt", lines(stored));
  start();
  ASSERT_TRUE(pay({101, 102, 103, 104}));
  expect_table_head();
  EXPECT_EQ(header_row().size(), 79u);
  expect_records(stored);
  // The widths as the clerks know them, spelled out.
  EXPECT_EQ(s().row_text(7), "| 101|     Anna|     Berg|   Oslo|          555|    S|   150|     3|");
  const std::string row102 = s().row_text(9);
  const std::string row103 = s().row_text(11);
  // "Nadine" has 6 letters in 7 columns and keeps one blank; "Bergman" has 7 letters for 6 columns
  // and keeps none. The telephone gets 16 - 7 = 9 columns, so two blanks.
  EXPECT_NE(row102.find("| Nadine|Bergman| Paris|  5551234|"), std::string::npos) << row102;
  EXPECT_NE(row103.find("|Matthew| Hansen|Berlin|55512345|"), std::string::npos) << row103;
  EXPECT_EQ(s().row_text(13),
            "| 104|Konstantinopoulosian|     Berg|   Oslo|          555|    T|1234.57|    10|");
  EXPECT_EQ(s().colour_at(2, 7), normal);
}

// A search that only moved forward through the file would miss 102 and 101 after finding 103. The
// table must follow the order typed, not the order stored.
TEST_F(Bill, FindsRoomsTypedInReverseFileOrderAndRemovesThemAll) {
  const auto stored = numbered(101, 4);
  s().write_file("information.txt", lines(stored));
  start();
  ASSERT_TRUE(pay({103, 102, 101}));
  expect_records({stored[2], stored[1], stored[0]});
  // Three records fill rows 7 to 12, which puts the summary on 7 + 6 + 2 = 15.
  expect_summary(15, {"300", "0", "45", "15", "360", "360.00"});
  ASSERT_TRUE(press_key());
  EXPECT_EQ(s().read_file("information.txt"), stored[3].line());
  // rooms.txt is the scratch file of the rewrite and must not be left behind.
  EXPECT_FALSE(s().file_exists("rooms.txt"));
}

TEST_F(Bill, PayingTwoOfFiveLeavesTheOtherThreeInOrder) {
  const auto stored = numbered(101, 5);
  s().write_file("information.txt", lines(stored));
  start();
  ASSERT_TRUE(pay({104, 102}));
  ASSERT_TRUE(press_key());
  // The order of payment, 104 before 102, has no effect on the file: 101, 103 and 105 stay as they
  // were stored.
  EXPECT_EQ(s().read_file("information.txt"), lines({stored[0], stored[2], stored[4]}));
}

TEST_F(Bill, PayingTheOnlyRoomRemovesTheFileUntilReservationCreatesItAgain) {
  s().write_file("information.txt", anna.line());
  start();
  ASSERT_TRUE(pay({101}));
  ASSERT_TRUE(press_key());
  // When no record is left the file is removed, not kept empty.
  EXPECT_FALSE(s().file_exists("information.txt"));

  // With no file at all the bill still runs: the room counts as empty, the amounts are zero, and
  // the key at the end must not create the file.
  ASSERT_TRUE(pay({101}));
  EXPECT_EQ(s().row_text(7), "The room 101 is empty.");
  expect_summary(10, nothing);
  ASSERT_TRUE(press_key());
  EXPECT_FALSE(s().file_exists("information.txt"));

  // Opening Reservation and leaving it at once with q is enough to bring back an empty file.
  s().send("r\n");
  ASSERT_TRUE(reply("Enter the Type of Room you want: ", "q"));
  ASSERT_TRUE(await(main_prompt));
  EXPECT_TRUE(s().file_exists("information.txt"));
  EXPECT_EQ(s().read_file("information.txt"), "");
}

TEST_F(Bill, RoomWithoutARecordIsShownEmptyAndTheFileKeepsAllItsRecords) {
  const std::string stored = lines(numbered(101, 2));
  s().write_file("information.txt", stored);
  start();
  ASSERT_TRUE(pay({150}));
  expect_table_head();
  EXPECT_EQ(s().row_text(7), "The room 150 is empty.");
  // An empty room takes a single line with no rule under it, unlike a record, so the summary
  // starts on row 10 and not 11.
  EXPECT_EQ(s().row_text(8), "");
  expect_summary(10, nothing);
  ASSERT_TRUE(press_key());
  EXPECT_EQ(s().read_file("information.txt"), stored);
}

TEST_F(Bill, RoomNumbersTypedOnOneLineAnswerThePromptsInTurn) {
  const auto stored = numbered(101, 4);
  s().write_file("information.txt", lines(stored));
  start();
  s().send("b\n");
  ASSERT_TRUE(reply(count_prompt, "3"));
  // All three numbers go out as the answer to the first prompt, with a double blank between two of
  // them. Nothing is sent for the next two prompts, which must still be shown and take their
  // answers from the rest of the line.
  ASSERT_TRUE(reply(room_prompt, "103 101  104"));
  ASSERT_TRUE(await(room_prompt));
  ASSERT_TRUE(await(room_prompt));
  ASSERT_TRUE(await(key_prompt));
  expect_records({stored[2], stored[0], stored[3]});
  ASSERT_TRUE(press_key());
  EXPECT_EQ(s().read_file("information.txt"), stored[1].line());
}

// Starts without information.txt, so the records come from the booking alone. One customer with
// two rooms makes two lines that differ in the room number.
TEST_F(Bill, FindsTheRecordsOfBookingsMadeInTheSameRun) {
  start();
  s().send("r\n");
  ASSERT_TRUE(reply("Enter the Type of Room you want: ", "s"));
  ASSERT_TRUE(reply("you need?", "2"));
  ASSERT_TRUE(give_customer());
  ASSERT_TRUE(reply("Room NO.: ", "101"));
  ASSERT_TRUE(reply("Room NO.: ", "102"));
  ASSERT_TRUE(reply("Another Reservation? (Y/N)", "n"));
  ASSERT_TRUE(await(main_prompt));
  guest second = anna;
  second.room = 102;
  // Checked before paying, so that a booking stored wrongly is not mistaken for a fault of the
  // bill.
  ASSERT_EQ(s().read_file("information.txt"), anna.line() + second.line());

  ASSERT_TRUE(pay({102}));
  expect_records({second});
  // The booking was for 3 days at 150: 450 + 67.5 + 22.5 = 540. The other room of the same
  // customer is not charged.
  expect_summary(11, {"450", "0", "67.5", "22.5", "540", "540.00"});
  ASSERT_TRUE(press_key());
  EXPECT_EQ(s().read_file("information.txt"), anna.line());
}

// Eleven rooms: the prompts fill rows 16 to 24, then rows 16 and 17 again,
// wiped first; row 25 stays empty, so nothing scrolls the main menu away, and
// every answer is taken.
TEST_F(Bill, PromptsAreYellowBelowTheRedMainMenuAndStayInsideTheConsole) {
  s().write_file("information.txt", lines(numbered(101, 11)));
  start();
  s().send("b\n");
  ASSERT_TRUE(await(count_prompt));
  for (const auto& [column, row, text] : main_menu) expect_text(s(), column, row, text, red);
  expect_text(s(), 5, 15, count_prompt, yellow);
  EXPECT_EQ(s().cursor(), (std::pair{5 + static_cast<int>(count_prompt.size()), 15}));
  s().send("11\n");
  // Four blanks, because the prompt starts in column 5, and no answer after it.
  const std::string shown_alone = "    " + std::string(room_prompt.substr(0, room_prompt.size() - 1));
  for (int i = 0; i < 11; ++i) {
    // Prompts 0 to 8 use rows 16 to 24; prompt 9 returns to row 16 and prompt 10 to row 17.
    const int row = 16 + i % 9;
    ASSERT_TRUE(await(room_prompt));
    expect_text(s(), 5, row, room_prompt, yellow);
    // The whole row is compared, so on the second pass an answer left over from the first, such as
    // the 101 on row 16, would show up here.
    EXPECT_EQ(s().row_text(row), shown_alone) << "prompt " << i;
    EXPECT_EQ(s().cursor(), (std::pair{5 + static_cast<int>(room_prompt.size()), row}));
    EXPECT_EQ(s().row_text(25), "");
    // At the last prompt the menu and the count prompt must have survived the wrap. Row 18 still
    // holds the third answer, 103, because no prompt has returned to it yet.
    if (i == 10) {
      for (const auto& [column, r, text] : main_menu) expect_text(s(), column, r, text, red);
      expect_text(s(), 5, 15, count_prompt, yellow);
      EXPECT_EQ(s().row_text(18), "    " + std::string(room_prompt) + "103");
    }
    s().send(std::to_string(101 + i) + "\n");
  }
  ASSERT_TRUE(await(key_prompt));
  ASSERT_TRUE(press_key());
  EXPECT_FALSE(s().file_exists("information.txt"));
}

TEST_F(Bill, SomethingElseThanANumberIsAskedAgainInPlace) {
  s().write_file("information.txt", anna.line());
  start();
  s().send("b\n");
  ASSERT_TRUE(reply(count_prompt, "two rooms"));
  ASSERT_TRUE(await(count_prompt));
  // An exact match of the row shows that the refused words are gone and not merely followed by a
  // second prompt.
  EXPECT_EQ(s().row_text(15), "    " + std::string(count_prompt.substr(0, count_prompt.size() - 1)));
  expect_text(s(), 5, 15, count_prompt, yellow);
  // Why, on the row below, where the first room-number prompt then stands.
  EXPECT_EQ(s().row_text(16), "    That is not a number.");
  s().send("1\n");
  ASSERT_TRUE(reply(room_prompt, "one-o-one"));
  ASSERT_TRUE(await(room_prompt));
  // The room prompt has replaced the earlier note on row 16, and its own note stands one row
  // lower.
  EXPECT_EQ(s().row_text(16), "    " + std::string(room_prompt.substr(0, room_prompt.size() - 1)));
  EXPECT_EQ(s().row_text(17), "    That is not a number.");
  s().send("101\n");
  // A refused answer does not use up the count: one room was asked for, and the first valid number
  // leads straight to the key wait.
  ASSERT_TRUE(await(key_prompt));
  expect_records({anna});
  ASSERT_TRUE(press_key());
  EXPECT_FALSE(s().file_exists("information.txt"));
}

TEST_F(Bill, RoomAlreadyOnThisBillIsAskedAgainWithANoteAndChargedOnce) {
  const auto stored = numbered(101, 3);
  s().write_file("information.txt", lines(stored));
  start();
  s().send("b\n");
  ASSERT_TRUE(reply(count_prompt, "2"));
  ASSERT_TRUE(reply(room_prompt, "102"));
  ASSERT_TRUE(reply(room_prompt, "102"));
  ASSERT_TRUE(await(room_prompt));
  // The note and the cursor are checked as well as the prompt, so the test waits until the program
  // is reading input and has finished drawing.
  ASSERT_TRUE(s().wait_for_read());
  // The prompt stands again on its row, the refused answer gone, and the note below it.
  EXPECT_EQ(s().row_text(16), "    " + std::string(room_prompt) + "102");
  EXPECT_EQ(s().row_text(17), "    " + std::string(room_prompt.substr(0, room_prompt.size() - 1)));
  expect_text(s(), 5, 17, room_prompt, yellow);
  expect_text(s(), 5, 18, "Room 102 is already on this bill", yellow);
  EXPECT_EQ(s().cursor(), (std::pair{5 + static_cast<int>(room_prompt.size()), 17}));
  // The repeated 102 did not count as the second room, so this answer completes the bill. Two
  // rooms at 100 make 200, not 300.
  s().send("103\n");
  ASSERT_TRUE(await(key_prompt));
  ASSERT_TRUE(s().wait_for_read());
  expect_records({stored[1], stored[2]});
  expect_summary(13, {"200", "0", "30", "10", "240", "240.00"});
  ASSERT_TRUE(press_key());
  EXPECT_EQ(s().read_file("information.txt"), stored[0].line());
}

// Some strings are split in two because a hex escape takes in every hex digit after it: "\x9b2J"
// in one piece would be read as a longer number, not as the byte 9b followed by "2J".
TEST_F(Bill, StoredEscapeSequencesNeverReachTheTerminal) {
  // A file edited by hand: a window title, a cursor hidden, a screen cleared
  // by a raw C1 CSI, and a device report asked for by one in UTF-8.
  const std::vector<guest> stored{{104, "\x1b]2;Owned\x07", "\x1b[?25l",
                                   "Oslo\x9b"
                                   "2J",
                                   "\xc2\x9b"
                                   "6n",
                                   'S', "150", 3},
                                  anna};
  s().write_file("information.txt", lines(stored));
  start();
  ASSERT_TRUE(pay({104, 101}));
  ASSERT_TRUE(s().wait_for_read());
  expect_table_head();
  // Each control character is one '?', and the widths count what is shown.
  EXPECT_EQ(s().row_text(7), "| 104|?]2;Owned?| ?[?25l|Oslo?2J|          ?6n|    S|   150|     3|");
  EXPECT_EQ(s().row_text(9), record_row(anna));
  expect_summary(13, {"900", "90", "135", "45", "990", "990.00"});
  // The raw bytes are searched because a control sequence that took effect would leave no text in
  // the cells. The program draws with sequences of its own, so the list names particular ones and
  // not the bare escape character.
  const std::string& raw = s().raw_output();
  for (const std::string_view sent : {"\x1b]", "\x07", "\x1b[?25l", "\x9b", "\x1b[6n"}) {
    EXPECT_EQ(raw.find(sent), std::string::npos) << "the program sent a stored control character";
  }
  ASSERT_TRUE(press_key());
  EXPECT_FALSE(s().file_exists("information.txt"));
}

TEST_F(Bill, StoredControlCharactersOfUnpaidRoomsKeepTheirBytes) {
  const guest hostile{104, "\x1b]2;Owned\x07", "Berg", "Oslo\x9b", "555", 'S', "150", 3};
  s().write_file("information.txt", lines({hostile, anna}));
  start();
  ASSERT_TRUE(pay({101}));
  ASSERT_TRUE(press_key());
  // The '?' belongs to the display alone. The rewrite must copy the bytes of a record that stays,
  // or paying one room would alter another guest's data.
  EXPECT_EQ(s().read_file("information.txt"), hostile.line());
}

TEST_F(Bill, InformationIsUnchangedUntilTheKeyIsPressed) {
  const auto stored = numbered(101, 2);
  s().write_file("information.txt", lines(stored));
  start();
  ASSERT_TRUE(pay({101}));
  ASSERT_TRUE(s().wait_for_read());
  EXPECT_EQ(s().row_text(19), key_prompt);
  // The bill is already on screen, yet neither the file nor a scratch file may show it. This is
  // what makes leaving at the key wait harmless to the records.
  EXPECT_EQ(s().read_file("information.txt"), lines(stored));
  EXPECT_FALSE(s().file_exists("rooms.txt"));
  ASSERT_TRUE(press_key());
  EXPECT_EQ(s().read_file("information.txt"), stored[1].line());
}

TEST_F(Bill, CtrlCAtTheKeyWaitLeavesWithoutPaying) {
  const std::string stored = lines(numbered(101, 2));
  s().write_file("information.txt", stored);
  start();
  ASSERT_TRUE(pay({101}));
  // The prompt can be on screen before the terminal has changed mode, so the test waits for the
  // mode itself before sending a control key.
  ASSERT_TRUE(e2e::await_key_mode(s()));
  s().send("\x03");  // Ctrl-C, which the terminal turns into SIGINT
  // 128 plus the signal number is the shell's convention for a program ended by a signal; SIGINT
  // is 2, so 130.
  EXPECT_EQ(s().wait_exit(), 128 + SIGINT);
  EXPECT_EQ(s().read_file("information.txt"), stored);
  EXPECT_FALSE(s().file_exists("rooms.txt"));
}

// The terminal's flow control keys stop and start its output; neither is the
// key that pays.
TEST_F(Bill, CtrlSAndCtrlQAtTheKeyWaitDoNotPay) {
  const auto stored = numbered(101, 2);
  s().write_file("information.txt", lines(stored));
  start();
  ASSERT_TRUE(pay({101}));
  ASSERT_TRUE(e2e::await_key_mode(s()));
  s().send("\x13");  // Ctrl-S
  s().send("\x11");  // Ctrl-Q
  // That nothing happens cannot be awaited as a prompt can, so the test gives the program a fixed
  // time in which a wrong reaction would show.
  s().settle(200ms);
  EXPECT_TRUE(s().running());
  // The main prompt was printed before the bill began, so the search starts from the last key
  // prompt; the whole output would always contain a match.
  EXPECT_EQ(s().raw_output().find(main_prompt, s().raw_output().rfind(key_prompt)), std::string::npos);
  EXPECT_EQ(s().read_file("information.txt"), lines(stored));
  // An ordinary key still pays, which shows that the output was resumed and the key wait was not
  // used up.
  ASSERT_TRUE(press_key());
  EXPECT_EQ(s().read_file("information.txt"), stored[1].line());
}

TEST_F(Bill, FileThatCannotBeRewrittenSaysSoBeforeTheMainMenu) {
  const std::string stored = lines(numbered(101, 2));
  s().write_file("information.txt", stored);
  // A directory where the scratch file belongs: no replacement can be made.
  std::filesystem::create_directory(s().dir() / "rooms.txt");
  start();
  ASSERT_TRUE(pay({101}));
  // The free function is used here because the fixture's press_key() would wait for the main menu,
  // and the error message has to come first.
  e2e::press_key(s(), "x");
  ASSERT_TRUE(await("Error writing the file"));
  ASSERT_TRUE(s().wait_for_read());
  // The message goes on the row below the key prompt, and the bill stays in view above it.
  EXPECT_EQ(s().row_text(20), "Error writing the file");
  EXPECT_EQ(s().row_text(21), continue_prompt);
  EXPECT_EQ(s().row_text(19), key_prompt);
  EXPECT_EQ(s().read_file("information.txt"), stored);
  // This key answers the continue prompt and leads back to the main menu. The file is read once
  // more after it, since the failed payment must not be tried again on the way.
  ASSERT_TRUE(press_key());
  EXPECT_EQ(s().read_file("information.txt"), stored);
}

}  // namespace
