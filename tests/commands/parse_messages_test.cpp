// A command line that does not read is told in the program's own words, one
// line naming the command and what is missing, more or wrong there, then
// where to read more; the numbers of the command line read as the program
// reads them, in decimal digits.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_run.h"
#include "scoped_temp_dir.h"

namespace {

// Each row is one command line the program must turn down, run in a new folder that holds no data
// files. The test body gives the words to the built program, then compares exit status, standard
// output and standard error with the row. A row carries just the telling part of the message: the
// body puts "hotel: " in front and the help hint behind. Rows share no state, so a new one can go
// anywhere in the list as long as its name is unique and made of letters, digits or underscores,
// as GoogleTest demands of test names.
struct message_case {
  const char* name;
  std::vector<std::string> words;
  int status;
  const char* line;  ///< the first line on the standard error, after "hotel: "
};

class ParseMessages : public ::testing::TestWithParam<message_case> {};

TEST_P(ParseMessages, SayWhatIsWrongInTheProgramsWords) {
  const message_case& c = GetParam();
  const support::scoped_temp_dir dir{"hotel-parse-messages-"};
  const auto run = support::run_in(dir.path(), c.words);
  EXPECT_EQ(run.status, c.status) << run.err;
  EXPECT_EQ(run.out, "");
  // Status 2 is a command line that could not be read, and its message ends with the hint; status
  // 1 is one that was read but could not be carried out, and gets no hint. `bill 0101` is the one
  // row of the second kind: its error output is the single line "hotel: room 101 is not booked".
  const std::string try_help = c.status == 2 ? "Try 'hotel --help'.\n" : "";
  // The whole text is compared, not searched, so a second complaint, a missing newline or a stray
  // warning fails the row.
  EXPECT_EQ(run.err, "hotel: " + std::string(c.line) + '\n' + try_help);
}

// The number rows pin down decimal reading. `0101` must be answered as room 101; read as octal it
// would be room 65. `0x65` is 101 in hexadecimal, yet it is refused as no number at all.
// 99999999999 does not fit in 32 bits and must be quoted back as typed, neither cut to the largest
// number nor wrapped round. The words are passed as separate arguments, with no shell between, so
// the unquoted reason really arrives as four words.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, ParseMessages,
    ::testing::Values(
        message_case{"ReasonGivenTwice",
                     {"refund", "1", "--reason", "a", "--reason", "b"},
                     2,
                     "refund takes --reason once"},
        message_case{
            "ReasonWithoutWords", {"refund", "1", "--reason"}, 2, "--reason needs the words that say why"},
        message_case{
            "FromWithoutDate", {"report", "receipts", "--from"}, 2, "--from needs a date YYYY-MM-DD"},
        message_case{"RoomNotANumber",
                     {"report", "journal", "--room", "abc"},
                     2,
                     "--room takes a room number, not 'abc'"},
        message_case{"RoomPastAnyNumber",
                     {"report", "journal", "--room", "99999999999"},
                     2,
                     "--room takes a room number, not '99999999999'"},
        message_case{
            "RoomBelowOne", {"report", "journal", "--room", "-3"}, 2, "--room takes a room number, not '-3'"},
        message_case{"BillRoomInHex", {"bill", "0x65"}, 2, "bill takes a room number, not '0x65'"},
        message_case{"BillRoomWithALeadingZeroIsDecimal", {"bill", "0101"}, 1, "room 101 is not booked"},
        message_case{"BillWithoutRoom", {"bill"}, 2, "bill needs a room number"},
        message_case{"FindWithoutText", {"find"}, 2, "find needs the text to look for"},
        message_case{"HelpOfACommandWithoutOne",
                     {"report", "day", "--help"},
                     2,
                     "report day has no help of its own: hotel --help says what it takes"},
        message_case{"HelpWhereAWordIsRequired",
                     {"bill", "--help"},
                     2,
                     "bill has no help of its own: hotel --help says what it takes"},
        message_case{
            "ReasonOfSeveralWordsUnquoted",
            {"cancel", "room", "205", "--reason", "booked", "the", "wrong", "room"},
            2,
            "cancel room takes no 'the'; usage: hotel cancel room N --reason TEXT, a reason of several "
            "words in quotes"},
        message_case{
            "OptionOfNoCommand", {"report", "rooms", "--xml"}, 2, "report rooms has no option --xml"},
        message_case{
            "GroupAlone", {"cancel"}, 2, "cancel needs one of its commands: room, salon or reservation"},
        message_case{
            "GroupWithAWordOfNoCommand",
            {"report", "guests"},
            2,
            "report has no command 'guests': it takes rooms, salon, payroll, income, day, departures, "
            "receipts, journal, reservations, arrivals, availability, calendar, occupancy, close, closes or "
            "period"},
        message_case{"BothForms",
                     {"report", "rooms", "--csv", "--json"},
                     2,
                     "report rooms writes --csv or --json, not both"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
