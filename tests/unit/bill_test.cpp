// The Bill screen on string streams: the whole output of a bill, what it
// reads when the clerk types something unusable or the input ends, where its
// prompts go, and what it does to information.txt when the file is missing,
// damaged or cannot be rewritten.

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/console.h"
#include "data/books/journal.h"
#include "data/books/journal_reading.h"
#include "data/books/journalled_change.h"
#include "data/records/files.h"
#include "screen_fixture.h"

namespace {

constexpr std::string_view count_prompt = "How many rooms you want to pay ? ";
constexpr std::string_view room_prompt = "Please input the room number: ";
constexpr std::string_view write_error = "Error writing the file";

const std::string anna = "101 Anna Berg Oslo 555 S 150 3\n";
const std::string bob = "102 Bob Smith Rome 777 D 80 2\n";
const std::string cleo = "103 Cleo Stone Kiel 999 T 60 1\n";

/// The cursor move of the console to a 1-based (column, row).
std::string move(int column, int row) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

/// A prompt at column 5 of `row`, written over the row's old content.
std::string prompt_at(int row, std::string_view prompt) {
  return move(5, row) + std::string(76, ' ') + move(5, row) + std::string(prompt);
}

/// The bill summary for these five amounts and the total to collect, to the
/// cent, as written after the table.
std::string summary(std::string_view sub_total, std::string_view discount, std::string_view tax,
                    std::string_view service_tax, std::string_view total, std::string_view collect) {
  return "\n\n\n----------------------\nSub Total : " + std::string(sub_total) +
         "\nDiscount : " + std::string(discount) + "\nTax : " + std::string(tax) +
         "\nService Tax : " + std::string(service_tax) + "\nTotal : " + std::string(total) +
         "\n----------------------\nTo collect : " + std::string(collect) +
         "\nPress any key to return main menu.";
}

const std::string table_head =
    "\x1b[3;33HCustomer Information\n"
    "______________________________________________________________________________\n"
    "| NO.|  First Name| Family Name|      City|      Telephone| Type| Price|  Days|\n"
    "|_____________________________________________________________________________|";
const std::string table_rule =
    "|_____________________________________________________________________________|";

using BillScreen = screen_test;

TEST_F(BillScreen, WritesPromptsTableAndSummaryInOrder) {
  write_file("information.txt", anna + bob);
  type("2\n150\n101\nk");
  hotel_.bill();
  const std::string expected = "\n" + prompt_at(15, count_prompt) + prompt_at(16, room_prompt) +
                               prompt_at(17, room_prompt) + "\x1b[H\x1b[2J" + table_head +
                               "\nThe room 150 is empty.\n"
                               "| 101|     Anna|     Berg|   Oslo|          555|    S|   150|     3|\n" +
                               table_rule + summary("450", "0", "67.5", "22.5", "540", "540.00");
  EXPECT_EQ(output(), expected);
  EXPECT_EQ(read_file("information.txt"), bob);
  EXPECT_FALSE(exists("rooms.txt"));
}

struct retyped_number {
  const char* name;
  const char* typed;
  std::string_view prompt;  ///< shown once more after the unusable answer
  int row;                  ///< where it is shown both times
};

class BillAsksAgainForANumber : public screen_test, public ::testing::WithParamInterface<retyped_number> {};

// The rest of the unusable line is dropped: the 7 after "x" answers nothing.
TEST_P(BillAsksAgainForANumber, AtTheSamePlaceAfterSomethingElseIsTyped) {
  const auto& c = GetParam();
  write_file("information.txt", anna + bob);
  type(c.typed);
  hotel_.bill();
  EXPECT_EQ(occurrences(output(), prompt_at(c.row, c.prompt)), 2u) << output();
  EXPECT_EQ(occurrences(last_screen(output()), "| 101|"), 1u) << output();
  EXPECT_EQ(read_file("information.txt"), bob);
}

INSTANTIATE_TEST_SUITE_P(
    EachNumberPrompt, BillAsksAgainForANumber,
    ::testing::Values(retyped_number{"RoomCount", "x 7\n1\n101\nk", count_prompt, 15},
                      retyped_number{"RoomNumber", "1\nroom 7\n101\nk", room_prompt, 16},
                      retyped_number{"RoomNumberTooLongFor32Bits", "1\n99999999999\n101\nk", room_prompt, 16},
                      // Read as an integer, the rest would answer the next prompt.
                      retyped_number{"RoomCountWithAFraction", "1.5\n1\n101\nk", count_prompt, 15},
                      retyped_number{"RoomNumberWithAFraction", "1\n101.5\n101\nk", room_prompt, 16},
                      retyped_number{"RoomNumberWithAnExponent", "1\n1e2\n101\nk", room_prompt, 16}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(BillScreen, RoomPromptsGoDownFromRow16AndStartAgainAfterRow24) {
  std::string numbers;
  for (int i = 0; i < 20; ++i) numbers += std::to_string(201 + i) + " ";
  type("20\n" + numbers + "\nk");
  hotel_.bill();
  std::vector<int> rows;
  const std::string out = output();
  for (auto at = out.find(room_prompt); at != std::string::npos; at = out.find(room_prompt, at + 1)) {
    const auto start = out.rfind("\x1b[", at);
    rows.push_back(std::stoi(out.substr(start + 2)));
  }
  const std::vector<int> expected{16, 17, 18, 19, 20, 21, 22, 23, 24, 16,
                                  17, 18, 19, 20, 21, 22, 23, 24, 16, 17};
  EXPECT_EQ(rows, expected);
}

TEST_F(BillScreen, RoomAlreadyOnThisBillIsAskedAgainAndChargedOnce) {
  write_file("information.txt", anna + bob + cleo);
  type("3\n102\n102\n101 102\n103\nk");
  hotel_.bill();
  const std::string out = output();
  const std::string note =
      move(5, 18) + std::string(76, ' ') + move(5, 18) + "Room 102 is already on this bill";
  // The second 102, and the one typed after 101 for the third room, are each
  // refused with the note on the row below, and their prompt shown again.
  EXPECT_EQ(occurrences(out, prompt_at(17, room_prompt)), 2u) << out;
  EXPECT_EQ(occurrences(out, prompt_at(18, room_prompt)), 2u) << out;
  EXPECT_EQ(occurrences(out, note), 1u) << out;
  EXPECT_EQ(
      occurrences(out, move(5, 19) + std::string(76, ' ') + move(5, 19) + "Room 102 is already on this bill"),
      1u)
      << out;
  const std::string table = last_screen(out);
  EXPECT_EQ(occurrences(table, "| 102|"), 1u) << table;
  EXPECT_EQ(occurrences(table, "| 101|"), 1u) << table;
  EXPECT_EQ(occurrences(table, "| 103|"), 1u) << table;
  // 160 + 450 + 60, each once.
  EXPECT_NE(table.find(summary("670", "67", "100.5", "33.5", "737", "737.00")), std::string::npos) << table;
  EXPECT_EQ(read_file("information.txt"), "");
}

TEST_F(BillScreen, StoredWordsShowControlCharactersAsQuestionMarksAndKeepTheirBytes) {
  // As a file edited by hand may hold them: a window title, a cursor move, a
  // raw C1 CSI, and one in UTF-8; the type is a bare escape.
  const std::string hostile =
      "104 \x1b]2;Owned\x07 \x1b[H Oslo\x9b"
      "2J \xc2\x9b"
      "5n \x1b 150 3\n";
  write_file("information.txt", hostile + anna);
  type("2\n104\n101\nk");
  hotel_.bill();
  const std::string table = last_screen(output());
  // Widths count what is shown: "?]2;Owned?" is 10 wide, "?[H" 3, "Oslo?2J" 7, "?5n" 3.
  EXPECT_NE(table.find("| 104|?]2;Owned?|       ?[H|Oslo?2J|          ?5n|    ?|   150|     3|"),
            std::string::npos)
      << table;
  for (const std::string_view raw : {"\x1b]", "\x07", "\x1b[H\x1b", "\x9b", "\x1b|"}) {
    EXPECT_EQ(table.find(raw), std::string::npos) << "raw bytes reached the screen";
  }
  EXPECT_EQ(read_file("information.txt"), "");
}

TEST_F(BillScreen, UnpaidRecordWithControlCharactersKeepsItsBytes) {
  const std::string hostile = "104 \x1b]2;Owned\x07 Berg Oslo\x9b 555 S 150 3\n";
  write_file("information.txt", hostile + anna);
  type("1\n101\nk");
  hotel_.bill();
  EXPECT_EQ(read_file("information.txt"), hostile);
}

struct huge_charge {
  const char* name;
  const char* stored;  ///< information.txt, as a file edited by hand may hold it
  const char* typed;
  bool asked_again;  ///< the second room number is refused
  const char* sub_total;
};

class BillWithHugeCharges : public screen_test, public ::testing::WithParamInterface<huge_charge> {};

// A room whose charge would leave an amount of the bill that is not a finite
// number is asked again; up to the largest finite amounts, rooms are taken.
TEST_P(BillWithHugeCharges, TakesOnlyRoomsThatKeepEveryAmountFinite) {
  const auto& c = GetParam();
  write_file("information.txt", c.stored);
  type(c.typed);
  hotel_.bill();
  EXPECT_EQ(occurrences(output(), prompt_at(17, room_prompt)), c.asked_again ? 2u : 1u) << output();
  const std::string table = last_screen(output());
  EXPECT_NE(table.find("Sub Total : " + std::string(c.sub_total) + "\n"), std::string::npos) << table;
  EXPECT_EQ(table.find("inf"), std::string::npos) << table;
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, BillWithHugeCharges,
    ::testing::Values(
        // 0.8e308 + 0.9e308 stays below the largest double; 0.9e308 more does not.
        huge_charge{"SumAtTheTop", "101 A B C 1 S 8e+307 1\n102 D E F 2 S 9e+307 1\n", "2\n101\n102\nk",
                    false, "1.7e+308"},
        huge_charge{"SumPastTheTop", "101 A B C 1 S 9e+307 1\n102 D E F 2 S 9e+307 1\n",
                    "2\n101\n102\n150\nk", true, "9e+307"},
        // A negative sub total takes the second tier, whose total is S x 1.0999999999999999.
        huge_charge{"NegativeTotalAtTheBottom", "150 A B C 1 S -1.6e+308 1\n", "2\n150\n151\nk", false,
                    "-1.6e+308"},
        huge_charge{"NegativeTotalPastTheBottom", "150 A B C 1 S -1.7e+308 1\n151 D E F 2 S 1 1\n",
                    "2\n151\n150\n152\nk", true, "1"}),
    [](const auto& test) { return std::string(test.param.name); });

struct no_rooms {
  const char* name;
  const char* typed;
};

class BillWithoutRooms : public screen_test, public ::testing::WithParamInterface<no_rooms> {};

TEST_P(BillWithoutRooms, AsksNoRoomAndLeavesInformationUntouched) {
  // Damaged on purpose: a replacement would carry it over, but not byte for byte.
  const std::string stored = "101  Anna Berg Oslo 555 S 150.0 3\r\nnot a record\n";
  write_file("information.txt", stored);
  type(GetParam().typed);
  hotel_.bill();
  EXPECT_EQ(occurrences(output(), room_prompt), 0u);
  EXPECT_EQ(last_screen(output()), table_head + summary("0", "0", "0", "0", "0", "0.00"));
  EXPECT_EQ(read_file("information.txt"), stored);
  EXPECT_FALSE(exists("rooms.txt"));
}

INSTANTIATE_TEST_SUITE_P(CountOfZeroOrLess, BillWithoutRooms,
                         ::testing::Values(no_rooms{"Zero", "0\nk"}, no_rooms{"Negative", "-3\nk"}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(BillScreen, MissingInformationFileStaysMissing) {
  type("2\n101 102\nk");
  hotel_.bill();
  EXPECT_EQ(last_screen(output()), table_head + "\nThe room 101 is empty.\nThe room 102 is empty." +
                                       summary("0", "0", "0", "0", "0", "0.00"));
  EXPECT_FALSE(exists("information.txt"));
  EXPECT_FALSE(exists("rooms.txt"));
}

TEST_F(BillScreen, DamagedLineIsSkippedAndNamedAndNothingIsRemoved) {
  write_file("information.txt", anna + "102 Bob Smith\n" + cleo);
  type("2\n103 101\nk");
  hotel_.bill();
  // The lookups skip line 2 and find both rooms; 101's lookup stopped before
  // the damage. The removal writes nothing and names the line once.
  const std::string note = "information.txt line 2 cannot be read";
  EXPECT_EQ(last_screen(output()),
            table_head + "\n" + note +
                "\n| 103|     Cleo|   Stone|   Kiel|          999|    T|    60|     1|\n" + table_rule +
                "\n| 101|     Anna|     Berg|   Oslo|          555|    S|   150|     3|\n" + table_rule +
                summary("510", "51", "76.5", "25.5", "561", "561.00") + "\n" + note +
                "\nPress any key to continue.");
  EXPECT_EQ(read_file("information.txt"), anna + "102 Bob Smith\n" + cleo);
  EXPECT_FALSE(exists("rooms.txt"));
}

TEST_F(BillScreen, FieldMissingTakesNoFieldFromTheNextLine) {
  // A line without its days above a whole one: room 101 is not found, and
  // the next line keeps its room number.
  const std::string damaged = "101 Anna Berg Oslo 555 S 150\n102 Bob Lee Rome 777 S 100 2\n";
  write_file("information.txt", damaged);
  type("1\n101\nk");
  hotel_.bill();
  EXPECT_EQ(last_screen(output()), table_head +
                                       "\ninformation.txt line 1 cannot be read\nThe room 101 is empty." +
                                       summary("0", "0", "0", "0", "0", "0.00"));
  EXPECT_EQ(read_file("information.txt"), damaged);
}

TEST_F(BillScreen, KeptRecordsAreWrittenBackInTheirStoredForm) {
  write_file("information.txt",
             "101  Anna Berg\tOslo 555 S 150.0 3\r\n102 Bob Smith Rome 777 D 80.1234567 2\n"
             "103 Cleo Stone Kiel 999 T 60 1");
  type("1\n101\nk");
  hotel_.bill();
  EXPECT_EQ(read_file("information.txt"), "102 Bob Smith Rome 777 D 80.1234567 2\n" + cleo);
}

// A room without a record was not charged: nothing of the file is rewritten.
TEST_F(BillScreen, PaidRoomsWithoutARecordLeaveTheFileAsItIs) {
  const std::string stored = "101  Anna Berg\tOslo 555 S 150.0 3\r\n102 Bob Smith Rome 777 D 80.1234567 2";
  write_file("information.txt", stored);
  type("2\n103 104\nk");
  hotel_.bill();
  EXPECT_EQ(read_file("information.txt"), stored);
  EXPECT_FALSE(exists("rooms.txt"));
  EXPECT_TRUE(output().ends_with(summary("0", "0", "0", "0", "0", "0.00"))) << output();
}

// Only the record that was charged goes: a second record of the room, which
// only a file edited by hand holds, was neither shown nor charged.
TEST_F(BillScreen, ShowsTheFirstRecordOfARoomAndRemovesOnlyIt) {
  write_file("information.txt", anna + bob + "101 Anna Berg Oslo 555 S 999 9\n" + cleo);
  type("1\n101\nk");
  hotel_.bill();
  EXPECT_EQ(occurrences(output(), "| 101|"), 1u);
  EXPECT_NE(output().find("Sub Total : 450\n"), std::string::npos) << output();
  EXPECT_EQ(read_file("information.txt"), bob + "101 Anna Berg Oslo 555 S 999 9\n" + cleo);
}

// A file that is there but cannot be opened (here a link to itself) does not
// make its rooms empty: they are neither charged nor removed, and the clerk is told.
TEST_F(BillScreen, UnopenableInformationFileSaysSoAndRemovesNothing) {
  std::filesystem::create_symlink("information.txt", "information.txt");
  type("1\n101\nk");
  hotel_.bill();
  EXPECT_EQ(last_screen(output()), table_head + "\nError opening the file\nThe room 101 is empty." +
                                       summary("0", "0", "0", "0", "0", "0.00"));
  EXPECT_TRUE(std::filesystem::is_symlink("information.txt"));
  EXPECT_FALSE(exists("rooms.txt"));
}

struct ending_input {
  const char* name;
  const char* typed;
};

class BillAtEndOfInput : public screen_test, public ::testing::WithParamInterface<ending_input> {};

// The removal follows the key press: an input that ends before it leaves the file as it was.
TEST_P(BillAtEndOfInput, EndsWithInformationUnchanged) {
  write_file("information.txt", anna + bob);
  type(GetParam().typed);
  EXPECT_THROW(hotel_.bill(), console::end_of_input);
  EXPECT_EQ(read_file("information.txt"), anna + bob);
  EXPECT_FALSE(exists("rooms.txt"));
}

INSTANTIATE_TEST_SUITE_P(EachRead, BillAtEndOfInput,
                         ::testing::Values(ending_input{"AtTheRoomCount", ""},
                                           ending_input{"AfterAnUnusableRoomCount", "two\n"},
                                           ending_input{"AtTheSecondRoomNumber", "2\n101"},
                                           ending_input{"AtTheKeyWait", "1\n101"}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(BillScreen, FileThatCannotBeRewrittenSaysSoAndWaitsForAnotherKey) {
  write_file("information.txt", anna + bob);
  // A directory where the scratch file belongs: no replacement can be made.
  std::filesystem::create_directory("rooms.txt");
  type("2\n101 102\nk");
  hotel_.bill();
  EXPECT_TRUE(output().ends_with("Press any key to return main menu.\n" + std::string(write_error) + "\n" +
                                 std::string(write_error) + "\nPress any key to continue."))
      << output();
  EXPECT_EQ(read_file("information.txt"), anna + bob);

  // The second key wait is a wait of its own: without a key the input ends there.
  type("1\n101\n");
  EXPECT_THROW(hotel_.bill(), console::end_of_input);
  EXPECT_EQ(read_file("information.txt"), anna + bob);
}

/// A keyboard at which another terminal does its work while the bill waits for
/// its first key: `meanwhile` runs, then the key is pressed.
class keyboard_with_other_terminal : public console::terminal {
 public:
  explicit keyboard_with_other_terminal(std::function<void()> meanwhile) : meanwhile_(std::move(meanwhile)) {}
  [[nodiscard]] console::window_size size() const override { return {}; }
  [[nodiscard]] bool has_keyboard() const override { return true; }
  bool read_key() override {
    if (meanwhile_) std::exchange(meanwhile_, {})();
    ++keys_;
    return true;
  }
  [[nodiscard]] int keys() const { return keys_; }

 private:
  std::function<void()> meanwhile_;
  int keys_ = 0;
};

struct other_terminal_case {
  const char* name;
  std::string during_wait;  ///< information.txt as the other terminal left it
  std::string after;        ///< information.txt after the removal
  bool told;                ///< the clerk is told that room 101 changed
};

class BillAfterAnotherTerminal : public screen_test,
                                 public ::testing::WithParamInterface<other_terminal_case> {};

// The bill charges 101 (Anna) and 102 (Bob); during its key wait another
// terminal changes the file. Only the very records charged are taken away.
TEST_P(BillAfterAnotherTerminal, RemovesOnlyTheRecordsCharged) {
  const auto& c = GetParam();
  write_file("information.txt", anna + bob + cleo);
  type("2\n101 102\n");
  keyboard_with_other_terminal keyboard([&c] { write_file("information.txt", c.during_wait); });
  console::console con(in_, out_, false, &keyboard);
  screens::hotel front_desk(con);
  front_desk.bill();
  EXPECT_EQ(read_file("information.txt"), c.after);
  EXPECT_FALSE(exists("rooms.txt"));
  // The clerk took money for room 101 and must learn that it was settled or
  // altered meanwhile: the line stands above the total computed again.
  const std::string told =
      "\nThe total below leaves out room 101, which another terminal has paid or changed.";
  EXPECT_EQ(occurrences(output(), told), c.told ? 1u : 0u) << output();
  // Told, the clerk sees the bill of room 102 alone computed again, and the
  // next key pays that: the receipt holds no amount for room 101.
  EXPECT_EQ(occurrences(output(), "Customer Information"), c.told ? 2u : 1u) << output();
  EXPECT_EQ(occurrences(output(), "Sub Total : 160"), c.told ? 1u : 0u) << output();
  EXPECT_EQ(occurrences(output(), "Sub Total : 610"), 1u) << output();
  EXPECT_EQ(occurrences(output(), "Press any key to continue."), 0u) << output();
  EXPECT_TRUE(output().ends_with("Press any key to return main menu.")) << output();
  EXPECT_EQ(keyboard.keys(), c.told ? 2 : 1);
  std::vector<data::checkout_entry> checkouts;
  data::read_journal(data::journal_file, [&](const data::journal_entry& e) {
    if (const auto* checkout = std::get_if<data::checkout_entry>(&e.body)) checkouts.push_back(*checkout);
  });
  ASSERT_EQ(checkouts.size(), 1U);
  EXPECT_EQ(checkouts[0].receipt, 1);
  EXPECT_EQ(checkouts[0].rooms.size(), c.told ? 1U : 2U);
  EXPECT_EQ(checkouts[0].bill.sub_total, c.told ? 160 : 610);
}

// Both rooms went during the key wait: nothing is paid and no number is taken.
TEST_F(screen_test, ABillWhoseRoomsAllWentTakesNoNumber) {
  write_file("information.txt", anna + bob + cleo);
  type("2\n101 102\n");
  keyboard_with_other_terminal keyboard([] { write_file("information.txt", cleo); });
  console::console con(in_, out_, false, &keyboard);
  screens::hotel front_desk(con);
  front_desk.bill();
  EXPECT_EQ(read_file("information.txt"), cleo);
  EXPECT_EQ(occurrences(output(), "which another terminal has paid or changed."), 2u) << output();
  EXPECT_TRUE(output().ends_with("\nPress any key to continue.")) << output();
  EXPECT_EQ(keyboard.keys(), 2);
  EXPECT_EQ(data::next_receipt(), 1);
}

const std::string dora = "101 Dora Lind Graz 321 S 150 3\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, BillAfterAnotherTerminal,
    ::testing::Values(other_terminal_case{"NothingChanged", anna + bob + cleo, cleo, false},
                      // Another terminal paid 103 and booked 104: its work stays.
                      other_terminal_case{"OtherRoomsChanged", "104 Emil Roth Bonn 42 T 70 5\n" + bob + anna,
                                          "104 Emil Roth Bonn 42 T 70 5\n", false},
                      other_terminal_case{"PaidAtTheOtherTerminal", bob + cleo, cleo, true},
                      other_terminal_case{"PaidAndBookedAnew", cleo + bob + dora, cleo + dora, true},
                      // One field differs: the stay was changed, so it is not the one charged.
                      other_terminal_case{"OneDayLonger", "101 Anna Berg Oslo 555 S 150 4\n" + bob,
                                          "101 Anna Berg Oslo 555 S 150 4\n", true},
                      // The charged record stands after a newer one of its room: the first
                      // record of the room is what a lookup shows, and it is not the one charged.
                      other_terminal_case{"BookedAnewBeforeIt", dora + anna + bob, dora + anna, true}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
