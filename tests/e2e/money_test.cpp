// One figure for each amount: the screens, the receipts and the reports of
// the same bill or booking, the real program under a pseudo-terminal and its
// report commands run in the same folder afterwards.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "command_run.h"
#include "screen_session.h"
#include "terminal_session.h"

namespace {

using e2e::key_prompt;
using e2e::main_prompt;

constexpr std::string_view count_prompt = "How many rooms you want to pay ? ";
constexpr std::string_view room_prompt = "Please input the room number: ";
constexpr std::string_view another = "Another Reservation? (Y/N)";

/// How many terminal columns a line of UTF-8 text takes.
std::size_t columns(std::string_view line) {
  std::size_t n = 0;
  for (const char c : line) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

class money_e2e : public e2e::screen_session {
 protected:
  support::run_result command(const std::vector<std::string>& args) const {
    return support::run_in(s().dir(), args);
  }

  /// Pays `rooms` on the Bill screen; true at the key wait.
  bool pay(const std::vector<std::string>& rooms) {
    s().send("b\n");
    if (!reply(count_prompt, std::to_string(rooms.size()))) return false;
    for (const auto& room : rooms) {
      if (!reply(room_prompt, room)) return false;
    }
    return await(key_prompt);
  }
};

using Money = money_e2e;

// Rooms 401 and 402 at 3333.33 for 3 days and 499 at 99.99 for 7: the
// six-digit form would show 20699.9; the rounded lines add up to a cent more
// than the total, and the receipt says so.
TEST_F(Money, ThreeRoomBillHasOneFigureOnScreenReceiptAndReports) {
  s().write_file(
      "information.txt",
      "401 Ada Lind Oslo 1 T 3333.33 3\n402 Bo Lind Oslo 2 T 3333.33 3\n499 Cy Lind Oslo 3 T 99.99 7\n");
  start();
  ASSERT_TRUE(pay({"401", "402", "499"}));
  const int row = row_starting("Sub Total : ");
  ASSERT_NE(row, 0);
  EXPECT_EQ(s().row_text(row), "Sub Total : 20699.91");
  EXPECT_EQ(s().row_text(row + 1), "Discount : 4139.98");
  EXPECT_EQ(s().row_text(row + 2), "Tax : 3104.99");
  EXPECT_EQ(s().row_text(row + 3), "Service Tax : 1035");
  EXPECT_EQ(s().row_text(row + 4), "Total : 20699.91");
  EXPECT_EQ(s().row_text(7), "| 401|       Ada|     Lind|   Oslo|              1|    T|3333.33|     3|");
  e2e::press_key(s(), "x");
  ASSERT_TRUE(await(main_prompt));

  // The journal keeps the amounts as computed, without binary noise.
  EXPECT_NE(s().read_file("journal.txt").find(" 20699.91 4139.982 3104.9865 1034.9955 20699.91"),
            std::string::npos)
      << s().read_file("journal.txt");

  const auto receipt = command({"receipt", "1"});
  ASSERT_EQ(receipt.status, 0) << receipt.err;
  EXPECT_NE(receipt.out.find("Sub Total : 20699.91\nDiscount : 4139.98\nTax : 3104.99\n"
                             "Service Tax : 1035.00\nRounding : -0.01\nTotal : 20699.91\n"),
            std::string::npos)
      << receipt.out;
  EXPECT_NE(receipt.out.find(" 499 Cy           Lind         T         99.99     7       699.93\n"),
            std::string::npos)
      << receipt.out;

  const auto csv = command({"report", "receipts", "--csv"});
  EXPECT_NE(
      csv.out.find("sub_total,discount,tax,service_tax,rounding,total,void,credit_note_of,refunded_by\r\n"),
      std::string::npos)
      << csv.out;
  EXPECT_NE(csv.out.find(",401 402 499,20699.91,4139.98,3104.99,1035,-0.01,20699.91,false,,\r\n"),
            std::string::npos)
      << csv.out;
  const auto text = command({"report", "receipts"});
  EXPECT_NE(text.out.find("rounding -0.01"), std::string::npos) << text.out;
  const auto day = command({"report", "day", "--csv"});
  EXPECT_NE(day.out.find("rooms,20699.91\r\n"), std::string::npos) << day.out;
}

/// The amount lines of a bill or receipt: from "Sub Total" to "Total" and its line break.
std::string amounts_of(const std::string& text) {
  const std::size_t from = text.find("Sub Total : ");
  const std::size_t total = text.find("\nTotal : ", from);
  if (from == std::string::npos || total == std::string::npos) return "";
  const std::size_t end = text.find('\n', total + 1);
  return text.substr(from, end == std::string::npos ? std::string::npos : end + 1 - from);
}

struct tier_bound {
  const char* name;
  const char* charge;
  const char* days;
  const char* amounts;  ///< worked by hand, to the cent
};

class DeskBillAtTierBounds : public money_e2e, public ::testing::WithParamInterface<tier_bound> {};

// The desk's bill of a room before checkout and the receipt the Bill screen
// takes for it print the same figures, at each tier's bound and a cent or
// half a unit past it.
TEST_P(DeskBillAtTierBounds, IsTheReceiptTheBillScreenTakes) {
  const tier_bound& c = GetParam();
  s().write_file("information.txt",
                 std::string("101 Anna Berg Oslo 555 S ") + c.charge + " " + c.days + "\n");
  const auto bill = command({"bill", "101"});
  ASSERT_EQ(bill.status, 0) << bill.err;
  EXPECT_EQ(amounts_of(bill.out), c.amounts) << bill.out;

  start();
  ASSERT_TRUE(pay({"101"}));
  e2e::press_key(s(), "x");
  ASSERT_TRUE(await(main_prompt));
  const auto receipt = command({"receipt", "1"});
  ASSERT_EQ(receipt.status, 0) << receipt.err;
  EXPECT_EQ(amounts_of(receipt.out), c.amounts) << receipt.out;
}

INSTANTIATE_TEST_SUITE_P(
    SubTotals, DeskBillAtTierBounds,
    ::testing::Values(
        tier_bound{"AtTheFirstBound", "250", "2",
                   "Sub Total : 500.00\nDiscount : 0.00\nTax : 75.00\nService Tax : 25.00\nTotal : 600.00\n"},
        tier_bound{"PastTheFirstBound", "500.5", "1",
                   "Sub Total : 500.50\nDiscount : 50.05\nTax : 75.08\nService Tax : 25.03\n"
                   "Rounding : -0.01\nTotal : 550.55\n"},
        tier_bound{"AtTheSecondBound", "500", "2",
                   "Sub Total : 1000.00\nDiscount : 100.00\nTax : 150.00\nService Tax : 50.00\n"
                   "Total : 1100.00\n"},
        tier_bound{"PastTheSecondBound", "1000.01", "1",
                   "Sub Total : 1000.01\nDiscount : 150.00\nTax : 150.00\nService Tax : 50.00\n"
                   "Total : 1050.01\n"},
        tier_bound{"AtTheThirdBound", "1000", "5",
                   "Sub Total : 5000.00\nDiscount : 750.00\nTax : 750.00\nService Tax : 250.00\n"
                   "Total : 5250.00\n"},
        tier_bound{"PastTheThirdBound", "5000.5", "1",
                   "Sub Total : 5000.50\nDiscount : 1000.10\nTax : 750.08\nService Tax : 250.03\n"
                   "Rounding : -0.01\nTotal : 5000.50\n"}),
    [](const auto& test) { return std::string(test.param.name); });

// A worked row: 750.125 keeps its six-digit amounts on the screen.
TEST_F(Money, WorkedBillRowsKeepTheirSixDigitForm) {
  s().write_file("information.txt", "101 Anna Berg Oslo 555 S 750.125 1\n");
  start();
  ASSERT_TRUE(pay({"101"}));
  const int row = row_starting("Sub Total : ");
  ASSERT_NE(row, 0);
  EXPECT_EQ(s().row_text(row), "Sub Total : 750.125");
  EXPECT_EQ(s().row_text(row + 1), "Discount : 75.0125");
  EXPECT_EQ(s().row_text(row + 2), "Tax : 112.519");
  EXPECT_EQ(s().row_text(row + 3), "Service Tax : 37.5063");
  EXPECT_EQ(s().row_text(row + 4), "Total : 825.137");
}

TEST_F(Money, SalonTotalOnTheScreenIsTheReportsFigure) {
  start();
  ASSERT_TRUE(choose("r", "Enter the Type of Room you want: "));
  s().send("c\n");
  ASSERT_TRUE(reply("Duration: ", "4"));
  ASSERT_TRUE(reply("Price(per hour): ", "50"));
  ASSERT_TRUE(reply("Date(DD/MM): ", "24/12/2098"));
  ASSERT_TRUE(await(e2e::continue_prompt));
  ASSERT_NE(row_starting("Total: 210"), 0);
  e2e::press_key(s());
  ASSERT_TRUE(reply(another, "n"));
  ASSERT_TRUE(await(main_prompt));

  const auto salon = command({"report", "salon", "--csv"});
  EXPECT_NE(salon.out.find("24/12/2098,2098-12-24,4,50,210,"), std::string::npos) << salon.out;
  const auto day = command({"report", "day", "--csv"});
  EXPECT_NE(day.out.find(",24/12/2098,2098-12-24,4,50,210,"), std::string::npos) << day.out;
  EXPECT_NE(day.out.find("salon,210\r\n"), std::string::npos) << day.out;
}

// Names with letters beyond ASCII, one of them too long for its column: every
// line of every text report within 80 columns, the columns aligned.
TEST_F(Money, TextReportsFitEightyColumnsOverLettersBeyondAscii) {
  start();
  ASSERT_TRUE(choose("r", "Enter the Type of Room you want: "));
  s().send("d\n");
  ASSERT_TRUE(reply("you need?", "2"));
  ASSERT_TRUE(reply("First Name : ", "Åsa"));
  ASSERT_TRUE(reply("Family Name : ", "Søndergård-Müllerström"));
  ASSERT_TRUE(reply("City : ", "Zürich"));
  ASSERT_TRUE(reply("Tel : ", "555"));
  ASSERT_TRUE(reply("Charge :", "3333.33"));
  ASSERT_TRUE(reply("Days : ", "3"));
  ASSERT_TRUE(reply("Room NO.: ", "201"));
  ASSERT_TRUE(reply("Room NO.: ", "202"));
  ASSERT_TRUE(reply(another, "n"));
  ASSERT_TRUE(await(main_prompt));
  ASSERT_TRUE(pay({"201", "202"}));
  e2e::press_key(s(), "x");
  ASSERT_TRUE(await(main_prompt));
  s().write_file("information.txt", "203 Ødegård Øye Tromsø 1 D 99.99 7\n");

  for (const std::vector<std::string>& args : {std::vector<std::string>{"report", "rooms"},
                                               {"report", "day"},
                                               {"report", "receipts"},
                                               {"report", "journal"},
                                               {"receipt", "1"},
                                               {"report", "salon"}}) {
    const auto run = command(args);
    EXPECT_EQ(run.status, 0) << args[1] << run.err;
    for (const std::string& line : lines_of(run.out)) {
      EXPECT_LE(columns(line), 80U) << args[args.size() - 1] << ": " << line;
    }
  }
  // Cut with a marker in the text, whole in CSV.
  const auto day = command({"report", "day"});
  EXPECT_NE(day.out.find("Søndergå~"), std::string::npos) << day.out;
  EXPECT_NE(command({"report", "day", "--csv"}).out.find("Søndergård-Müllerström"), std::string::npos);
  // Beside a name of letters beyond ASCII, the amounts stand where the header's end.
  const auto rooms = lines_of(command({"report", "rooms"}).out);
  ASSERT_GE(rooms.size(), 4U);
  EXPECT_EQ(columns(rooms[3]), columns(rooms[2])) << rooms[2] << '\n' << rooms[3];
}

}  // namespace
