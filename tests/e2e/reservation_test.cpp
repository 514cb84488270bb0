// The Reservation screen as the clerk meets it: the real program under a
// pseudo-terminal, read back cell by cell, with the data files checked byte
// for byte afterwards.

#include <gtest/gtest.h>
#include <termios.h>

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "screen_session.h"
#include "terminal_session.h"

namespace {

using e2e::continue_prompt;
using e2e::customer_answers;
using e2e::placed;
using e2e::red;
using e2e::yellow;
using namespace std::chrono_literals;

// This prompt has 33 characters. Drawn from column 25 it ends in column 57, which is why the
// cursor is expected at column 58 on row 13.
constexpr std::string_view menu_prompt = "Enter the Type of Room you want: ";
constexpr std::string_view another = "Another Reservation? (Y/N)";
constexpr std::string_view conflict = "The party time is conflicted.Please choose another time.";

// Each entry is column, row and text, both counted from 1. Rows 1, 2 and 12 have no entry because
// they must stay empty; the first menu test checks them.
constexpr placed room_menu[] = {
    {30, 3, "*******************"}, {30, 4, "Reservation"}, {30, 5, " --------------- "},
    {30, 6, "S->Single"},           {30, 7, "D->Double"},   {30, 8, "T->Triple"},
    {30, 9, "C->Salon "},           {30, 10, "Q->Quit "},   {30, 11, "*******************"},
    {25, 13, menu_prompt},
};

/// `count` guest records of type `type` for rooms first, first + 1, ...
std::string guests(char type, int first, int count) {
  // The upper bound is exclusive, so guests('S', 100, 100) fills rooms 100 to 199. One record
  // reads "150 Old Guest Bergen 777 S 80 2". The type is free of the room number, so a test can
  // store a room under a type that its number does not belong to.
  std::string lines;
  for (int room = first; room < first + count; ++room) {
    lines += std::to_string(room) + " Old Guest Bergen 777 " + type + " 80 2\n";
  }
  return lines;
}

/// The record of a room booked with the answers give_customer types.
std::string anna(int room, char type) {
  // These values must stay equal to the answers give_customer types and to the rows in
  // expect_summary. The tests compare whole files, so one changed blank or a missing line break
  // fails them.
  return std::to_string(room) + " Anna Berg Oslo 555 " + type + " 150 3\n";
}

// Helpers that can fail midway return bool, so that the calling test can wrap them in ASSERT_TRUE
// and stop there. A fatal assertion inside a helper would end only the helper, and the test would
// go on typing at the wrong prompt.
class reservation_e2e : public e2e::screen_session {
 protected:
  /// Starts the program on the files seeded so far and chooses R.
  void enter() {
    // Files must be written before this call if the program is to find them when the screen opens.
    start();
    // A fatal failure recorded inside start() ends start() alone. Without this check the letter
    // would be sent to a program that may not be running.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(choose("r", menu_prompt));
  }

  /// Chooses `letter`, asks for `rooms` and answers the customer prompts.
  bool start_booking(std::string_view letter, std::string_view rooms) {
    // The letter goes out without waiting for one fixed prompt, since the wording that follows
    // differs by type: "How many single bed you need?" or "How many bed you need?". The next line
    // matches the ending they share. On success the program has all the customer's answers, and
    // the caller carries on with the room numbers.
    s().send(std::string(letter) + "\n");
    return reply("you need?", rooms) && give_customer();
  }

  // Counts in everything the program has written since it started, so text that a later redraw
  // cleared from the screen still counts. `text` must not be empty, because the search moves on by
  // its length.
  [[nodiscard]] std::size_t count(std::string_view text) const {
    std::size_t n = 0;
    const std::string& raw = s().raw_output();
    for (auto at = raw.find(text); at != std::string::npos; at = raw.find(text, at + text.size())) ++n;
    return n;
  }

  /// Waits for the key wait before the summary, drawn whole; the summary must
  /// not have come yet. The row of the wait prompt, 0 when it did not come.
  int await_continue() {
    // Seeing the prompt is not enough: a summary printed right behind it could still be on its
    // way. Once the program sits in its read, whatever it was going to draw before the key is
    // there to be checked.
    if (!await(continue_prompt) || !s().wait_for_read()) return 0;
    const std::string& raw = s().raw_output();
    // The search begins at the last wait prompt because an earlier cycle may already have printed
    // its summary and question. Searching from the start would find that older question and fail
    // in the tests that book twice.
    EXPECT_EQ(raw.find(another, raw.rfind(continue_prompt)), std::string::npos)
        << "the summary waits for the key";
    const int row = row_starting(continue_prompt);
    EXPECT_NE(row, 0);
    EXPECT_EQ(s().colour_at(1, row), e2e::normal);
    // A prompt of n characters that starts in column 1 leaves the cursor in column n + 1.
    EXPECT_EQ(s().cursor(), (std::pair{static_cast<int>(continue_prompt.size()) + 1, row}));
    return row;
  }

