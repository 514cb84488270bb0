// The Reservation screen on string streams: what it reads when the clerk
// types something unusable, when the input ends, when a room type's numbers
// run out, and when a file cannot be read or written.

#include "screens/reservation.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "data/books/journal.h"
#include "data/records/files.h"
#include "data/records/record_io.h"
#include "data/rules/salon_date.h"
#include "screen_fixture.h"

namespace {

/// `count` guest records of type `type` for rooms first, first + 1, ...
std::string guests(char type, int first, int count) {
  // The type letter and the room numbers are independent: nothing here keeps singles to the 100s,
  // and several tests rely on that to place records of one type on the numbers of another. A count
  // of 0 gives an empty text.
  std::string lines;
  for (int room = first; room < first + count; ++room) {
    // guests('S', 100, 2) gives "100 Old Guest Bergen 777 S 80 2" and the same line for 101, in
    // the layout the screen itself writes, so a stored text can be compared whole afterwards.
    lines += std::to_string(room) + " Old Guest Bergen 777 " + type + " 80 2\n";
  }
  return lines;
}

using ReservationScreen = screen_test;

/// Names each case of a table after its `name`.
constexpr auto case_name = [](const auto& test) { return std::string(test.param.name); };

// One row for each answer that is refused once: the whole typed session, the prompt that must come
// back, and the exact content of the one file the session writes.
struct retyped_answer {
  const char* name;
  const char* typed;
  std::string_view prompt;  ///< shown once more after the unusable answer
  const char* file;
  const char* record;
};

class ReservationAsksAgain : public screen_test, public ::testing::WithParamInterface<retyped_answer> {};

TEST_P(ReservationAsksAgain, AfterAnAnswerItCannotUse) {
  const auto& c = GetParam();
  type(c.typed);
  hotel_.reservation();
  // Exactly two, not at least two: the rest of a refused line has to go with it. After "cheap
  // rate" a leftover "rate" would be refused in its turn and bring a third prompt.
  EXPECT_EQ(occurrences(output(), c.prompt), 2u) << output();
  // The stored record shows that the answers after the refusal still reached their own prompts and
  // that nothing of the refused one was kept.
  EXPECT_EQ(read_file(c.file), c.record);
}

// Each session ends with "n" for the question about another reservation; without it the screen
// would run out of input and throw end_of_input. Where a refused answer stands in the middle of a
// line, the answers after it are typed again on the next line, as in "50 0", then "1". Amounts are
// stored in their short form, so 5e12 comes back as 5e+12 and 1e12 as 1e+12.
INSTANTIATE_TEST_SUITE_P(
    EachPrompt, ReservationAsksAgain,
    ::testing::Values(
        retyped_answer{"RoomsWanted", "s\nsome\n1\nAnna Berg Oslo 555 150 3\n101\nn\n",
                       "How many single bed you need?", "information.txt",
                       "101 Anna Berg Oslo 555 S 150 3\n"},
        retyped_answer{"Charge", "s\n1\nAnna Berg Oslo 555 cheap rate\n150 3\n101\nn\n",
                       "Charge :", "information.txt", "101 Anna Berg Oslo 555 S 150 3\n"},
        retyped_answer{"Days", "d\n1\nAnna Berg Oslo 555 150 three\n3\n201\nn\n",
                       "Days : ", "information.txt", "201 Anna Berg Oslo 555 D 150 3\n"},
        retyped_answer{"RoomNumber", "t\n1\nAnna Berg Oslo 555 150 3\nfour-hundred\n401\nn\n",
                       "Room NO.: ", "information.txt", "401 Anna Berg Oslo 555 T 150 3\n"},
        retyped_answer{"RoomNumberTooLongFor32Bits", "s\n1\nAnna Berg Oslo 555 150 3\n99999999999\n101\nn\n",
                       "Room NO.: ", "information.txt", "101 Anna Berg Oslo 555 S 150 3\n"},
        // Words holding control characters (a typed arrow key) would end up in the files.
        retyped_answer{"FirstName", "s\n1\n\x1b[Ana\nAnna Berg Oslo 555 150 3\n101\nn\n",
                       "First Name : ", "information.txt", "101 Anna Berg Oslo 555 S 150 3\n"},
        // The last C0 character; the blank just past it ends the word instead.
        retyped_answer{"FamilyNameWithTheLastControlCharacter",
                       "s\n1\nAnna Be\x1frg\nBerg Oslo 555 150 3\n101\nn\n",
                       "Family Name : ", "information.txt", "101 Anna Berg Oslo 555 S 150 3\n"},
        retyped_answer{"Date",
                       "c\n3 100 12/\x7f"
                       "5\n12/05\nn\n",
                       "Date(DD/MM): ", "party.txt", "3 100 12/05\n"},
        retyped_answer{"Duration", "c\nlong\n3 100 12/05\nn\n", "Duration: ", "party.txt", "3 100 12/05\n"},
        retyped_answer{"PricePerHour", "c\n3 cheap\n100 12/05\nn\n", "Price(per hour): ", "party.txt",
                       "3 100 12/05\n"},
        // Integers with a fraction or an exponent: their rest would answer the next prompt.
        retyped_answer{"RoomsWantedWithAFraction", "s\n1.5\n1\nAnna Berg Oslo 555 150 3\n101\nn\n",
                       "How many single bed you need?", "information.txt",
                       "101 Anna Berg Oslo 555 S 150 3\n"},
        retyped_answer{"DaysWithAFraction", "d\n1\nAnna Berg Oslo 555 150 2.5\n3\n201\nn\n",
                       "Days : ", "information.txt", "201 Anna Berg Oslo 555 D 150 3\n"},
        retyped_answer{"RoomNumberWithAnExponent", "t\n1\nAnna Berg Oslo 555 150 3\n4e2\n401\nn\n",
                       "Room NO.: ", "information.txt", "401 Anna Berg Oslo 555 T 150 3\n"},
        // A stay whose charge could not be kept to the cent: 5e12 for 2 days.
        retyped_answer{"DaysWhoseStayIsTooLarge", "s\n1\nAnna Berg Oslo 555 5e12 2\n1\n101\nn\n",
                       "Days : ", "information.txt", "101 Anna Berg Oslo 555 S 5e+12 1\n"},
        // A stay bills days x charge per day: neither may make it a credit.
        retyped_answer{"NegativeChargePerDay", "s\n1\nAnna Berg Oslo 555 -50\n50 3\n101\nn\n",
                       "Charge :", "information.txt", "101 Anna Berg Oslo 555 S 50 3\n"},
        retyped_answer{"DaysBelowOne", "s\n1\nAnna Berg Oslo 555 50 0\n1\n101\nn\n",
                       "Days : ", "information.txt", "101 Anna Berg Oslo 555 S 50 1\n"},
        retyped_answer{"DurationOfZero", "c\n0\n0.5 100 12/05\nn\n", "Duration: ", "party.txt",
                       "0.5 100 12/05\n"},
        retyped_answer{"NegativePricePerHour", "c\n3 -0.01\n0 12/05\nn\n", "Price(per hour): ", "party.txt",
                       "3 0 12/05\n"},
        retyped_answer{"PricePerHourWhoseTotalIsTooLarge", "c\n1e12 10\n1 12/05\nn\n",
                       "Price(per hour): ", "party.txt", "1e+12 1 12/05\n"}),
    case_name);

TEST_F(ReservationScreen, SummaryShowsC1BytesOfTypedWordsAsQuestionMarks) {
  // The prompts refuse C0 and DEL; a raw C1 CSI (0x9B) typed on an 8-bit
  // terminal is stored as typed but shown as '?'.
  type(
      "s\n1\nAnna\x9b"
      "2J Berg Oslo 555 150 3\n101\nn\n");
  hotel_.reservation();
  const std::string screen = last_screen(output());
  // The 8-bit control byte becomes one '?', and the "2J" after it stays as plain text, so the
  // terminal gets no control sequence from a stored name.
  EXPECT_NE(screen.find("First Name of Customer is:Anna?2J\n"), std::string::npos) << screen;
  EXPECT_EQ(screen.find('\x9b'), std::string::npos) << screen;
  // The literal is cut after \x9b because a hex escape takes in all hex digits that follow:
  // written in one piece it would swallow the 2 of "2J".
  EXPECT_EQ(read_file("information.txt"),
            "101 Anna\x9b"
            "2J Berg Oslo 555 S 150 3\n");
}

TEST_F(ReservationScreen, StayJustBelowTheAmountLimitIsStoredWithEveryCent) {
  // 9999999999999.99 for 1 day is one cent below the limit of 10000000000000, so neither the
  // charge nor the stay is refused.
  type("s\n1\nAnna Berg Oslo 555 9999999999999.99 1\n101\nn\n");
  hotel_.reservation();
  EXPECT_EQ(occurrences(output(), "Days : "), 1u) << output();
  // All fifteen digits must come back. A stream's default of six significant digits would have
  // written 1e+13 and lost the cents.
  EXPECT_EQ(read_file("information.txt"), "101 Anna Berg Oslo 555 S 9999999999999.99 1\n");
}

// One row for each figure typed at or next to a bound. A null reason marks a figure that is taken,
// which turns the expectations of the test around.
struct refused_figure {
  const char* name;
  const char* typed;
  const char* prompt;
  const char* reason;  ///< the line before the prompt comes again; nullptr when taken
};

class ReservationRefusesFigure : public screen_test, public ::testing::WithParamInterface<refused_figure> {};

// Each bound from both sides: the figure at the bound is taken without a
// word, the one just past it is asked again after its one-line reason.
TEST_P(ReservationRefusesFigure, SaysWhyBeforeAskingAgain) {
  const auto& c = GetParam();
  type(c.typed);
  hotel_.reservation();
  const std::string out = output();
  if (c.reason == nullptr) {
    EXPECT_EQ(occurrences(out, c.prompt), 1u) << out;
    // One prompt alone would not show a reason printed by mistake, so the wording is searched too.
    // These are fragments of the messages: when a message is reworded, its fragment here has to
    // follow, or the search passes without checking anything.
    for (const char* why : {"cannot be negative", "at least 1 day", "more than 0 hours", "at least 1 room",
                            "not a number", "whole number", "too large"}) {
      EXPECT_EQ(out.find(why), std::string::npos) << out;
    }
    // The taken case must end here: below, a std::string is built from the reason, which is
    // undefined for a null pointer.
    return;
  }
  EXPECT_EQ(occurrences(out, c.prompt), 2u) << out;
  const std::size_t reason = out.find(std::string(c.reason) + "\n");
  // The position is used in the next check, so a reason that was not found has to end the test
  // first.
  ASSERT_NE(reason, std::string::npos) << out;
  // The prompt must start directly after the reason and its line end. "A stay is at least 1 day."
  // has 25 characters, so "Days : " is expected 26 past its start; a line printed in between would
  // move it.
  EXPECT_EQ(out.find(c.prompt, reason), reason + std::string_view(c.reason).size() + 1) << out;
}

// The stay is judged at the days, once both factors are known: 4999999999999.99 for 2 days makes
// 9999999999999.98 and is taken, 5e12 for 2 days makes exactly 1e13 and is refused, though 5e12
// alone is a valid charge. The salon total is judged at the price in the same way. 1e308 still
// fits a double and breaks the amount limit; 1e309 does not fit and gets the other reason.
// 2147483648 is one more than 32 bits with a sign can hold. In NegativeDays the -3 goes with the
// refused line, so the charge alone is refused.
INSTANTIATE_TEST_SUITE_P(
    Bounds, ReservationRefusesFigure,
    ::testing::Values(
        refused_figure{"ChargeOfZero", "s\n1\nAnna Berg Oslo 555 0 3\n101\nn\n", "Charge :", nullptr},
        refused_figure{"ChargeJustBelowZero", "s\n1\nAnna Berg Oslo 555 -0.01\n0 3\n101\nn\n",
                       "Charge :", "The charge per day cannot be negative."},
        refused_figure{"OneDay", "s\n1\nAnna Berg Oslo 555 50 1\n101\nn\n", "Days : ", nullptr},
        refused_figure{"NoDay", "s\n1\nAnna Berg Oslo 555 50 0\n1\n101\nn\n",
                       "Days : ", "A stay is at least 1 day."},
        refused_figure{"NegativeDays", "s\n1\nAnna Berg Oslo 555 -50 -3\n50 3\n101\nn\n",
                       "Charge :", "The charge per day cannot be negative."},
        refused_figure{"DaysBelowZero", "s\n1\nAnna Berg Oslo 555 50 -3\n3\n101\nn\n",
                       "Days : ", "A stay is at least 1 day."},
        refused_figure{"SmallestDuration", "c\n0.01 100 12/05\nn\n", "Duration: ", nullptr},
        refused_figure{"DurationOfZero", "c\n0\n3 100 12/05\nn\n",
                       "Duration: ", "The duration must be more than 0 hours."},
        refused_figure{"NegativeDuration", "c\n-3\n3 100 12/05\nn\n",
                       "Duration: ", "The duration must be more than 0 hours."},
        refused_figure{"FreeSalon", "c\n3 0 12/05\nn\n", "Price(per hour): ", nullptr},
        refused_figure{"PriceJustBelowZero", "c\n3 -0.01\n100 12/05\nn\n",
                       "Price(per hour): ", "The price per hour cannot be negative."},
        refused_figure{"OneRoomWanted", "s\n1\nAnna Berg Oslo 555 50 1\n101\nn\n",
                       "How many single bed you need?", nullptr},
        refused_figure{"NoRoomWanted", "s\n0\n1\nAnna Berg Oslo 555 50 1\n101\nn\n",
                       "How many single bed you need?", "A booking is for at least 1 room."},
        refused_figure{"RoomsWantedBelowZero", "s\n-2\n1\nAnna Berg Oslo 555 50 1\n101\nn\n",
                       "How many single bed you need?", "A booking is for at least 1 room."},
        refused_figure{"RoomsWantedPast32Bits", "s\n2147483648\n1\nAnna Berg Oslo 555 50 1\n101\nn\n",
                       "How many single bed you need?", "That number is too large to be stored."},
        refused_figure{"RoomsWantedWithAFraction", "s\n1.5\n1\nAnna Berg Oslo 555 50 1\n101\nn\n",
                       "How many single bed you need?",
                       "A whole number is asked for, with no point or exponent."},
        refused_figure{"ChargeNotANumber", "s\n1\nAnna Berg Oslo 555 abc\n50 1\n101\nn\n",
                       "Charge :", "That is not a number."},
        refused_figure{"ChargeJustBelowTheAmountLimit",
                       "s\n1\nAnna Berg Oslo 555 9999999999999.99 1\n101\nn\n", "Charge :", nullptr},
        refused_figure{"ChargeAtTheAmountLimit", "s\n1\nAnna Berg Oslo 555 1e13\n50 1\n101\nn\n",
                       "Charge :", "An amount must be below 10000000000000 to be kept to the cent."},
        refused_figure{"ChargeAfter1e308", "s\n1\nAnna Berg Oslo 555 1e308\n50 1\n101\nn\n",
                       "Charge :", "An amount must be below 10000000000000 to be kept to the cent."},
        refused_figure{"ChargeTooLargeForADouble", "s\n1\nAnna Berg Oslo 555 1e309\n50 1\n101\nn\n",
                       "Charge :", "That number is too large to be stored."},
        refused_figure{"DaysNotANumber", "s\n1\nAnna Berg Oslo 555 50 abc\n1\n101\nn\n",
                       "Days : ", "That is not a number."},
        refused_figure{"DaysWithAFraction", "s\n1\nAnna Berg Oslo 555 50 2.5\n1\n101\nn\n",
                       "Days : ", "A whole number is asked for, with no point or exponent."},
        refused_figure{"StayJustBelowTheAmountLimit", "s\n1\nAnna Berg Oslo 555 4999999999999.99 2\n101\nn\n",
                       "Days : ", nullptr},
        refused_figure{"StayAtTheAmountLimit", "s\n1\nAnna Berg Oslo 555 5e12 2\n1\n101\nn\n",
                       "Days : ", "The charge for these days would be too large to be kept to the cent."},
        refused_figure{"PriceAtTheAmountLimit", "c\n3 1e13\n100 12/05\nn\n",
                       "Price(per hour): ", "An amount must be below 10000000000000 to be kept to the cent."},
        refused_figure{"SalonTotalAtTheAmountLimit", "c\n1e12 10\n1 12/05\nn\n", "Price(per hour): ",
                       "The total for these hours would be too large to be kept to the cent."}),
    [](const auto& test) { return std::string(test.param.name); });

// The bound from both sides: the evening of today is taken, yesterday's is
// asked again after its reason; a date without a year never lies behind.
TEST_F(ReservationScreen, DatedSalonEveningThatHasPassedIsAskedAgain) {
  // The screen compares evenings with the current day, so the day is pinned to 5 January 2027
  // before the visit starts; with the real clock the outcome would change over time.
  const data::fixed_today today({2027, 1, 5});
  // Two salon cycles in one visit: the first has 04/01/2027 refused and then today's date taken,
  // the second types the same day and month without a year.
  type("c\n3 100 04/01/2027\n2027-01-05\ny\nc\n3 100 04/01\nn\n");
  hotel_.reservation();
  const std::string out = output();
  // One refusal in all: it belongs to the dated 04/01/2027. The undated 04/01 of the second cycle
  // passes, as it can mean the next one.
  EXPECT_EQ(occurrences(out, "This evening has passed.\nDate(DD/MM): "), 1u) << out;
  EXPECT_EQ(read_file("party.txt"), "3 100 2027-01-05\n3 100 04/01\n");
}

TEST_F(ReservationScreen, RetypedRoomNumberIsNotTakenForARefusedOne) {
  type("s\n1\nAnna Berg Oslo 555 150 3\nabc\n101\nn\n");
  hotel_.reservation();
  // "abc" is no room number at all, so the question simply comes again without the advice to
  // choose another room.
  EXPECT_EQ(output().find("You Should Choose"), std::string::npos) << output();
}

// One row for each place where the input can stop, with the files as they must stand afterwards.
// Whatever was stored before the stop has to survive it.
struct cut_input {
  const char* name;
  const char* typed;
  const char* information;           ///< information.txt afterwards
  std::optional<std::string> party;  ///< party.txt afterwards, nullopt when it must be missing
};

class ReservationAtEndOfInput : public screen_test, public ::testing::WithParamInterface<cut_input> {};

TEST_P(ReservationAtEndOfInput, EndsAndKeepsWhatWasStored) {
  const auto& c = GetParam();
  type(c.typed);
  // The screen does not swallow the end of the input: end_of_input leaves reservation() and
  // reaches the caller, from any prompt, also from one that is asking again.
  EXPECT_THROW(hotel_.reservation(), console::end_of_input);
  EXPECT_EQ(read_file("information.txt"), c.information);
  // The two kinds of nothing differ: nullopt demands that party.txt does not exist, while an empty
  // text only demands that reading it yields nothing.
  if (c.party) {
    EXPECT_EQ(read_file("party.txt"), *c.party);
  } else {
    EXPECT_FALSE(exists("party.txt"));
  }
}

// The record of the one room that the cut sessions below manage to book before their input ends.
constexpr const char* anna_101 = "101 Anna Berg Oslo 555 S 150 3\n";

// The rows follow the order of the prompts. They show that each room is written before the next
// number is asked: with 2 rooms wanted and the input ending after 101, the record of 101 is
// already there, while an end before the first number leaves no record. In RoomAfterARefusal the
// second 101 is taken by the first, so it is stored once only. The salon is likewise stored before
// the question about another reservation.
INSTANTIATE_TEST_SUITE_P(
    AtEachPrompt, ReservationAtEndOfInput,
    ::testing::Values(
        cut_input{"RoomMenu", "", "", std::nullopt}, cut_input{"RoomsWanted", "s\n", "", std::nullopt},
        cut_input{"RoomsWantedAfterANonNumber", "s\nsome", "", std::nullopt},
        cut_input{"CustomerAnswers", "s\n2\nAnna Berg", "", std::nullopt},
        cut_input{"Charge", "s\n2\nAnna Berg Oslo 555 ", "", std::nullopt},
        cut_input{"FirstRoom", "s\n2\nAnna Berg Oslo 555 150 3\n", "", std::nullopt},
        cut_input{"SecondRoom", "s\n2\nAnna Berg Oslo 555 150 3\n101\n", anna_101, std::nullopt},
        cut_input{"RoomAfterANonNumber", "s\n2\nAnna Berg Oslo 555 150 3\n101\nabc", anna_101, std::nullopt},
        cut_input{"RoomAfterARefusal", "s\n2\nAnna Berg Oslo 555 150 3\n101\n101\n", anna_101, std::nullopt},
        cut_input{"AnotherReservation", "s\n1\nAnna Berg Oslo 555 150 3\n101\n", anna_101, ""},
        cut_input{"Duration", "c\n", "", ""}, cut_input{"Date", "c\n3 100 ", "", ""},
        cut_input{"AnotherAfterTheSalon", "c\n3 100 12/05\n", "", "3 100 12/05\n"}),
    case_name);

TEST_F(ReservationScreen, EndOfInputWhileWaitingForEnterAfterNoRoom) {
  // Rooms 100 to 199 are all the singles, so none is available and the screen stops at its message
  // to wait for Enter, which never comes.
  write_file("information.txt", guests('S', 100, 100));
  type("s\n");
  EXPECT_THROW(hotel_.reservation(), console::end_of_input);
  EXPECT_NE(output().find("Sorry,No Room available,Try at YMCA"), std::string::npos);
  EXPECT_EQ(read_file("information.txt"), guests('S', 100, 100));
}

// One row for a booking that asks for more rooms than it can get: the guest file before it, the
// answers, and what the booking leaves in the file and on the summary.
struct full_range {
  const char* name;
  std::string stored;
  const char* typed;
  std::size_t room_prompts;  ///< how many times "Room NO.: " is asked
  const char* added;         ///< the records the booking appends
  const char* last_room;     ///< as the summary shows it
};

class ReservationRoomLoop : public screen_test, public ::testing::WithParamInterface<full_range> {};

TEST_P(ReservationRoomLoop, EndsWhenNoNumberOfTheRangeIsFree) {
  const auto& c = GetParam();
  write_file("information.txt", c.stored);
  type(c.typed);
  hotel_.reservation();
  // The number of prompts shows that the loop looks for a free number before it asks. Asking once
  // too often would also take the "n" meant for the question after the booking.
  EXPECT_EQ(occurrences(output(), "Room NO.: "), c.room_prompts) << output();
  EXPECT_EQ(occurrences(output(), "No free room of this type is left\n"), 1u) << output();
  EXPECT_NE(output().find("No free room of this type is left\nThe Reservation Is Finished\n"),
            std::string::npos);
  // The new records follow the old ones, which stay byte for byte as they were.
  EXPECT_EQ(read_file("information.txt"), c.stored + c.added);
  // The summary names the last room that was really stored; with none stored it stays at 0.
  EXPECT_NE(
      last_screen(output()).find(std::string("The Room Number Which is Reserved is:") + c.last_room + "\n"),
      std::string::npos)
      << output();
}

// In LastSingleTaken the records hold 100 to 198 and leave 199. In RefusalsBeforeTheLastNumber 100
// to 149 are held by triples and 151 to 199 by singles, so 120 is refused and 150 is the only one
// left: two prompts for one room. In FarMoreWantedThanRooms 200 to 397 are held, which leaves 398
// and 399 for the two thousand million wanted, a number that still fits 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReservationRoomLoop,
    ::testing::Values(
        // One single left: the first room takes it, the other two cannot be booked.
        full_range{"LastSingleTaken", guests('S', 100, 99), "s\n3\nAnna Berg Oslo 555 150 3\n199\nn\n", 1,
                   "199 Anna Berg Oslo 555 S 150 3\n", "199"},
        // Records of another type hold every single number: the availability
        // counts by type and shows 100, but no number can be booked.
        full_range{"NumbersHeldByOtherTypes", guests('D', 100, 100), "s\n1\nAnna Berg Oslo 555 150 3\nn\n", 0,
                   "", "0"},
        // A refused number does not use up the loop: 150 is asked again.
        full_range{"RefusalsBeforeTheLastNumber", guests('T', 100, 50) + guests('S', 151, 49),
                   "s\n5\nAnna Berg Oslo 555 150 3\n120\n150\nn\n", 2, "150 Anna Berg Oslo 555 S 150 3\n",
                   "150"},
        // Ever so many rooms wanted: the loop still ends once the range is full.
        full_range{"FarMoreWantedThanRooms", guests('D', 200, 198),
                   "d\n2000000000\nAnna Berg Oslo 555 150 3\n398\n399\nn\n", 2,
                   "398 Anna Berg Oslo 555 D 150 3\n399 Anna Berg Oslo 555 D 150 3\n", "399"}),
    case_name);

