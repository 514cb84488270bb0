// Each screen reaches the terminal in one write per wait for input: the
// program runs under strace on the pseudo-terminal, a clerk walks through
// every screen, and the writes to the terminal (fd 1) between two reads of
// the keyboard (fd 0) are counted. Writes to fd 2 (the sanitizers' own) are
// not counted.

#include <gtest/gtest.h>
#include <termios.h>

#include <cstddef>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "screen_session.h"
#include "terminal_session.h"

namespace {

constexpr std::string_view strace = "/usr/bin/strace";
constexpr std::string_view trace_file = "writes.trace";
/// The console's output buffer: a larger screen goes out in writes of this size.
constexpr std::size_t output_buffer = std::size_t{64} * 1024;

using e2e::main_prompt;
/// The key wait's start: the payroll table's prompt wraps at the window's edge.
constexpr std::string_view key_wait_start = e2e::key_prompt.substr(0, 13);

/// What the program showed while the clerk was to answer: the label of the
/// wait and the byte counts of the terminal writes made before it.
struct wait_writes {
  std::string label;
  std::vector<std::size_t> writes;
};

std::string describe(const std::vector<wait_writes>& waits) {
  std::ostringstream text;
  for (const auto& w : waits) {
    text << "  " << w.label << ":";
    for (const auto bytes : w.writes) text << ' ' << bytes;
    text << '\n';
  }
  return text.str();
}

/// The program under strace on a terminal of 80 x 25, in a fresh directory.
class traced_program {
 public:
  traced_program() : session_(traced()) {}

  /// Seeds a data file before start().
  void write_file(std::string_view name, std::string_view content) { session_.write_file(name, content); }

  /// Starts the program and waits for the main menu.
  void start() {
    session_.start();
    expect("main menu", main_prompt);
  }

  /// Types a line and waits for the prompt of the screen it leads to.
  void answer(std::string_view line, std::string_view label, std::string_view prompt) {
    session_.send(line);
    expect(label, prompt);
  }

  /// Presses a key in a key wait and waits for the prompt that follows.
  void press_key(std::string_view label, std::string_view prompt) {
    // The key must come while the program waits for a key, not for a line.
    ASSERT_TRUE(e2e::await_key_mode(session_)) << "no key wait";
    session_.send("k");
    expect(label, prompt);
  }

  /// Quits and returns, for every wait in order, the terminal writes before it.
  std::vector<wait_writes> finish() {
    session_.send("q\n");
    const auto status = session_.wait_exit();
    EXPECT_EQ(status, 1);
    std::vector<wait_writes> waits;
    std::vector<std::size_t> writes;
    const std::regex call(R"(^(?:\d+ +)?(read|write)\((\d+),.*\) += (-?\d+)$)");
    std::istringstream trace(session_.read_file(trace_file));
    std::smatch m;
    for (std::string line; std::getline(trace, line);) {
      if (!std::regex_match(line, m, call)) continue;
      const bool is_read = m[1] == "read";
      if (is_read && m[2] == "0") {
        const std::size_t at = waits.size();
        waits.push_back({at < labels_.size() ? labels_[at] : "(unexpected read)", writes});
        writes.clear();
      } else if (!is_read && m[2] == "1") {
        writes.push_back(static_cast<std::size_t>(std::stoll(m[3])));
      }
    }
    EXPECT_EQ(waits.size(), labels_.size()) << "every wait is one read of the terminal\n" << describe(waits);
    return waits;
  }

 private:
  static e2e::options traced() {
    e2e::options opts;
    opts.program = std::string(strace);
    opts.args = {"-f",        "-qq",         "-e", "trace=read,write",
                 "-e",        "signal=none", "-o", std::string(trace_file),
                 HOTEL_BINARY};
    // LeakSanitizer cannot stop a traced program; the other checks stay on.
    opts.env = {{"ASAN_OPTIONS", "detect_leaks=0"}};
    return opts;
  }

  void expect(std::string_view label, std::string_view prompt) {
    labels_.emplace_back(label);
    ASSERT_TRUE(session_.wait_for(prompt, std::chrono::seconds(10))) << label << ": no \"" << prompt << "\"";
  }