  /// Presses a key at that wait and waits for the summary.
  bool press_key_for_summary() {
    // Call this only after await_continue has succeeded; a key sent earlier could be taken as the
    // answer to another prompt.
    e2e::press_key(s());
    return await(another);
  }

  void expect_text(int column, int row, std::string_view text, int colour) const {
    // The namespace must be named here. Inside the class the plain name finds this member first,
    // which takes no session, and the call would not compile.
    e2e::expect_text(s(), column, row, text, colour);
  }

  /// Expects the summary of a booking by give_customer whose last room is `room`.
  void expect_summary(std::string_view room) const {
    // Nothing in the summary helpers waits, so the caller must first have awaited the question
    // below the rows. Only the last room appears: a booking of 201, 202 and 203 is checked with
    // "203". Pass "0" for a visit that gave the customer's data but stored no room.
    expect_summary_rows({"First Name of Customer is:Anna", "Family Name of Customer : Berg",
                         "City Name : Oslo", "Telephone number : 555", "Charge Per Day :150",
                         "Number of Days of Reservation : 3",
                         "The Room Number Which is Reserved is:" + std::string(room)});
  }

  /// Expects the summary of a visit that booked no room yet: empty names and zeros.
  void expect_empty_summary() const {
    // row_text drops trailing blanks: an empty value leaves its label without the last blank.
    expect_summary_rows({"First Name of Customer is:", "Family Name of Customer :", "City Name :",
                         "Telephone number :", "Charge Per Day :0", "Number of Days of Reservation : 0",
                         "The Room Number Which is Reserved is:0"});
  }

  /// Expects `rows` on rows 1 to 7 in the normal colour, the question on row 8 in yellow, nothing below.
  void expect_summary_rows(const std::array<std::string, 7>& rows) const {
    // Screen rows count from 1 and the array from 0, so row 7, the room number, is rows[6]. A
    // colour of -1 means that no colour is set.
    for (int row = 1; row <= 7; ++row) {
      EXPECT_EQ(s().row_text(row), rows[static_cast<std::size_t>(row - 1)]);
      EXPECT_EQ(s().colour_at(1, row), -1);
    }
    expect_text(1, 8, another, yellow);
    EXPECT_EQ(s().row_text(9), "");
  }
};

// Joins the screen helpers to a table of cases. Each alias below gives its table a suite name of
// its own, which keeps the cases of one table from running through the tests of another.
template <typename Param>
class reservation_table : public reservation_e2e, public ::testing::WithParamInterface<Param> {};

// Works for any case type with a `name` field. GoogleTest builds the test's name from it, so names
// must be unique within a table and hold only letters, digits and underscores.
constexpr auto case_name = [](const auto& test) { return std::string(test.param.name); };

using Reservation = reservation_e2e;

TEST_F(Reservation, RoomMenuTextsAreYellowAtTheirPositions) {
  enter();
  ASSERT_TRUE(s().wait_for_read());
  for (const auto& [column, row, text] : room_menu) expect_text(column, row, text, yellow);
  // Column 25 plus the 33 characters of the prompt gives 58.
  EXPECT_EQ(s().cursor(), (std::pair{58, 13}));
  EXPECT_EQ(s().row_text(1), "");
  EXPECT_EQ(s().row_text(2), "");
  EXPECT_EQ(s().row_text(12), "");
}

// `stored` is a std::string because guests() builds it at run time; the other texts are literals,
// which live as long as the program. `text` must be the full row without trailing blanks, since it
// is compared with the whole row and not searched for in it.
struct availability_case {
  const char* name;
  std::string stored;
  const char* letter;
  int row;  ///< the row of the text below the menu letter's line
  const char* text;
};

using ReservationAvailability = reservation_table<availability_case>;

TEST_P(ReservationAvailability, IsCountedFromTheStoredRecords) {
  const auto& c = GetParam();
  s().write_file("information.txt", c.stored);
  enter();
  s().send(std::string(c.letter) + "\n");
  ASSERT_TRUE(await(c.text));
  // The awaited text may arrive before the rest of the screen, so the rows are read only once the
  // program waits for input.
  ASSERT_TRUE(s().wait_for_read());
  EXPECT_EQ(s().row_text(c.row), c.text);
  EXPECT_EQ(s().colour_at(1, c.row), -1);
}

// Holds room 150 as a single and rooms 250 and 251 as doubles, which leaves 100 - 1 = 99 singles,
// 200 - 2 = 198 doubles and all 100 triples.
const std::string one_single_two_doubles = guests('S', 150, 1) + guests('D', 250, 2);

// The totals are the sizes of the number ranges: 100 to 199, 200 to 399 and 400 to 499. The
// letters mix both cases on purpose of coverage: either must open the same type. With a full type
// the refusal stands on row 15, where the question would have been.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReservationAvailability,
    ::testing::Values(
        availability_case{"EmptySingle", "", "S", 14, "Total single bed available is 100"},
        availability_case{"EmptyDouble", "", "d", 14, "Total double bed available is 200"},
        availability_case{"EmptyTriple", "", "t", 14, "Total triple bed available is 100"},
        availability_case{"EmptyQuestion", "", "s", 15, "How many single bed you need?"},
        availability_case{"SomeSingle", one_single_two_doubles, "s", 14, "Total single bed available is 99"},
        availability_case{"SomeDouble", one_single_two_doubles, "D", 14, "Total double bed available is 198"},
        availability_case{"SomeTriple", one_single_two_doubles, "T", 14, "Total triple bed available is 100"},
        availability_case{"SomeTripleQuestion", one_single_two_doubles, "T", 15, "How many bed you need?"},
        availability_case{"FullSingle", guests('S', 100, 100), "s", 15,
                          "Sorry,No Room available,Try at YMCA"}),
    case_name);

