// Bad input at every prompt of every screen: the real program, once under a
// pseudo-terminal as the clerk meets it and once with its input scripted on a
// pipe, where a long line arrives whole. Whatever is typed, the program must
// not crash or hang, must leave whole records only in its files and must give
// the terminal back in the mode it found it.

#include <gtest/gtest.h>
#include <termios.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "command_run.h"
#include "figures.h"
#include "files.h"
#include "scoped_temp_dir.h"
#include "screen_session.h"
#include "seeded_records.h"
#include "terminal_session.h"

namespace {

using e2e::figures;
using e2e::key_prompt;
using e2e::main_prompt;
using e2e::seeded_charges;
using e2e::seeded_files;
using e2e::seeded_guests;
using e2e::seeded_parties;
using e2e::seeded_payroll;
using e2e::terminal_session;
using namespace std::chrono_literals;
using namespace std::string_view_literals;
using clock_type = std::chrono::steady_clock;

// ---------------------------------------------------------------------------
// The prompts, and the way to each from the program's start.

/// What a prompt reads.
enum class reads { letter, integer, real, word, key };

/// One answer on the way to a prompt: wait until `shown` is on the screen,
/// then type `typed`.
struct step {
  std::string_view shown;
  std::string_view typed;
};

struct prompt {
  std::string_view name;
  reads what;
  std::vector<step> way;   ///< from the main menu
  std::string_view shown;  ///< the prompt itself
};

constexpr std::string_view room_menu = "Enter the Type of Room you want: ";
constexpr std::string_view rooms_wanted = "How many single bed you need?";
constexpr std::string_view first_name = "First Name : ";
constexpr std::string_view family_name = "Family Name : ";
constexpr std::string_view city = "City : ";
constexpr std::string_view telephone = "Tel : ";
constexpr std::string_view charge = "Charge :";
constexpr std::string_view days = "Days : ";
constexpr std::string_view room_number = "Room NO.: ";
constexpr std::string_view another = "Another Reservation? (Y/N)";
constexpr std::string_view duration = "Duration: ";
constexpr std::string_view price = "Price(per hour): ";
constexpr std::string_view date = "Date(DD/MM): ";
constexpr std::string_view room_count = "How many rooms you want to pay ? ";
constexpr std::string_view paid_room = "Please input the room number: ";
constexpr std::string_view job_menu = "Enter the type of jobs. ";
constexpr std::string_view hours = "Enter the work hours: ";
constexpr std::string_view try_again = "Please try again";
constexpr std::string_view branch_menu = "Enter Your Choice. ";
constexpr std::string_view amount = "Enter The money to be Charged.";
constexpr std::string_view wrong_key = "Wrong key pressed, try again";

/// The answers that lead to the customer prompts of a single-room booking.
std::vector<step> booking(std::vector<step> more) {
  std::vector<step> way{{main_prompt, "r\n"}, {room_menu, "s\n"}, {rooms_wanted, "1\n"}};
  way.insert(way.end(), more.begin(), more.end());
  return way;
}

const std::vector<prompt>& prompts() {
  static const std::vector<prompt> table{
      {"MainMenuLetter", reads::letter, {}, main_prompt},
      {"RoomLetter", reads::letter, {{main_prompt, "r\n"}}, room_menu},
      {"RoomsWanted", reads::integer, {{main_prompt, "r\n"}, {room_menu, "s\n"}}, rooms_wanted},
      {"FirstName", reads::word, booking({}), first_name},
      {"FamilyName", reads::word, booking({{first_name, "Anna\n"}}), family_name},
      {"City", reads::word, booking({{first_name, "Anna\n"}, {family_name, "Berg\n"}}), city},
      {"Telephone", reads::word, booking({{first_name, "Anna\n"}, {family_name, "Berg\n"}, {city, "Oslo\n"}}),
       telephone},
      {"Charge", reads::real,
       booking({{first_name, "Anna\n"}, {family_name, "Berg\n"}, {city, "Oslo\n"}, {telephone, "555\n"}}),
       charge},
      {"Days", reads::integer,
       booking({{first_name, "Anna\n"},
                {family_name, "Berg\n"},
                {city, "Oslo\n"},
                {telephone, "555\n"},
                {charge, "150\n"}}),
       days},
      {"RoomNumber", reads::integer,
       booking({{first_name, "Anna\n"},
                {family_name, "Berg\n"},
                {city, "Oslo\n"},
                {telephone, "555\n"},
                {charge, "150\n"},
                {days, "3\n"}}),
       room_number},
      {"AnotherReservation", reads::letter,
       booking({{first_name, "Anna\n"},
                {family_name, "Berg\n"},
                {city, "Oslo\n"},
                {telephone, "555\n"},
                {charge, "150\n"},
                {days, "3\n"},
                {room_number, "150\n"}}),
       another},
      {"SalonDuration", reads::real, {{main_prompt, "r\n"}, {room_menu, "c\n"}}, duration},
      {"SalonPrice", reads::real, {{main_prompt, "r\n"}, {room_menu, "c\n"}, {duration, "3\n"}}, price},
      {"SalonDate",
       reads::word,
       {{main_prompt, "r\n"}, {room_menu, "c\n"}, {duration, "3\n"}, {price, "100\n"}},
       date},
      // The salon's lines stay on the screen until a key, before the summary.
      {"SalonKeyWait",
       reads::key,
       {{main_prompt, "r\n"}, {room_menu, "c\n"}, {duration, "3\n"}, {price, "100\n"}, {date, "12/05\n"}},
       "Press any key to continue."},
      {"BillRoomCount", reads::integer, {{main_prompt, "b\n"}}, room_count},
      {"BillRoomNumber", reads::integer, {{main_prompt, "b\n"}, {room_count, "2\n"}}, paid_room},
      // Room 150 holds no record: the removal that follows the key rewrites
      // information.txt with every seeded record.
      {"BillKeyWait",
       reads::key,
       {{main_prompt, "b\n"}, {room_count, "1\n"}, {paid_room, "150\n"}},
       key_prompt},
      {"AccountingJobLetter", reads::letter, {{main_prompt, "a\n"}}, job_menu},
      {"AccountingHours", reads::real, {{main_prompt, "a\n"}, {job_menu, "s\n"}}, hours},
      {"AccountingTryAgainKeyWait", reads::key, {{main_prompt, "a\n"}, {job_menu, "x\n"}}, try_again},
      // The closing prompt follows the table's last rule and wraps at column 80.
      {"AccountingKeyWait",
       reads::key,
       {{main_prompt, "a\n"}, {job_menu, "s\n"}, {hours, "10\n"}},
       "Press any key"},
      {"ShippingBranchLetter", reads::letter, {{main_prompt, "s\n"}}, branch_menu},
      {"ShippingAmount", reads::real, {{main_prompt, "s\n"}, {branch_menu, "t\n"}}, amount},
      {"ShippingWrongKeyWait",
       reads::key,
       {{main_prompt, "s\n"}, {branch_menu, "x\n"}, {amount, "5\n"}},
       wrong_key},
      {"ShippingKeyWait",
       reads::key,
       {{main_prompt, "s\n"}, {branch_menu, "t\n"}, {amount, "5\n"}},
       key_prompt},
  };
  return table;
}

// ---------------------------------------------------------------------------
// The bad inputs.

enum class bad {
  non_number,
  beyond_32_bits,
  empty_line,
  one_mib_word,
  control_characters,
  escape_sequences,
  end_of_input,
};

constexpr std::array all_bad{bad::non_number,   bad::beyond_32_bits,     bad::empty_line,
                             bad::one_mib_word, bad::control_characters, bad::escape_sequences,
                             bad::end_of_input};

std::string_view name_of(bad b) {
  switch (b) {
    case bad::non_number:
      return "NonNumber";
    case bad::beyond_32_bits:
      return "Beyond32Bits";
    case bad::empty_line:
      return "EmptyLine";
    case bad::one_mib_word:
      return "OneMiBWord";
    case bad::control_characters:
      return "ControlCharacters";
    case bad::escape_sequences:
      return "EscapeSequences";
    case bad::end_of_input:
      return "EndOfInput";
  }
  return "?";
}

/// Where the clerk's input comes from.
enum class channel { terminal, pipe };

constexpr std::size_t one_mib = std::size_t{1} << 20;

/// A word of 1 MiB: digits where a number is read (far beyond any range),
/// else x, which means nothing at any menu, so the rest of the word is read
/// as the menus go on.
std::string one_mib_word(reads what) {
  const bool number = what == reads::integer || what == reads::real;
  return std::string(one_mib, number ? '7' : 'x');
}

/// The control characters a terminal hands to the program as they are: none
/// of them is one of the terminal's own keys (interrupt, quit, end of file,
/// erase, kill, suspend, reprint, word erase, literal next, stop, start).
constexpr std::string_view terminal_controls =
    "\x01\x02\x05\x06\x07\x08\x0b\x0c\x0e\x10\x14\x18\x19\x1b\x1d\x1e\x1f"
    "a\x01z\x00z"sv;

/// On a pipe every byte arrives: all of C0 and DEL, the terminal's keys
/// included, and the bytes above 127, but no letter or digit (a q would quit).
std::string pipe_controls() {
  std::string bytes;
  for (int b = 0; b < 256; ++b) {
    const auto c = static_cast<unsigned char>(b);
    if (b < 0x20 || b >= 0x7f) bytes.push_back(static_cast<char>(c));
  }
  return bytes;
}

/// Keys that send escape sequences (arrows, a function key, Delete), and
/// sequences that would move, clear, query or retitle a terminal.
constexpr std::string_view escapes = "\x1b[A\x1b[B\x1bOP\x1b[3~\x1b[2J\x1b[H\x1b[6n\x1b]0;hotel\x07\x1b[31m";

/// The bytes typed for `b` at a prompt reading `what`; end of input types nothing.
std::string bad_text(bad b, reads what, channel via) {
  switch (b) {
    case bad::non_number:
      return "nine\n";  // n, i and e mean nothing at any menu either
    case bad::beyond_32_bits:
      return "4294967296\n";
    case bad::empty_line:
      return "\n";
    case bad::one_mib_word:
      return one_mib_word(what) + "\n";
    case bad::control_characters:
      return (via == channel::terminal ? std::string(terminal_controls) : pipe_controls()) + "\n";
    case bad::escape_sequences:
      return std::string(escapes) + "\n";
    case bad::end_of_input:
      return "";
  }
  return "";
}

// ---------------------------------------------------------------------------
// The data files: seeded with whole records, checked line by line afterwards.

enum class field { integer, real, letter, word };

/// A record type as its file holds it: the field forms in their order, and
/// for its letter or its branch word the values the program stores.
struct record_form {
  std::string_view file;
  std::vector<field> fields;
  std::string_view letters;                ///< the letter field's values
  std::vector<std::string_view> branches;  ///< the values of the first word, when fixed
};

const std::vector<record_form>& record_forms() {
  static const std::vector<record_form> forms{
      {"information.txt",
       {field::integer, field::word, field::word, field::word, field::word, field::letter, field::real,
        field::integer},
       "SDT",
       {}},
      {"party.txt", {field::real, field::real, field::word}, "", {}},
      {"accounting.txt", {field::letter, field::real, field::real, field::real}, "SCM", {}},
      {"shipping.txt", {field::word, field::real, field::real}, "", {"Taxi", "Shipper"}},
  };
  return forms;
}

/// A real as the program writes it: printf's %g, six significant digits,
/// when that reads back as the same double, else the fewest digits from 7 to
/// 17 with which "%.*g" does.
std::string g_form(double v) {
  std::array<char, 64> text{};
  for (int precision = 6; precision <= 17; ++precision) {
    const int n = std::snprintf(text.data(), text.size(), "%.*g", precision, v);
    if (std::strtod(text.data(), nullptr) == v || precision == 17) {
      return {text.data(), static_cast<std::size_t>(n)};
    }
  }
  return {};
}

bool control(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7f;
}

/// Why `item` is not a field of form `f` as the program writes it, or "".
std::string field_fault(std::string_view item, field f, const record_form& form, bool first_word) {
  if (item.empty()) return "an empty field (two blanks in a row)";
  switch (f) {
    case field::integer: {
      std::int32_t v = 0;
      const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), v);
      if (error != std::errc{} || end != item.data() + item.size()) return "not a 32-bit integer";
      if (std::to_string(v) != item) return "an integer not in its written form";
      return "";
    }
    case field::real: {
      double v = 0;
      const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), v);
      if (error != std::errc{} || end != item.data() + item.size() || !std::isfinite(v)) return "not a real";
      if (g_form(v) != item) return "a real not in its stored form";
      return "";
    }
    case field::letter:
      if (item.size() != 1 || form.letters.find(item.front()) == std::string_view::npos) {
        return "not one of the letters " + std::string(form.letters);
      }
      return "";
    case field::word:
      if (item.size() > 4096) return "a word longer than 4096 bytes";
      if (std::any_of(item.begin(), item.end(), control)) return "a word holding a control character";
      if (first_word && !form.branches.empty() &&
          std::find(form.branches.begin(), form.branches.end(), item) == form.branches.end()) {
        return "not a branch word";
      }
      return "";
  }
  return "";
}