  e2e::terminal_session session_;
  std::vector<std::string> labels_;
};

void expect_one_write_each(const std::vector<wait_writes>& waits) {
  for (const auto& w : waits) {
    EXPECT_EQ(w.writes.size(), 1U) << w.label << " took " << w.writes.size() << " writes\n"
                                   << describe(waits);
  }
}

TEST(ScreenWrites, EveryScreenReachesTheTerminalInOneWritePerWait) {
  traced_program program;
  program.start();
  // A room booking, the customer summary and a salon booking.
  program.answer("r\n", "room menu", "Enter the Type of Room you want: ");
  program.answer("s\n", "availability", "How many single bed you need?");
  program.answer("1\n", "first name", "First Name : ");
  program.answer("Anna\n", "family name", "Family Name : ");
  program.answer("Berg\n", "city", "City : ");
  program.answer("Oslo\n", "telephone", "Tel : ");
  program.answer("555\n", "charge", "Charge :");
  program.answer("150\n", "days", "Days : ");
  program.answer("3\n", "room number", "Room NO.: ");
  program.answer("150\n", "customer summary", "Another Reservation? (Y/N)");
  program.answer("y\n", "room menu again", "Enter the Type of Room you want: ");
  program.answer("c\n", "duration", "Duration: ");
  program.answer("3\n", "price", "Price(per hour): ");
  program.answer("100\n", "date", "Date(DD/MM): ");
  program.answer("12/05\n", "salon total", "Press any key to continue.");
  program.press_key("salon summary", "Another Reservation? (Y/N)");
  program.answer("n\n", "main menu after reservation", main_prompt);
  // A bill, with a count that is not a number asked again.
  program.answer("b\n", "room count", "How many rooms you want to pay ? ");
  program.answer("two\n", "room count asked again", "How many rooms you want to pay ? ");
  program.answer("1\n", "paid room", "Please input the room number: ");
  program.answer("150\n", "bill", key_wait_start);
  program.press_key("main menu after bill", main_prompt);
  // A payroll entry, and a wrong job letter.
  program.answer("a\n", "job menu", "Enter the type of jobs. ");
  program.answer("s\n", "hours", "Enter the work hours: ");
  program.answer("10\n", "payroll table", key_wait_start);
  program.press_key("main menu after accounting", main_prompt);
  program.answer("a\n", "job menu again", "Enter the type of jobs. ");
  program.answer("x\n", "wrong job letter", "Please try again");
  program.press_key("main menu after wrong job", main_prompt);
  // A charge, and a wrong branch letter.
  program.answer("s\n", "branch menu", "Enter Your Choice. ");
  program.answer("t\n", "amount", "Enter The money to be Charged.");
  program.answer("100\n", "income table", key_wait_start);
  program.press_key("main menu after shipping", main_prompt);
  program.answer("s\n", "branch menu again", "Enter Your Choice. ");
  program.answer("x\n", "amount after wrong letter", "Enter The money to be Charged.");
  program.answer("5\n", "wrong branch letter", "Wrong key pressed, try again");
  program.press_key("main menu after wrong branch", main_prompt);
  const auto waits = program.finish();
  expect_one_write_each(waits);
}

TEST(ScreenWrites, ScreenLargerThanTheBufferGoesOutInBufferSizedWrites) {
  traced_program program;
  // Some 400 KiB of income table: far more than the output buffer holds.
  std::string charges;
  for (int i = 0; i < 3000; ++i) charges += i % 2 == 0 ? "Taxi 100 10\n" : "Shipper 100 110\n";
  program.write_file("shipping.txt", charges);
  program.start();
  program.answer("s\n", "branch menu", "Enter Your Choice. ");
  program.answer("t\n", "amount", "Enter The money to be Charged.");
  program.answer("100\n", "income table", key_wait_start);
  program.press_key("main menu", main_prompt);
  const auto waits = program.finish();
  ASSERT_EQ(waits.size(), 5U);
  const auto& table = waits[3].writes;
  std::size_t total = 0;
  for (const auto bytes : table) total += bytes;
  ASSERT_GT(total, 4 * output_buffer) << describe(waits);
  EXPECT_EQ(table.size(), (total + output_buffer - 1) / output_buffer) << describe(waits);
  for (std::size_t i = 0; i + 1 < table.size(); ++i) {
    EXPECT_EQ(table[i], output_buffer) << "write " << i << " of the table\n" << describe(waits);
  }
  for (const std::size_t at : {0U, 1U, 2U, 4U}) {
    EXPECT_EQ(waits[at].writes.size(), 1U) << waits[at].label << '\n' << describe(waits);
  }
}

}  // namespace