// `below` and `above` are the nearest numbers outside the range, first - 1 and last + 1, so a
// bound that is off by one shows up as a wrong refusal or a wrong booking.
struct range_case {
  const char* name;
  const char* letter;
  char type;
  int below, first, last, above;
  std::string_view message;
};

using ReservationRange = reservation_table<range_case>;

TEST_P(ReservationRange, RefusesNumbersOutsideAndTakesBothBounds) {
  const auto& c = GetParam();
  enter();
  // Two rooms are asked for, so that the lower and the upper bound can both be booked in one
  // visit.
  ASSERT_TRUE(start_booking(c.letter, "2"));
  for (const int refused : {c.below, c.above}) {
    ASSERT_TRUE(reply("Room NO.: ", std::to_string(refused)));
    ASSERT_TRUE(await(c.message));
    ASSERT_TRUE(s().wait_for_read());
    const int row = row_starting(c.message);
    ASSERT_NE(row, 0);
    expect_text(1, row, c.message, yellow);
    expect_text(1, row + 1, "Room NO.: ", yellow);
    // Each refused number is followed by the valid one beside it. For singles the answers are 99,
    // 100, 200, 199, and rooms 100 and 199 are stored in that order.
    const int accepted = refused == c.below ? c.first : c.last;
    s().send(std::to_string(accepted) + "\n");
  }
  ASSERT_TRUE(await("The Reservation Is Finished"));
  ASSERT_TRUE(await(another));
  EXPECT_EQ(s().read_file("information.txt"), anna(c.first, c.type) + anna(c.last, c.type));
  // One message for each refused number. A third would mean that a bound itself had been refused.
  EXPECT_EQ(count(c.message), 2u);
}

INSTANTIATE_TEST_SUITE_P(EachType, ReservationRange,
                         ::testing::Values(range_case{"Single", "s", 'S', 99, 100, 199, 200,
                                                      "You Should Choose The Number Between 100 And 199"},
                                           range_case{"Double", "d", 'D', 199, 200, 399, 400,
                                                      "YOU Should Choose The Number Between 200 And 399"},
                                           range_case{"Triple", "t", 'T', 399, 400, 499, 500,
                                                      "You should Choose The Number Between 400 And 499"}),
                         case_name);

// The stored type differs from the one being booked, so the type's own count is untouched and only
// the room number can cause the refusal. Room taken + 1 must be free and inside the type's range.
struct occupied_case {
  const char* name;
  const char* letter;
  char type;
  std::string stored;  ///< holds `taken`, under another room type
  int taken;
  std::string_view message;
};

using ReservationOccupied = reservation_table<occupied_case>;

TEST_P(ReservationOccupied, RefusesANumberAnyRecordHoldsAndAsksAgain) {
  const auto& c = GetParam();
  s().write_file("information.txt", c.stored);
  enter();
  ASSERT_TRUE(start_booking(c.letter, "1"));
  ASSERT_TRUE(reply("Room NO.: ", std::to_string(c.taken)));
  ASSERT_TRUE(await(c.message));
  // The refusal costs none of the rooms asked for: the same room is asked for again, and 151 is
  // stored after 150 was refused.
  ASSERT_TRUE(reply("Room NO.: ", std::to_string(c.taken + 1)));
  ASSERT_TRUE(await(another));
  EXPECT_EQ(s().read_file("information.txt"), c.stored + anna(c.taken + 1, c.type));
  expect_summary(std::to_string(c.taken + 1));
}