TEST_F(ReservationScreen, NumbersOutsideTheRangeDoNotFillIt) {
  // Two hundred single records, yet none of them on 100 to 199: they stand on 200 to 299 and on 0
  // to 99, directly on either side of the range.
  write_file("information.txt", guests('S', 200, 100) + guests('S', 0, 100));
  type("s\n1\nAnna Berg Oslo 555 150 3\n100\nn\n");
  hotel_.reservation();
  // Whether a number is left depends on the numbers held inside the range, not on how many records
  // of the type there are; a mere count would call the type full here.
  EXPECT_EQ(output().find("No free room"), std::string::npos) << output();
  EXPECT_EQ(read_file("information.txt"),
            guests('S', 200, 100) + guests('S', 0, 100) + "100 Anna Berg Oslo 555 S 150 3\n");
}

TEST_F(ReservationScreen, NoRoomMessageOfEachTypeAndNothingBooked) {
  // The three messages differ in wording, in capitals and in the line break before them, so each
  // type carries its own text.
  struct no_room {
    char letter;
    const char* after_menu;  ///< what follows the room menu's prompt
  };
  for (const auto& [letter, after_menu] : {no_room{'S', "\nSorry,No Room available,Try at YMCA"},
                                           no_room{'D', "\nSorry,no room available,try at YMCA"},
                                           // Deliberately on the same line as the menu prompt.
                                           no_room{'T', "Sorry,no any room Available,Try at YMCA"}}) {
    SCOPED_TRACE(letter);
    // The doubles need 200 records, the other types 100. The numbers start at 100 for all three,
    // so for doubles and triples they are not the type's own: availability goes by the type letter
    // alone.
    const std::string stored = guests(letter, 100, letter == 'D' ? 200 : 100);
    write_file("information.txt", stored);
    // The output of the type before is dropped, so that the search cannot find its text.
    out_.str("");
    // The empty line is the Enter that the message waits for. The customer's answers are still
    // asked after it, but no room number is.
    type(std::string(1, letter) + "\n\nAnna Berg Oslo 555 150 3\nn\n");
    hotel_.reservation();
    // The prompts stand in one unbroken text up to the closing line, so a "Room NO.: " or an error
    // among them would fail the search.
    const std::string expected =
        std::string("Enter the Type of Room you want: ") + after_menu +
        "First Name : Family Name : City : Tel : Charge :Days : The Reservation Is Finished\n";
    EXPECT_NE(output().find(expected), std::string::npos) << output();
    EXPECT_EQ(read_file("information.txt"), stored);
  }
}