/// Why `line` (without its line feed) is not a record of `form`, or "".
std::string line_fault(std::string_view line, const record_form& form) {
  std::vector<std::string_view> items;
  for (std::size_t from = 0;;) {
    const std::size_t blank = line.find(' ', from);
    items.push_back(
        line.substr(from, blank == std::string_view::npos ? std::string_view::npos : blank - from));
    if (blank == std::string_view::npos) break;
    from = blank + 1;
  }
  if (items.size() != form.fields.size()) {
    return std::to_string(items.size()) + " fields, not " + std::to_string(form.fields.size());
  }
  bool first_word = true;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (auto fault = field_fault(items[i], form.fields[i], form, first_word); !fault.empty()) {
      return "field " + std::to_string(i + 1) + " is " + fault;
    }
    if (form.fields[i] == field::word) first_word = false;
  }
  return "";
}

/// The first line of `content` that is not a whole record of `form`, as a
/// message, or "" when every line is one and the file ends with a line feed.
std::string file_fault(std::string_view content, const record_form& form) {
  if (!content.empty() && content.back() != '\n') return "the last line has no line feed";
  std::size_t number = 0;
  for (std::size_t from = 0; from < content.size();) {
    const std::size_t end = content.find('\n', from);
    const std::string_view line = content.substr(from, end - from);
    ++number;
    if (auto fault = line_fault(line, form); !fault.empty()) {
      return "line " + std::to_string(number) + " (" + std::string(line.substr(0, 60)) + "...): " + fault;
    }
    from = end + 1;
  }
  return "";
}