INSTANTIATE_TEST_SUITE_P(EachType, ReservationOccupied,
                         ::testing::Values(occupied_case{"Single", "S", 'S', guests('T', 150, 1), 150,
                                                         "You Should Choose Other Room.This is occupied."},
                                           occupied_case{"Double", "D", 'D', guests('S', 300, 1), 300,
                                                         "You must choose other room.This is occupied."},
                                           occupied_case{"Triple", "T", 'T', guests('D', 450, 1), 450,
                                                         "You Should choose other room.This is occupied."}),
                         case_name);

// The file starts without records, so 150 can be occupied only through the first room of this same
// booking. The check must therefore see rooms stored moments ago, not just those present when the
// screen opened.
TEST_F(Reservation, TwoRoomsCannotShareANumber) {
  enter();
  ASSERT_TRUE(start_booking("s", "2"));
  ASSERT_TRUE(reply("Room NO.: ", "150"));
  ASSERT_TRUE(reply("Room NO.: ", "150"));
  ASSERT_TRUE(await("You Should Choose Other Room.This is occupied."));
  ASSERT_TRUE(reply("Room NO.: ", "151"));
  ASSERT_TRUE(await(another));
  // Three prompts for two rooms: 150 accepted, 150 refused, 151 accepted.
  EXPECT_EQ(count("Room NO.: "), 3u);
  EXPECT_EQ(s().read_file("information.txt"), anna(150, 'S') + anna(151, 'S'));
}

// The older triple record must come first and unchanged, which shows that new records are appended
// and the file is not rewritten in another order.
TEST_F(Reservation, ThreeDoublesAppendThreeRecordsInOrder) {
  s().write_file("information.txt", guests('T', 400, 1));
  enter();
  ASSERT_TRUE(start_booking("d", "3"));
  for (const char* room : {"201", "202", "203"}) ASSERT_TRUE(reply("Room NO.: ", room));
  ASSERT_TRUE(await("The Reservation Is Finished"));
  ASSERT_TRUE(await(another));
  EXPECT_EQ(count(continue_prompt), 0u) << "a booking that went as it should goes straight on";
  EXPECT_EQ(s().read_file("information.txt"),
            guests('T', 400, 1) + anna(201, 'D') + anna(202, 'D') + anna(203, 'D'));
  expect_summary("203");
}

TEST_F(Reservation, RoomNumberAskedAgainInYellowAfterANonNumber) {
  enter();
  ASSERT_TRUE(start_booking("t", "1"));
  ASSERT_TRUE(reply("Room NO.: ", "four"));
  ASSERT_TRUE(await("Room NO.: "));
  ASSERT_TRUE(s().wait_for_read());
  // The echoed answer makes this row unique. Searching for the prompt alone would also match the
  // one asked again two rows further down.
  const int row = row_starting("Room NO.: four");
  ASSERT_NE(row, 0);
  EXPECT_EQ(s().row_text(row + 1), "That is not a number.");
  expect_text(1, row + 2, "Room NO.: ", yellow);
  // The prompt is 10 characters long, so the cursor stands in column 11.
  EXPECT_EQ(s().cursor(), (std::pair{11, row + 2}));
  s().send("401\n");
  ASSERT_TRUE(await(another));
  EXPECT_EQ(s().read_file("information.txt"), anna(401, 'T'));
}

struct none_wanted_case {
  const char* name;
  const char* rooms;
};

using ReservationNoneWanted = reservation_table<none_wanted_case>;

// A count below 1 is refused, with its reason on the row below the answer,
// before the customer is asked anything.
TEST_P(ReservationNoneWanted, IsAskedAgainBeforeTheCustomer) {
  enter();
  // start_booking is not used here because it would go on to the customer prompts, and these must
  // not appear until the count is accepted.
  s().send("s\n");
  ASSERT_TRUE(reply("you need?", GetParam().rooms));
  ASSERT_TRUE(await("A booking is for at least 1 room."));
  ASSERT_TRUE(await("How many single bed you need?"));
  ASSERT_TRUE(s().wait_for_read());
  EXPECT_EQ(count("First Name : "), 0u);
  const int row = row_starting("A booking is for at least 1 room.");
  ASSERT_NE(row, 0);
  // The terminal echoes the answer directly behind the question, so for the count 0 this row reads
  // "How many single bed you need?0".
  EXPECT_EQ(s().row_text(row - 1), "How many single bed you need?" + std::string(GetParam().rooms));
  EXPECT_EQ(s().row_text(row + 1), "How many single bed you need?");
  s().send("1\n");
  ASSERT_TRUE(give_customer());
  ASSERT_TRUE(reply("Room NO.: ", "101"));
  ASSERT_TRUE(await(another));
  EXPECT_EQ(s().read_file("information.txt"), anna(101, 'S'));
}