TEST_F(ReservationScreen, NegativeAvailabilityIsShownAndAsked) {
  // More single records than single rooms, e.g. typed in by hand.
  const std::string stored = guests('S', 100, 100) + guests('S', 500, 1);
  write_file("information.txt", stored);
  type("s\n1\nAnna Berg Oslo 555 150 3\nn\n");
  hotel_.reservation();
  // A count below zero is treated like any other that is not zero: the screen goes on to ask how
  // many rooms and who the customer is.
  EXPECT_NE(output().find("Total single bed available is -1\nHow many single bed you need?First Name : "),
            std::string::npos)
      << output();
  // The booking ends at the search for a free number instead, since 100 to 199 are all held, and
  // the file stays as it was.
  EXPECT_NE(output().find("Days : No free room of this type is left\n"), std::string::npos) << output();
  EXPECT_EQ(read_file("information.txt"), stored);
}

TEST_F(ReservationScreen, FirstCycleSummaryShowsEmptyNamesAndZeros) {
  // "x" is neither a room type nor the salon, so the cycle goes straight to the summary with the
  // values a visit starts with.
  type("x\nn\n");
  hotel_.reservation();
  EXPECT_EQ(last_screen(output()),
            "First Name of Customer is:\n"
            "Family Name of Customer : \n"
            "City Name : \n"
            "Telephone number : \n"
            "Charge Per Day :0\n"
            "Number of Days of Reservation : 0\n"
            "The Room Number Which is Reserved is:0\n"
            "Another Reservation? (Y/N)");
}