std::vector<std::string_view> lines_of(std::string_view content) {
  std::vector<std::string_view> lines;
  for (std::size_t from = 0; from < content.size();) {
    const std::size_t end = content.find('\n', from);
    lines.push_back(content.substr(from, end - from));
    if (end == std::string_view::npos) break;
    from = end + 1;
  }
  return lines;
}

/// Checks what the run left: whole records only, no seeded record lost
/// (accounting.txt keeps one running record per job, so there the seeded
/// job's record must still be there), no scratch file.
template <typename Read, typename Exists>
void expect_files_whole(const Read& read, const Exists& exists) {
  for (const auto& form : record_forms()) {
    const std::string content = read(form.file);
    EXPECT_EQ(file_fault(content, form), "") << form.file;
  }
  for (const auto& [file, seeded] :
       {std::pair{"information.txt", seeded_guests}, std::pair{"party.txt", seeded_parties},
        std::pair{"shipping.txt", seeded_charges}}) {
    const std::string content = read(file);
    const auto kept = lines_of(content);
    for (const auto line : lines_of(seeded)) {
      EXPECT_NE(std::find(kept.begin(), kept.end(), line), kept.end()) << file << " lost: " << line;
    }
  }
  const std::string payroll = read("accounting.txt");
  EXPECT_TRUE(payroll.starts_with("S ") || payroll.find("\nS ") != std::string::npos)
      << "accounting.txt lost the Secretary totals:\n"
      << payroll;
  EXPECT_FALSE(exists("rooms.txt")) << "a scratch file was left behind";
}