INSTANTIATE_TEST_SUITE_P(Counts, ReservationNoneWanted,
                         ::testing::Values(none_wanted_case{"Zero", "0"}, none_wanted_case{"Negative", "-2"}),
                         case_name);

// Singles 100 to 199 are all held. The customer is still asked for after Enter, but no room number
// is, so the file stays as it was and the summary shows room 0.
TEST_F(Reservation, NoRoomLeftWaitsForEnterAndBooksNothing) {
  const std::string full = guests('S', 100, 100);
  s().write_file("information.txt", full);
  enter();
  s().send("s\n");
  ASSERT_TRUE(await("Sorry,No Room available,Try at YMCA"));
  ASSERT_TRUE(s().wait_for_read());
  EXPECT_EQ(count("First Name : "), 0u) << "the customer prompts wait for Enter";
  // Row 14 would hold the number of available beds; with none left it stays empty.
  EXPECT_EQ(s().row_text(14), "");
  s().send("\n");
  ASSERT_TRUE(give_customer());
  ASSERT_TRUE(await("The Reservation Is Finished"));
  ASSERT_TRUE(await(another));
  EXPECT_EQ(count("Room NO.: "), 0u);
  EXPECT_EQ(s().read_file("information.txt"), full);
  expect_summary("0");
}

TEST_F(Reservation, RoomLoopEndsWhenTheTypeIsFull) {
  // Rooms 100 to 198 are held, so 199 is the only single left. Three rooms are asked for, one is
  // stored, and the loop must then end by itself instead of prompting for a number that cannot
  // exist.
  const std::string stored = guests('S', 100, 99);
  s().write_file("information.txt", stored);
  enter();
  ASSERT_TRUE(start_booking("s", "3"));
  ASSERT_TRUE(reply("Room NO.: ", "199"));
  // The line saying why the loop ended stays on the screen until a key.
  const int row = await_continue();
  ASSERT_NE(row, 0);
  EXPECT_EQ(s().row_text(row - 2), "No free room of this type is left");
  expect_text(1, row - 1, "The Reservation Is Finished", yellow);
  ASSERT_TRUE(press_key_for_summary());
  EXPECT_EQ(s().read_file("information.txt"), stored + anna(199, 'S'));
  ASSERT_TRUE(s().wait_for_read());
  expect_summary("199");
}

// Describes a second cycle after a first booking of room 250. The steps hold views and no copies,
// so their texts must outlive the table, as literals do.
struct second_booking_case {
  const char* name;
  std::vector<std::pair<std::string_view, std::string_view>> steps;  ///< prompt, answer
  bool key_wait;     ///< a line stands above the summary that must be read first
  const char* room;  ///< shown by the summary
};

using ReservationSecondBooking = reservation_table<second_booking_case>;

// Rooms 400 to 499 are all held by single-room records: no single room is
// available, and no triple number is free although 100 triples are.
TEST_P(ReservationSecondBooking, SummaryShowsOnlyARoomItStored) {
  const auto& c = GetParam();
  s().write_file("information.txt", guests('S', 400, 100));
  enter();
  // Room 250 is booked first so that a number left over from it can be told from the 0 expected
  // when the second cycle books no room.
  ASSERT_TRUE(start_booking("d", "1"));
  ASSERT_TRUE(reply("Room NO.: ", "250"));
  ASSERT_TRUE(reply(another, "y"));
  for (const auto& [prompt, answer] : c.steps) ASSERT_TRUE(reply(prompt, answer));
  if (c.key_wait) {
    ASSERT_NE(await_continue(), 0);
    ASSERT_TRUE(press_key_for_summary());
  } else {
    ASSERT_TRUE(await(another));
  }
  ASSERT_TRUE(s().wait_for_read());
  EXPECT_EQ(s().row_text(7), "The Room Number Which is Reserved is:" + std::string(c.room));
  // Room 250 is the only new record: whatever the second cycle did, it left the guest file alone.
  EXPECT_EQ(s().read_file("information.txt"), guests('S', 400, 100) + anna(250, 'D'));
}