TEST_F(ReservationScreen, SummaryKeepsTheLastBookingAcrossSalonAndOtherCycles) {
  // Three cycles in one visit: a single room, a salon, and "z", which is no type. The last two
  // bring no room customer of their own.
  type("s\n1\nAnna Berg Oslo 555 150.1234 3\n101\ny\nc\n2 50 01/01\ny\nz\nn\n");
  hotel_.reservation();
  // The file keeps 150.1234 in full, while the summary below shows 150.123: the screen prints six
  // significant digits, the record all that were typed.
  EXPECT_EQ(read_file("information.txt"), "101 Anna Berg Oslo 555 S 150.1234 3\n");
  // Anna's booking is still shown two cycles later, so neither the salon nor an unknown type may
  // clear or overwrite the customer.
  EXPECT_EQ(last_screen(output()),
            "First Name of Customer is:Anna\n"
            "Family Name of Customer : Berg\n"
            "City Name : Oslo\n"
            "Telephone number : 555\n"
            "Charge Per Day :150.123\n"
            "Number of Days of Reservation : 3\n"
            "The Room Number Which is Reserved is:101\n"
            "Another Reservation? (Y/N)");
}

TEST_F(ReservationScreen, EachVisitStartsAfresh) {
  type("s\n1\nAnna Berg Oslo 555 150 3\n101\nn\n");
  hotel_.reservation();
  out_.str("");
  // The same hotel_ object serves both visits. The customer and the room must therefore belong to
  // one visit, or Anna would show up in the second one.
  type("x\nn\n");
  hotel_.reservation();
  EXPECT_NE(last_screen(output()).find("First Name of Customer is:\n"), std::string::npos) << output();
  EXPECT_NE(last_screen(output()).find("Reserved is:0\n"), std::string::npos) << output();
}