// The check above must fail on every kind of line the program never writes.
struct damaged_line {
  std::string_view name;
  std::string_view file;
  std::string_view content;
};

class RecordLineCheck : public ::testing::TestWithParam<damaged_line> {};

TEST_P(RecordLineCheck, RejectsALineTheProgramNeverWrites) {
  const damaged_line& line = GetParam();
  const auto form = std::find_if(record_forms().begin(), record_forms().end(),
                                 [&line](const record_form& f) { return f.file == line.file; });
  ASSERT_NE(form, record_forms().end());
  EXPECT_NE(file_fault(line.content, *form), "") << line.content;
}

INSTANTIATE_TEST_SUITE_P(
    Damaged, RecordLineCheck,
    ::testing::Values(
        damaged_line{"MissingField", "information.txt", "101 Anna Berg Oslo 555 S 150\n"},
        damaged_line{"NoLineFeed", "information.txt", "101 Anna Berg Oslo 555 S 150 3"},
        damaged_line{"TwoBlanks", "information.txt", "101  Anna Berg Oslo 555 S 150 3\n"},
        damaged_line{"UnknownRoomType", "information.txt", "101 Anna Berg Oslo 555 X 150 3\n"},
        damaged_line{"RealNotInItsShortForm", "information.txt", "101 Anna Berg Oslo 555 S 150.0 3\n"},
        damaged_line{"ControlCharacter", "information.txt", "101 An\x1b[2Jna Berg Oslo 555 S 150 3\n"},
        damaged_line{"RoomBeyond32Bits", "information.txt", "4294967296 Anna Berg Oslo 555 S 150 3\n"},
        damaged_line{"CarriageReturn", "information.txt", "101 Anna Berg Oslo 555 S 150 3\r\n"},
        damaged_line{"InfiniteReal", "party.txt", "3 inf 12/05\n"},
        damaged_line{"ShortSecondLine", "accounting.txt", "S 10 16 64\nS 10 16\n"},
        damaged_line{"UnknownBranch", "shipping.txt", "Cab 100 10\n"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(RecordLineCheck, AcceptsTheSeededRecords) {
  for (const auto& [file, seeded] : {std::pair{0, seeded_guests}, std::pair{1, seeded_parties},
                                     std::pair{2, seeded_payroll}, std::pair{3, seeded_charges}}) {
    EXPECT_EQ(file_fault(seeded, record_forms()[static_cast<std::size_t>(file)]), "") << seeded;
  }
}

bool sanitizer_report(std::string_view output) {
  return output.find("Sanitizer") != std::string_view::npos ||
         output.find("runtime error:") != std::string_view::npos;
}

// ---------------------------------------------------------------------------
// Under the pseudo-terminal.

constexpr std::size_t chunk = std::size_t{16} * 1024;

// A case normally ends well within a second; the slowest, a 1 MiB word at a
// menu on a pipe, is 512 Ki menu choices and takes about 3 s under the
// sanitizers, many times that on a busy machine. A case still running at the
// limit, far past that, is killed and counted as a hang; how long each took
// is in the figures.
constexpr std::chrono::milliseconds hang_limit = 90s;

/// Ends the program as a clerk would who has left: end of file at a line
/// prompt; a key wait takes it as a key and the next one ends the program.
std::optional<int> close_until_exit(terminal_session& s, std::chrono::milliseconds limit) {
  const auto deadline = clock_type::now() + limit;
  while (clock_type::now() < deadline) {
    if (!s.running()) return s.wait_exit(1s);
    s.close_input();
    if (auto status = s.wait_exit(150ms)) return status;
  }
  return std::nullopt;
}

/// Waits until the program shows `p` and reads its answer: for a key wait,
/// until the terminal is in the key wait's raw mode.
bool reach(terminal_session& s, const prompt& p) {
  for (const auto& [shown, typed] : p.way) {
    if (!s.wait_for(shown)) return false;
    s.send(typed);
  }
  if (!s.wait_for(p.shown)) return false;
  return p.what != reads::key || e2e::await_key_mode(s);
}

struct bad_case {
  const prompt* at;
  bad input;
};

void PrintTo(const bad_case& c, std::ostream* out) { *out << c.at->name << " " << name_of(c.input); }

std::string case_name(const ::testing::TestParamInfo<bad_case>& info) {
  return std::string(info.param.at->name) + "_" + std::string(name_of(info.param.input));
}

std::vector<bad_case> all_cases() {
  std::vector<bad_case> cases;
  for (const auto& p : prompts()) {
    for (const bad b : all_bad) cases.push_back({&p, b});
  }
  return cases;
}

class BadInputAtTheTerminal : public ::testing::TestWithParam<bad_case> {};

TEST_P(BadInputAtTheTerminal, EndsCleanlyWithWholeRecordsAndTheTerminalMode) {
  const auto& [at, input] = GetParam();
  terminal_session s;
  for (const auto& [name, content] : seeded_files) s.write_file(name, content);
  s.start();
  ASSERT_TRUE(s.wait_for(main_prompt));
  const termios before = s.tty_mode();
  ASSERT_TRUE(reach(s, *at));

  const auto started = clock_type::now();
  const std::string text = bad_text(input, at->what, channel::terminal);
  for (std::size_t from = 0; from < text.size(); from += chunk) {
    s.send(std::string_view(text).substr(from, chunk));
  }
  if (input == bad::end_of_input) s.close_input();
  const std::optional<int> status = close_until_exit(s, hang_limit);
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(clock_type::now() - started);

  ASSERT_TRUE(status.has_value()) << "no end within " << hang_limit.count() << " ms: a hang";
  EXPECT_EQ(*status, 0);
  EXPECT_FALSE(sanitizer_report(s.raw_output()));
  const termios after = s.tty_mode();
  EXPECT_NE(after.c_lflag & ICANON, 0U);
  EXPECT_NE(after.c_lflag & ECHO, 0U);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  expect_files_whole([&](std::string_view name) { return s.read_file(name); },
                     [&](std::string_view name) { return s.file_exists(name); });
  figures() << "[ figures  ] " << at->name << " " << name_of(input) << ": exit " << *status << " after "
            << took.count() << " ms\n";
}

INSTANTIATE_TEST_SUITE_P(EveryPrompt, BadInputAtTheTerminal, ::testing::ValuesIn(all_cases()), case_name);

// A word longer than the terminal's line buffer is cut there: in canonical
// mode Linux keeps 4095 bytes of a line and its line feed. So on the terminal
// a 1 MiB first name arrives as 4095 letters, short enough to be stored.
TEST(BadInputAtTheTerminal, ALineLongerThanTheTerminalBufferArrivesCut) {
  terminal_session s;
  s.start();
  prompt first{"FirstName", reads::word, booking({}), first_name};
  ASSERT_TRUE(reach(s, first));
  const std::string word(one_mib, 'w');
  for (std::size_t from = 0; from < word.size(); from += chunk) {
    s.send(std::string_view(word).substr(from, chunk));
  }
  s.send("\nBerg\nOslo\n555\n150\n3\n150\n");
  ASSERT_TRUE(s.wait_for(another));
  s.send("n\n");
  ASSERT_TRUE(s.wait_for(main_prompt));
  s.close_input();
  EXPECT_EQ(s.wait_exit(), 0);
  EXPECT_EQ(s.read_file("information.txt"), "150 " + std::string(4095, 'w') + " Berg Oslo 555 S 150 3\n");
}

// ---------------------------------------------------------------------------
// On a pipe.

/// A fresh working directory and its files, removed with its content.
class scratch_dir {
 public:
  [[nodiscard]] const std::filesystem::path& path() const { return dir_.path(); }
  void write(std::string_view name, std::string_view content) const {
    support::write_file(dir_ / name, content);
  }
  [[nodiscard]] std::string read(std::string_view name) const { return support::read_file(dir_ / name); }
  [[nodiscard]] bool exists(std::string_view name) const { return std::filesystem::exists(dir_ / name); }

 private:
  support::scoped_temp_dir dir_{"hotel-bad-input-"};
};

struct pipe_run {
  std::optional<int> status;  ///< nullopt: killed at the time limit
  std::string errors;         ///< the standard error
  std::string screen;         ///< the standard output, when kept
  std::chrono::milliseconds took{};
};

/// Runs the program in `dir` with `input` written to its standard input
/// through a pipe that is closed afterwards. The screens go to /dev/null
/// unless kept: a long word at a menu draws it hundreds of thousands of times.
pipe_run run_on_pipe(const scratch_dir& dir, std::string_view input, std::chrono::milliseconds limit,
                     bool keep_screen = false) {
  const support::run_result run =
      support::run(dir.path(), {}, {.piped = std::string(input), .keep_output = keep_screen, .limit = limit});
  pipe_run result;
  if (!run.timed_out) result.status = run.status;
  result.errors = run.err;
  result.screen = run.out;
  result.took = run.took;
  return result;
}

class BadInputOnAPipe : public ::testing::TestWithParam<bad_case> {};

TEST_P(BadInputOnAPipe, EndsCleanlyWithWholeRecords) {
  const auto& [at, input] = GetParam();
  scratch_dir dir;
  for (const auto& [name, content] : seeded_files) dir.write(name, content);
  std::string script;
  for (const auto& [shown, typed] : at->way) script += typed;
  script += bad_text(input, at->what, channel::pipe);

  const pipe_run run = run_on_pipe(dir, script, hang_limit);

  ASSERT_TRUE(run.status.has_value()) << "no end within " << hang_limit.count() << " ms: a hang";
  EXPECT_EQ(*run.status, 0) << run.errors;
  EXPECT_FALSE(sanitizer_report(run.errors)) << run.errors;
  expect_files_whole([&](std::string_view name) { return dir.read(name); },
                     [&](std::string_view name) { return dir.exists(name); });
  figures() << "[ figures  ] " << at->name << " " << name_of(input) << " on a pipe: exit " << *run.status
            << " after " << run.took.count() << " ms\n";
}

INSTANTIATE_TEST_SUITE_P(EveryPrompt, BadInputOnAPipe, ::testing::ValuesIn(all_cases()), case_name);

// On a pipe a word arrives whole, however long: one too long to be stored is
// asked again with a line saying so, and the next answer is booked.
struct long_word_case {
  const char* name;
  std::size_t length;
  bool stored;
};

class LongWordOnAPipe : public ::testing::TestWithParam<long_word_case> {};

TEST_P(LongWordOnAPipe, IsStoredUpToTheLongestAndAskedAgainPastIt) {
  const auto& c = GetParam();
  scratch_dir dir;
  const std::string word(c.length, 'w');
  const std::string retyped = c.stored ? "" : "Anna\n";
  const pipe_run run = run_on_pipe(
      dir, "r\ns\n1\n" + word + "\n" + retyped + "Berg\nOslo\n555\n150\n3\n150\nn\n", hang_limit, true);
  ASSERT_TRUE(run.status.has_value());
  EXPECT_EQ(*run.status, 0) << run.errors;
  EXPECT_EQ(dir.read("information.txt"), "150 " + (c.stored ? word : "Anna") + " Berg Oslo 555 S 150 3\n");
  const std::string too_long =
      "The answer is too long to be stored. Please type a shorter one.\nFirst Name : ";
  EXPECT_EQ(run.screen.find(too_long) != std::string::npos, !c.stored) << run.screen.substr(0, 2000);
  EXPECT_EQ(run.screen.find("Error writing the file"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Bounds, LongWordOnAPipe,
                         ::testing::Values(long_word_case{"AtTheLongestStored", 4096, true},
                                           long_word_case{"OnePastIt", 4097, false},
                                           long_word_case{"OneMiB", one_mib, false}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