// Takes the list by value and extends its own copy. The customer's answers go last because the
// program asks for them after the letter and the count, or after the no-room message.
std::vector<std::pair<std::string_view, std::string_view>> steps(
    std::vector<std::pair<std::string_view, std::string_view>> first, bool customer) {
  if (customer) first.insert(first.end(), customer_answers.begin(), customer_answers.end());
  return first;
}

// The triple case passes the count, since no record has type T and 100 - 0 = 100 are reported, and
// then stops because numbers 400 to 499 are all taken. That reason needs a key wait; the no-room
// message has already had its Enter, so its summary follows directly.
INSTANTIATE_TEST_SUITE_P(
    EachWayToStoreNothing, ReservationSecondBooking,
    ::testing::Values(  // The no-room message waits for Enter before the customer prompts.
        second_booking_case{"NoRoomAvailable",
                            steps({{menu_prompt, "s"}, {"Sorry,No Room available,Try at YMCA", ""}}, true),
                            false, "0"},
        second_booking_case{"LoopEndsBeforeStoring", steps({{menu_prompt, "t"}, {"you need?", "1"}}, true),
                            true, "0"},
        // As defined: the salon shows the values the last room booking left.
        second_booking_case{"SalonKeepsTheLastRoom",
                            steps({{menu_prompt, "c"},
                                   {"Duration: ", "3"},
                                   {"Price(per hour): ", "100"},
                                   {"Date(DD/MM): ", "12/05"}},
                                  false),
                            true, "250"}),
    case_name);

TEST_F(Reservation, UnknownLetterOnTheFirstCycleShowsAnEmptySummary) {
  enter();
  // An unknown letter books nothing and asks nothing more; the summary comes straight away with
  // its starting values.
  s().send("x\n");
  ASSERT_TRUE(await(another));
  ASSERT_TRUE(s().wait_for_read());
  expect_empty_summary();
  // The question is 26 characters long and starts in column 1.
  EXPECT_EQ(s().cursor(), (std::pair{27, 8}));
  EXPECT_TRUE(s().file_exists("party.txt"));
}

struct quit_case {
  const char* name;
  const char* letter;
};

using ReservationQuit = reservation_table<quit_case>;

TEST_P(ReservationQuit, ReturnsToTheMainMenuWithoutSummaryAndLeavesPartyFile) {
  enter();
  // Must be checked before the letter is sent: the guest file exists once the room menu is drawn,
  // while the party file appears only after a letter is answered, even if that letter is Q.
  EXPECT_FALSE(s().file_exists("party.txt"));
  EXPECT_TRUE(s().file_exists("information.txt"));
  s().send(std::string(GetParam().letter) + "\n");
  ASSERT_TRUE(s().wait_for_at(5, 12, "Enter your choose: "));
  EXPECT_EQ(count("First Name of Customer"), 0u);
  EXPECT_TRUE(s().file_exists("party.txt"));
  EXPECT_EQ(s().read_file("party.txt"), "");
}

INSTANTIATE_TEST_SUITE_P(BothCases, ReservationQuit,
                         ::testing::Values(quit_case{"Lower", "q"}, quit_case{"Upper", "Q"}), case_name);

struct answer_case {
  const char* name;
  const char* answer;
  bool again;  ///< a new cycle starts with the room menu
};

using ReservationAnother = reservation_table<answer_case>;