TEST_F(ReservationScreen, UnreadableGuestFileCountsNothingAndSaysSo) {
  // A link into a missing directory: it can be neither read nor created.
  std::filesystem::create_symlink("missing/information.txt", "information.txt");
  // Two rooms are wanted and two numbers typed, so that a loop going on after the failed write
  // would be seen asking for 102.
  type("s\n2\nAnna Berg Oslo 555 150 3\n101\n102\nn\n");
  hotel_.reservation();
  // Read, the link holds nothing, as a missing file does: the count is no error.
  EXPECT_NE(output().find("you want: Total single bed available is 100\n"), std::string::npos) << output();
  // The first room cannot be written: the loop ends there and the summary
  // does not claim the room.
  EXPECT_EQ(occurrences(output(), "Room NO.: "), 1u);
  // The error comes straight after the room prompt: the missing target passes the occupancy check
  // as an empty file, and only the write fails.
  EXPECT_NE(output().find("Room NO.: Error writing the file\nThe Reservation Is Finished\n"),
            std::string::npos)
      << output();
  EXPECT_NE(last_screen(output()).find("Reserved is:0\n"), std::string::npos) << output();
}

TEST_F(ReservationScreen, GuestFileThatCannotBeReadThroughBooksNothing) {
  // A folder of that name opens but cannot be read (POSIX): the occupancy
  // check cannot tell whether the room is taken, so nothing is stored or
  // shown as reserved.
  std::filesystem::create_directory("information.txt");
  type("d\n1\nAnna Berg Oslo 555 150 3\n201\nn\n");
  hotel_.reservation();
  // Where a folder cannot even be opened (Windows) the count says so first and no room number is asked.
  EXPECT_NE(output().find("Error opening the file\nThe Reservation Is Finished\n"), std::string::npos)
      << output();
  // The booking gives up at the reading and does not go on to a write whose room it could not
  // check.
  EXPECT_EQ(output().find("Error writing the file"), std::string::npos) << output();
  EXPECT_NE(last_screen(output()).find("Reserved is:0\n"), std::string::npos) << output();
  // The folder is still there and still empty: nothing was put into it or in its place.
  EXPECT_TRUE(std::filesystem::is_empty("information.txt"));
}