TEST_P(ReservationAnother, AnswerDecidesTheNextCycle) {
  const auto& c = GetParam();
  enter();
  // An unknown letter is the shortest way to the question, with no booking data to type.
  s().send("x\n");
  ASSERT_TRUE(reply(another, c.answer));
  if (c.again) {
    ASSERT_TRUE(await(menu_prompt));
    ASSERT_TRUE(s().wait_for_read());
    for (const auto& [column, row, text] : room_menu) expect_text(column, row, text, yellow);
  } else {
    // Only y in either case starts a new cycle; the letter k goes back to the main menu just as n
    // does.
    ASSERT_TRUE(s().wait_for_at(5, 12, "Enter your choose: "));
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, ReservationAnother,
                         ::testing::Values(answer_case{"LowerY", "y", true}, answer_case{"UpperY", "Y", true},
                                           answer_case{"LowerN", "n", false},
                                           answer_case{"UpperN", "N", false},
                                           answer_case{"OtherLetter", "k", false}),
                         case_name);

TEST_F(Reservation, AnswerYesStartsACycleWithTheLetterE) {
  s().write_file("information.txt", guests('S', 150, 1));
  enter();
  ASSERT_TRUE(start_booking("s", "1"));
  ASSERT_TRUE(reply("Room NO.: ", "101"));
  ASSERT_TRUE(reply(another, "yes"));
  // The e of "yes" is the next cycle's letter: the menu is drawn, then the
  // summary of the booking before follows at once, and the s is dropped with it.
  ASSERT_TRUE(await(menu_prompt));
  ASSERT_TRUE(await(another));
  ASSERT_TRUE(s().wait_for_read());
  // The summary shows 101, the room booked before, and neither 0 nor the seeded room 150. An
  // unknown letter therefore keeps the values of the last booking; they are empty only when there
  // was none.
  expect_summary("101");
  EXPECT_EQ(s().read_file("information.txt"), guests('S', 150, 1) + anna(101, 'S'));
  // Had the s stayed in the input, it would have answered the question and led to the main menu
  // already. That the question still takes this n shows it was dropped.
  s().send("n\n");
  ASSERT_TRUE(s().wait_for_at(5, 12, "Enter your choose: "));
}

TEST_F(Reservation, EndOfInputKeepsTheRoomsStoredAndExitsCleanly) {
  enter();
  ASSERT_TRUE(start_booking("s", "2"));
  ASSERT_TRUE(reply("Room NO.: ", "101"));
  ASSERT_TRUE(await("Room NO.: "));
  // Input ends at the prompt for the second of two rooms. Room 101 must be in the file already, so
  // each room has to be stored as it is accepted and not at the end of the booking.
  s().close_input();
  EXPECT_EQ(s().wait_exit(), 0);
  EXPECT_EQ(s().read_file("information.txt"), anna(101, 'S'));
  EXPECT_TRUE((s().tty_mode().c_lflag & ICANON) != 0);
}

// The total is duration times price plus 5 percent: 3 * 100 * 1.05 = 315 and 2 * 0.5 * 1.05 =
// 1.05. The record keeps the hourly price as entered, not the total.
struct salon_case {
  const char* name;
  const char* duration;
  const char* price;
  const char* total;
  const char* record;
};

using ReservationSalonTotal = reservation_table<salon_case>;

TEST_P(ReservationSalonTotal, ShowsTheTotalAndStoresTheBooking) {
  const auto& c = GetParam();
  enter();
  s().send("c\n");
  ASSERT_TRUE(reply("Duration: ", c.duration));
  ASSERT_TRUE(reply("Price(per hour): ", c.price));
  ASSERT_TRUE(reply("Date(DD/MM): ", "12/05"));
  // The total stays on the screen until a key: two empty rows after the
  // date, the rules around the total, and the wait prompt below them.
  const int row = await_continue();
  ASSERT_NE(row, 0);
  const std::string rule = "**********************";
  EXPECT_EQ(s().row_text(row - 6), "Date(DD/MM): 12/05");
  EXPECT_EQ(s().row_text(row - 5), "");
  EXPECT_EQ(s().row_text(row - 4), "");
  EXPECT_EQ(s().row_text(row - 3), rule);
  EXPECT_EQ(s().row_text(row - 2), std::string("Total: ") + c.total);
  EXPECT_EQ(s().row_text(row - 1), rule);
  // Read while the program still waits for the key, so the booking must be stored before the total
  // is confirmed.
  EXPECT_EQ(s().read_file("party.txt"), c.record);
  ASSERT_TRUE(press_key_for_summary());
  ASSERT_TRUE(s().wait_for_read());
  // A salon booking does not fill in the room summary; on a first cycle its names are empty and
  // its numbers 0.
  expect_empty_summary();
}

INSTANTIATE_TEST_SUITE_P(Cases, ReservationSalonTotal,
                         ::testing::Values(salon_case{"Whole", "3", "100", "315", "3 100 12/05\n"},
                                           salon_case{"Fractions", "2", "0.5", "1.05", "2 0.5 12/05\n"}),
                         case_name);

// `date` is compared by the evening it means but stored as typed: 12/6 is appended as "4 20 12/6",
// with no zero added.
struct date_case {
  const char* name;
  const char* stored;
  const char* date;
  bool conflict;
};

using ReservationSalonDate = reservation_table<date_case>;

TEST_P(ReservationSalonDate, ConflictsOnlyWithTheSameEvening) {
  const auto& c = GetParam();
  s().write_file("party.txt", c.stored);
  enter();
  s().send("c\n");
  ASSERT_TRUE(reply("Duration: ", "4"));
  ASSERT_TRUE(reply("Price(per hour): ", "20"));
  ASSERT_TRUE(reply("Date(DD/MM): ", c.date));
  // A refused date is told from a booked one before the summary clears the
  // screen: the red line stands right above the wait prompt, or nothing
  // but the total's rule does.
  const int row = await_continue();
  ASSERT_NE(row, 0);
  if (c.conflict) {
    expect_text(1, row - 1, conflict, red);
    // The total and its rules are drawn for a refused date too, with the red line below them.
    EXPECT_EQ(s().row_text(row - 2), "**********************");
  } else {
    EXPECT_EQ(s().row_text(row - 1), "**********************");
  }
  EXPECT_EQ(count(conflict), c.conflict ? 1u : 0u);
  // A conflict must leave the file byte for byte as it was; otherwise one record follows the older
  // ones.
  EXPECT_EQ(s().read_file("party.txt"),
            c.conflict ? c.stored : std::string(c.stored) + "4 20 " + c.date + "\n");
  ASSERT_TRUE(press_key_for_summary());
}

// Day, month and, where given, year decide a conflict, whatever the order, separator or leading
// zeros: 12.5 is the evening of 12/05, and 01/01/98 is 1 January 2098. Text that is no date is
// compared letter by letter, so "christmas" does not meet "Christmas".
INSTANTIATE_TEST_SUITE_P(
    Cases, ReservationSalonDate,
    ::testing::Values(date_case{"SameDateOtherDuration", "1 50 12/05\n", "12/05", true},
                      date_case{"SameDateAmongOthers", "1 50 11/05\n2 60 12/05\n3 70 13/05\n", "12/05", true},
                      date_case{"LeadingZeroIgnored", "1 50 12/05\n", "12/5", true},
                      date_case{"OtherSeparator", "1 50 12.5\n", "12/05", true},
                      date_case{"OtherEvening", "1 50 12/05\n", "12/6", false},
                      // Dated forms of one evening; without the clock, only dates with a
                      // year, and one that has not passed.
                      date_case{"FullYearAndTwoDigits", "1 50 1/1/2098\n", "01/01/98", true},
                      date_case{"DayFirstAndYearFirst", "1 50 1/1/2098\n", "2098-01-01", true},
                      date_case{"YearFirstAndDots", "1 50 2098-01-01\n", "1.1.2098", true},
                      date_case{"OtherYear", "1 50 1/1/2098\n", "1/1/2099", false},
                      date_case{"EmptyFile", "", "12/05", false},
                      date_case{"WordDate", "1 50 Christmas\n", "Christmas", true},
                      date_case{"CaseCounts", "1 50 Christmas\n", "christmas", false}),
    case_name);

TEST_F(Reservation, SalonDateOffTheCalendarIsRefusedAndAskedAgain) {
  s().write_file("party.txt", "");
  enter();
  s().send("c\n");
  ASSERT_TRUE(reply("Duration: ", "4"));
  ASSERT_TRUE(reply("Price(per hour): ", "20"));
  // April has 30 days, so 31/04 is the first day past its end and 30/04, typed below, is the last
  // one accepted.
  ASSERT_TRUE(reply("Date(DD/MM): ", "31/04"));
  ASSERT_TRUE(await("This is not a date on the calendar."));
  ASSERT_TRUE(s().wait_for_read());
  const int refused = row_starting("This is not a date on the calendar.");
  ASSERT_NE(refused, 0) << s().screen_text();
  EXPECT_EQ(s().row_text(refused + 1), "Date(DD/MM):") << s().screen_text();
  EXPECT_EQ(s().read_file("party.txt"), "");
  s().send("30/04\n");
  ASSERT_NE(await_continue(), 0);
  EXPECT_EQ(count("This is not a date on the calendar."), 1u);
  // Duration 4 and price 20 were typed once, before the refusal, and must survive it; only the
  // date is asked again.
  EXPECT_EQ(s().read_file("party.txt"), "4 20 30/04\n");
  ASSERT_TRUE(press_key_for_summary());
}

TEST_F(Reservation, SalonNeverTouchesTheGuestFile) {
  // Reads like a party record for 12/05: a salon that looked here would find a conflict.
  const std::string stored = "1 2 12/05\n";
  // The party file is left unseeded, so a conflict could come only from reading the guest file.
  s().write_file("information.txt", stored);
  enter();
  s().send("C\n");
  ASSERT_TRUE(reply("Duration: ", "3"));
  ASSERT_TRUE(reply("Price(per hour): ", "100"));
  ASSERT_TRUE(reply("Date(DD/MM): ", "12/05"));
  ASSERT_NE(await_continue(), 0);
  ASSERT_TRUE(press_key_for_summary());
  EXPECT_EQ(count("conflicted"), 0u);
  EXPECT_EQ(s().read_file("party.txt"), "3 100 12/05\n");
  EXPECT_EQ(s().read_file("information.txt"), stored);
}

}  // namespace