TEST_F(ReservationScreen, UnusableSalonFileSaysSoTwice) {
  std::filesystem::create_symlink("missing/party.txt", "party.txt");
  type("c\n3 100 12/05\nn\n");
  hotel_.reservation();
  // The total, 315 for 3 hours at 100, is shown before the file is touched. Then the search for a
  // conflict fails to open it, and the write is tried all the same and fails in its turn. The
  // guest file differs: there a failed check ends the booking.
  EXPECT_NE(
      output().find("Total: 315\n**********************\nError opening the file\nError writing the file\n"),
      std::string::npos)
      << output();
}

TEST_F(ReservationScreen, SalonConflictWritesNothing) {
  write_file("party.txt", "1 50 12/05\n");
  type("c\n4 20 12/05\nn\n");
  hotel_.reservation();
  // The same evening is enough for a conflict: the hours and prices differ, 1 at 50 against 4 at
  // 20, and play no part.
  EXPECT_NE(output().find("The party time is conflicted.Please choose another time.\n"), std::string::npos);
  EXPECT_EQ(read_file("party.txt"), "1 50 12/05\n");
  // The refusal must not leave an intent file behind either, as there is no change to the records
  // that would need one.
  EXPECT_FALSE(std::filesystem::exists(data::journal_intent_file)) << "a step that changed nothing";
}

// The line end is part of the text, so adding a prompt to it checks that the prompt follows at
// once.
constexpr std::string_view too_long = "The answer is too long to be stored. Please type a shorter one.\n";

// One row for each length around the longest word a record may hold.
struct word_length_case {
  const char* name;
  std::size_t length;  ///< of the first name typed first
  bool stored;         ///< as the first name, or asked again
};

class ReservationWordLength : public screen_test, public ::testing::WithParamInterface<word_length_case> {};

TEST_P(ReservationWordLength, LongerThanARecordMayStoreIsAskedAgain) {
  const auto& c = GetParam();
  const std::string typed(c.length, 'w');
  // A refused answer's line goes with it, and its rest ("Lee") with it.
  const std::string answers = c.stored ? " Berg\nOslo 555 150 3\n" : " Lee\nAnna Berg Oslo 555 150 3\n";
  // The name and its rest are typed on one line. If " Lee" outlived the refused word, it would be
  // taken as the first name and "Anna" as the family name.
  type("s\n1\n" + typed + answers + "101\nn\n");
  hotel_.reservation();
  // A single message however long the word is: an answer of a million characters must not be
  // refused piece by piece.
  EXPECT_EQ(occurrences(output(), too_long), c.stored ? 0u : 1u);
  EXPECT_EQ(occurrences(output(), "First Name : "), c.stored ? 1u : 2u);
  // The limit is applied at the prompt. A word that passed there and failed only at the write
  // would cost the clerk the whole booking.
  EXPECT_EQ(output().find("Error writing the file"), std::string::npos);
  if (!c.stored) {
    EXPECT_NE(output().find(std::string(too_long) + "First Name : "), std::string::npos);
  }
  EXPECT_EQ(read_file("information.txt"), "101 " + (c.stored ? typed : "Anna") + " Berg Oslo 555 S 150 3\n");
  EXPECT_NE(last_screen(output()).find("Reserved is:101\n"), std::string::npos);
}

// The bound is taken from data::max_item_length, so the cases move along when the limit changes.
// The last one is 1048576 characters long.
INSTANTIATE_TEST_SUITE_P(Bounds, ReservationWordLength,
                         ::testing::Values(word_length_case{"AtTheLongestStored", data::max_item_length,
                                                            true},
                                           word_length_case{"OnePastIt", data::max_item_length + 1, false},
                                           word_length_case{"FarPastIt", std::size_t{1} << 20, false}),
                         case_name);

TEST_F(ReservationScreen, SalonDateTooLongIsAskedAgain) {
  // The answer is made of digits only, yet the reason given is its length, not that it is off the
  // calendar.
  type("c\n3 100 " + std::string(data::max_item_length + 1, '1') + "\n12/05\nn\n");
  hotel_.reservation();
  // Only the start of the output goes into the failure message, to keep it short.
  EXPECT_NE(output().find(std::string(too_long) + "Date(DD/MM): "), std::string::npos)
      << output().substr(0, 300);
  EXPECT_EQ(read_file("party.txt"), "3 100 12/05\n");
}

TEST_F(ReservationScreen, SalonConflictFindsTheEveningTypedWithoutItsLeadingZero) {
  write_file("party.txt", "1 50 11/05\n2 60 12/05\n");
  // 12/5 and 12/05 are the same evening although the texts differ, so dates have to be compared by
  // their meaning. The match is on the second line, past a record of another evening.
  type("c\n4 20 12/5\nn\n");
  hotel_.reservation();
  EXPECT_NE(output().find("The party time is conflicted.Please choose another time.\n"), std::string::npos)
      << output();
  EXPECT_EQ(read_file("party.txt"), "1 50 11/05\n2 60 12/05\n");
}

TEST_F(ReservationScreen, SalonKeepsTheDateAsTyped) {
  write_file("party.txt", "1 50 12/05\n");
  // The date has a leading zero and a point. Both must reach the file unchanged: the understood
  // date serves for comparing, the typed one is what is stored.
  type("c\n4 20 013.5\nn\n");
  hotel_.reservation();
  EXPECT_EQ(output().find("conflicted"), std::string::npos) << output();
  EXPECT_EQ(read_file("party.txt"), "1 50 12/05\n4 20 013.5\n");
}

TEST_F(ReservationScreen, DamagedGuestLineIsCountedPastAndNoRoomIsBooked) {
  // The count skips the damaged line and names it; the booking, which could
  // not tell whether the line holds the room, asks for nothing, stores
  // nothing and does not say it is finished.
  for (const std::string file :
       {"x\n150 Old Guest Bergen 777 S 100 1\n", "150 Old Guest Bergen 777 S 100 1\nx"}) {
    // The damaged line stands once before and once after the whole record, the second time without
    // a line end. The number in the note has to follow it: 1, then 2.
    const std::string line = file.starts_with('x') ? "1" : "2";
    write_file("information.txt", file);
    out_.str("");
    // After "s" come two single keys: "k" for the prompt to press any key and "n" for the question
    // about another reservation.
    type("s\nkn\n");
    hotel_.reservation();
    const std::string note = "information.txt line " + line + " cannot be read\n";
    // The note follows the menu prompt directly, so nothing was counted or asked before it.
    EXPECT_NE(output().find("want: " + note + "Press any key to continue."), std::string::npos) << output();
    for (const std::string_view unasked : {"available is", "you need?", "First Name : ", "Room NO.: "}) {
      EXPECT_EQ(output().find(unasked), std::string::npos) << unasked;
    }
    EXPECT_EQ(output().find("The Reservation Is Finished"), std::string::npos) << output();
    EXPECT_NE(last_screen(output()).find("Reserved is:0\n"), std::string::npos) << output();
    // The damaged file is left exactly as it is, also where the screen could have dropped the bad
    // line or added the missing line end.
    EXPECT_EQ(read_file("information.txt"), file);
  }
}

TEST_F(ReservationScreen, DamagedSalonLineStoresNothingAndSaysWhichLine) {
  const std::string file = "2 50 12/05 late\n3 60 13/05\n";
  write_file("party.txt", file);
  type("c\n3 60 14/05\nkn\n");
  hotel_.reservation();
  EXPECT_NE(
      output().find("**********************\nparty.txt line 1 cannot be read\nPress any key to continue."),
      std::string::npos)
      << output();
  // The reason is the unreadable line alone; a write error would mean that the screen had tried to
  // store the booking after all.
  EXPECT_EQ(output().find("Error writing the file"), std::string::npos) << output();
  EXPECT_EQ(read_file("party.txt"), file);
}

TEST_F(ReservationScreen, SalonDateOnAWholeLineIsAConflictWhateverFollows) {
  // The same damage as in the test before, but behind the record that matters. A conflict found on
  // a whole line is certain, so the damaged line does not change the answer.
  const std::string file = "3 60 13/05\n2 50 12/05 late\n";
  write_file("party.txt", file);
  type("c\n3 60 13/05\nkn\n");
  hotel_.reservation();
  EXPECT_NE(output().find("The party time is conflicted.Please choose another time.\n"), std::string::npos);
  EXPECT_EQ(read_file("party.txt"), file);
}

TEST_F(ReservationScreen, SalonDateOffTheCalendarIsAskedAgainWithOneLine) {
  // Its line goes with it: "12/05" after 31/04 is not read as the next answer.
  type("c\n3 100 99/99\n31/04 12/05\n29/02/2027\n30/04\nn\n");
  hotel_.reservation();
  constexpr std::string_view again = "Date(DD/MM): This is not a date on the calendar.\n";
  EXPECT_EQ(occurrences(output(), again), 3u) << output();
  // One prompt for each refusal and one for the date that is taken. Had "12/05" been kept from the
  // second line, it would have been stored and the count would fall short.
  EXPECT_EQ(occurrences(output(), "Date(DD/MM): "), 4u);
  EXPECT_EQ(read_file("party.txt"), "3 100 30/04\n");
}

TEST_F(ReservationScreen, SalonDateThatIsNoNumberIsTakenAsTyped) {
  type("c\n3 100 Christmas\nn\n");
  hotel_.reservation();
  // The calendar check applies to dates written in numbers; any other word may name an evening and
  // passes.
  EXPECT_EQ(output().find("not a date"), std::string::npos) << output();
  EXPECT_EQ(read_file("party.txt"), "3 100 Christmas\n");
}

/// The journal line of a salon booking of `party` made at `time`.
std::string salon_line(const std::string& time, const data::party_record& party) {
  // The clerk and the terminal are the same for all lines; only the time and the party decide
  // which evening a stored record means.
  return data::format_entry({time, "clerk", "pts/1", data::salon_entry{party}});
}

// One row for each moment at which the stored 12/05, which has no year, may have been booked. That
// moment decides which May it means and so whether the new booking conflicts.
struct undated_case {
  const char* name;
  const char* journal_time;  ///< of the stored 12/05's booking; nullptr for none
  bool conflict;
  double journalled_price = 50;  ///< another than the record's: the line is another booking's
};

class SalonUndatedEvening : public screen_test, public ::testing::WithParamInterface<undated_case> {};

TEST_P(SalonUndatedEvening, IsTheNextOneFromTheDayItWasBooked) {
  const auto& c = GetParam();
  // Today is the very evening that is asked for, so the new booking is not refused as past and
  // only the stored record can stand in its way.
  const data::fixed_today today({2026, 5, 12});
  // The older record was stored before the journal began: it has no line.
  write_file("party.txt", "2 40 1/1/2020\n1 50 12/05\n");
  if (c.journal_time != nullptr) {
    // The journal line carries the record's own hours and date; with the price of 50 it matches
    // the record, with another price it does not.
    write_file("journal.txt", salon_line(c.journal_time, {1, c.journalled_price, "12/05"}));
  }
  type("c\n4 20 12/05/2026\nn\n");
  hotel_.reservation();
  // 1/1/2020 is another evening and never conflicts, so the word can only come from the undated
  // record.
  EXPECT_EQ(occurrences(output(), "conflicted"), c.conflict ? 1u : 0u) << output();
  EXPECT_EQ(read_file("party.txt"),
            std::string("2 40 1/1/2020\n1 50 12/05\n") + (c.conflict ? "" : "4 20 12/05/2026\n"));
}

// The evening meant is the first 12 May on or after the day of booking. Booked on 2025-05-13 it is
// 12 May 2026, which conflicts; booked on 2025-05-12 it is that same day, a year before the
// evening asked for, which leaves 2026 free. In the last case the line says 60 and the record 50,
// so the line's date of January 2025 is not used, and the record conflicts as if it had no line.
INSTANTIATE_TEST_SUITE_P(
    Cases, SalonUndatedEvening,
    ::testing::Values(undated_case{"BookedThisYearHoldsThisMay", "2026-01-10T10:00:00+01:00", true},
                      undated_case{"BookedOnTheDayHoldsIt", "2026-05-12T09:00:00+02:00", true},
                      undated_case{"BookedLastAutumnHoldsThisMay", "2025-11-01T10:00:00+01:00", true},
                      undated_case{"BookedTheDayAfterLastMaysHoldsThisMay", "2025-05-13T10:00:00+02:00",
                                   true},
                      undated_case{"BookedOnLastMaysEveningHeldThat", "2025-05-12T10:00:00+02:00", false},
                      undated_case{"BookedLastJanuaryHeldLastMay", "2025-01-10T10:00:00+01:00", false},
                      // Without its booking day it may still hold this evening.
                      undated_case{"NotInTheJournal", nullptr, true},
                      undated_case{"JournalLineOfAnotherRecord", "2025-01-10T10:00:00+01:00", true, 60}),
    case_name);

TEST_F(ReservationScreen, InformationStartsEmpty) {
  console::console con(in_, out_, false);
  // A new customer holds empty words and zeros before any question is asked; the summary of a
  // visit without a booking shows exactly these values.
  const screens::information customer(con);
  EXPECT_EQ(customer.first_name, "");
  EXPECT_EQ(customer.family_name, "");
  EXPECT_EQ(customer.city, "");
  EXPECT_EQ(customer.telephone, "");
  EXPECT_EQ(customer.days, 0);
  EXPECT_EQ(customer.room_type, 0);
  EXPECT_EQ(customer.charge_per_day, 0.0);
}

}  // namespace
