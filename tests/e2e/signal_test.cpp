// Signals that end the program: Ctrl-C (SIGINT), SIGTERM and SIGHUP, at a
// line prompt, during a key wait and in the middle of a bill's removal
// passes; and SIGABRT, which a failed check of the program's own invariants
// raises as it ends the program at once. The program must give the terminal back in the mode it found it,
// leave every data file whole (its old state or a whole new one), and the
// next run must work normally on what it left.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "figures.h"
#include "screen_session.h"
#include "seeded_records.h"
#include "terminal_session.h"

namespace {

using e2e::await_key_mode;
using e2e::figures;
using e2e::key_prompt;
using e2e::main_prompt;
using e2e::seeded_charges;
using e2e::seeded_files;
using e2e::terminal_session;
using namespace std::chrono_literals;
using clock_type = std::chrono::steady_clock;

constexpr std::string_view room_count = "How many rooms you want to pay ? ";
constexpr std::string_view paid_room = "Please input the room number: ";

/// The row of the bill's i-th room-number prompt (fewer than nine rooms).
int room_row(std::size_t i) { return 16 + static_cast<int>(i); }

constexpr std::array data_files{"information.txt", "party.txt", "accounting.txt", "shipping.txt"};

/// A guest record line as the program writes it.
std::string guest_line(int room) {
  return std::to_string(room) + " Guest" + std::to_string(room) + " Old Bergen 777 S 100 1\n";
}

std::string guests(const std::vector<int>& rooms) {
  std::string text;
  for (const int room : rooms) text += guest_line(room);
  return text;
}

/// The contents of the data files and the scratch file, missing ones as nullopt.
struct files {
  std::array<std::optional<std::string>, data_files.size()> data;
  std::optional<std::string> scratch;
};

files files_of(const terminal_session& s) {
  files f;
  for (std::size_t i = 0; i < data_files.size(); ++i) {
    if (s.file_exists(data_files[i])) f.data[i] = s.read_file(data_files[i]);
  }
  if (s.file_exists("rooms.txt")) f.scratch = s.read_file("rooms.txt");
  return f;
}

void put_files(const terminal_session& s, const files& f) {
  for (std::size_t i = 0; i < data_files.size(); ++i) {
    if (f.data[i]) s.write_file(data_files[i], *f.data[i]);
  }
  if (f.scratch) s.write_file("rooms.txt", *f.scratch);
}

/// How each signal is sent: SIGINT as the clerk sends it, by Ctrl-C on the
/// terminal, the others by kill as a shutdown or a closed window would.
void send_signal(terminal_session& s, int sig) {
  if (sig == SIGINT) {
    const char interrupt = static_cast<char>(s.tty_mode().c_cc[VINTR]);
    s.send(std::string_view(&interrupt, 1));
  } else {
    ::kill(s.pid(), sig);
  }
}

std::string_view signal_name(int sig) {
  switch (sig) {
    case SIGINT:
      return "Sigint";
    case SIGTERM:
      return "Sigterm";
    case SIGHUP:
      return "Sighup";
    case SIGABRT:
      return "Sigabrt";
    default:
      return "Signal";
  }
}

/// The terminal as the program found it, the normal colour written after the
/// signal, and the status of a process that the signal ended.
void expect_terminal_restored(terminal_session& s, int sig, const termios& before,
                              std::size_t output_before) {
  EXPECT_EQ(s.wait_exit(), 128 + sig);
  const termios after = s.tty_mode();
  for (const tcflag_t flag : {tcflag_t{ICANON}, tcflag_t{ECHO}, tcflag_t{ISIG}}) {
    EXPECT_EQ(after.c_lflag & flag, before.c_lflag & flag) << "local mode flag " << flag;
  }
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_cc[VMIN], before.c_cc[VMIN]);
  EXPECT_EQ(after.c_cc[VTIME], before.c_cc[VTIME]);
  const std::string_view written_after = std::string_view(s.raw_output()).substr(output_before);
  EXPECT_NE(written_after.find("\x1b[0m"), std::string_view::npos) << "no colour reset after the signal";
}

/// The next run, on the files a signal left: a bill of `rooms`, ended by
/// end of input at the main menu. Returns what information.txt holds then.
std::string next_run_pays(const files& left, const std::vector<int>& rooms) {
  terminal_session s;
  put_files(s, left);
  s.start();
  EXPECT_TRUE(s.wait_for(main_prompt));
  s.send("b\n");
  EXPECT_TRUE(s.wait_for(room_count));
  s.send(std::to_string(rooms.size()) + "\n");
  for (std::size_t i = 0; i < rooms.size(); ++i) {
    EXPECT_TRUE(s.wait_for_at(5, room_row(i), paid_room));
    s.send(std::to_string(rooms[i]) + "\n");
  }
  EXPECT_TRUE(s.wait_for(key_prompt));
  EXPECT_TRUE(await_key_mode(s));
  s.send("k");
  EXPECT_TRUE(s.wait_until([&] {
    return (s.tty_mode().c_lflag & ICANON) != 0 && s.cursor() == std::pair{24, 12};
  }));
  s.close_input();
  EXPECT_EQ(s.wait_exit(), 0);
  EXPECT_FALSE(s.file_exists("rooms.txt")) << "the next run left its scratch file";
  for (std::size_t i = 1; i < data_files.size(); ++i) {
    EXPECT_EQ(files_of(s).data[i], left.data[i]) << data_files[i];
  }
  return s.read_file("information.txt");
}

// ---------------------------------------------------------------------------
// At a line prompt and during key waits: small files, one state to keep.

/// Where the signal comes.
enum class moment { line_prompt, shipping_key_wait, try_again_key_wait };

struct quiet_case {
  moment at;
  int sig;
};

std::string quiet_name(const ::testing::TestParamInfo<quiet_case>& info) {
  constexpr std::array names{"AtALinePrompt", "DuringShippingsKeyWait", "DuringAccountingsTryAgainWait"};
  return std::string(signal_name(info.param.sig)) + names[static_cast<std::size_t>(info.param.at)];
}

void PrintTo(const quiet_case& c, std::ostream* out) { *out << static_cast<int>(c.at) << " " << c.sig; }

class SignalOutsideARewrite : public ::testing::TestWithParam<quiet_case> {};

TEST_P(SignalOutsideARewrite, RestoresTheTerminalAndLeavesTheFilesAsStored) {
  const auto [at, sig] = GetParam();
  terminal_session s;
  for (const auto& [name, content] : seeded_files) s.write_file(name, content);
  s.start();
  ASSERT_TRUE(s.wait_for(main_prompt));
  const termios before = s.tty_mode();
  files expected = files_of(s);
  switch (at) {
    case moment::line_prompt:
      // Mid booking: the availability was counted, nothing is written yet.
      s.send("r\n");
      ASSERT_TRUE(s.wait_for("Enter the Type of Room you want: "));
      s.send("s\n");
      ASSERT_TRUE(s.wait_for("How many single bed you need?"));
      s.send("1\nAnna\nBerg\nOslo\n555\n150\n");
      ASSERT_TRUE(s.wait_for("Days : "));
      break;
    case moment::shipping_key_wait:
      // The charge is stored before the table and its key wait.
      s.send("s\n");
      ASSERT_TRUE(s.wait_for("Enter Your Choice. "));
      s.send("t\n5\n");
      ASSERT_TRUE(s.wait_for(key_prompt));
      ASSERT_TRUE(await_key_mode(s));
      expected.data[3] = std::string(seeded_charges) + "Taxi 5 0.5\n";
      break;
    case moment::try_again_key_wait:
      s.send("a\n");
      ASSERT_TRUE(s.wait_for("Enter the type of jobs. "));
      s.send("x\n");
      ASSERT_TRUE(s.wait_for("Please try again"));
      ASSERT_TRUE(await_key_mode(s));
      break;
  }
  const std::size_t output_before = s.bytes_received();
  send_signal(s, sig);
  expect_terminal_restored(s, sig, before, output_before);
  const files left = files_of(s);
  EXPECT_EQ(left.data, expected.data);
  EXPECT_FALSE(left.scratch.has_value()) << "no rewrite was under way, yet rooms.txt is there";

  EXPECT_EQ(next_run_pays(left, {101}), "205 Jon Lie Bergen 777 D 99.5 2\n");
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalOutsideARewrite,
                         ::testing::Values(quiet_case{moment::line_prompt, SIGINT},
                                           quiet_case{moment::line_prompt, SIGTERM},
                                           quiet_case{moment::line_prompt, SIGHUP},
                                           quiet_case{moment::shipping_key_wait, SIGINT},
                                           quiet_case{moment::shipping_key_wait, SIGTERM},
                                           quiet_case{moment::shipping_key_wait, SIGHUP},
                                           quiet_case{moment::try_again_key_wait, SIGINT},
                                           quiet_case{moment::try_again_key_wait, SIGTERM},
                                           quiet_case{moment::try_again_key_wait, SIGHUP},
                                           quiet_case{moment::line_prompt, SIGABRT},
                                           quiet_case{moment::shipping_key_wait, SIGABRT}),
                         quiet_name);

// ---------------------------------------------------------------------------
// In the middle of a bill's removal pass.

// Large enough that the removal pass takes a good tenth of a second under
// the sanitizers (a pass reads and rewrites the whole file), small enough to
// keep the case quick.
constexpr int first_room = 1000;
constexpr int record_count = 10000;

/// Paid in this order: from the middle, the start and the end of the file.
const std::vector<int> paid{first_room + 7000, first_room + 100, first_room + record_count - 1};

std::vector<int> all_rooms() {
  std::vector<int> rooms(record_count);
  for (int i = 0; i < record_count; ++i) rooms[static_cast<std::size_t>(i)] = first_room + i;
  return rooms;
}

/// information.txt after the first `removed` paid rooms are gone.
std::string state_after(std::size_t removed) {
  std::vector<int> rooms = all_rooms();
  std::erase_if(rooms, [removed](int room) {
    return std::find(paid.begin(), paid.begin() + static_cast<std::ptrdiff_t>(removed), room) !=
           paid.begin() + static_cast<std::ptrdiff_t>(removed);
  });
  return guests(rooms);
}

std::optional<long long> size_of(const std::filesystem::path& file) {
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) return std::nullopt;
  return static_cast<long long>(info.st_size);
}

/// Waits, without taking in output (the removal writes none), until the
/// removal pass `pass` (from 1) is under way: information.txt holds the state
/// of the pass before and the scratch file exists.
bool wait_for_pass(const terminal_session& s, long long size_before) {
  const auto deadline = clock_type::now() + 10s;
  while (clock_type::now() < deadline) {
    if (size_of(s.dir() / "information.txt") == size_before && size_of(s.dir() / "rooms.txt")) return true;
    std::this_thread::sleep_for(200us);
  }
  return false;
}

class SignalDuringTheRemoval : public ::testing::TestWithParam<int> {};

TEST_P(SignalDuringTheRemoval, LeavesInformationWholeAndTheNextBillFinishesIt) {
  const int sig = GetParam();
  // A bill removes all its rooms in one pass, with its receipt: each signal
  // comes while that pass is under way.
  const std::size_t pass = 1;
  const std::vector<std::string> states{state_after(0), state_after(paid.size())};

  terminal_session s;
  s.write_file("information.txt", states[0]);
  s.write_file("shipping.txt", seeded_charges);
  s.start();
  ASSERT_TRUE(s.wait_for(main_prompt));
  const termios before = s.tty_mode();
  s.send("b\n");
  ASSERT_TRUE(s.wait_for(room_count));
  s.send(std::to_string(paid.size()) + "\n");
  for (std::size_t i = 0; i < paid.size(); ++i) {
    ASSERT_TRUE(s.wait_for_at(5, room_row(i), paid_room, 20s));
    s.send(std::to_string(paid[i]) + "\n");
  }
  ASSERT_TRUE(s.wait_for(key_prompt, 20s));
  ASSERT_TRUE(await_key_mode(s));
  const std::size_t output_before = s.bytes_received();
  s.send("k");
  ASSERT_TRUE(wait_for_pass(s, static_cast<long long>(states[pass - 1].size())))
      << "removal pass " << pass << " was not seen under way";
  send_signal(s, sig);
  expect_terminal_restored(s, sig, before, output_before);

  const files left = files_of(s);
  ASSERT_TRUE(left.data[0].has_value()) << "information.txt is gone";
  const auto state = std::find(states.begin(), states.end(), *left.data[0]);
  ASSERT_NE(state, states.end()) << "information.txt is neither its old state nor a whole new one ("
                                 << left.data[0]->size() << " bytes)";
  // The signal came after the pass began; its rename may have been made.
  const std::size_t removed = state == states.begin() ? 0 : paid.size();
  EXPECT_EQ(left.data[3], std::string(seeded_charges));
  figures() << "[ figures  ] " << signal_name(sig) << " in removal pass " << pass
            << ": information.txt whole, " << removed << " of " << paid.size()
            << " paid rooms removed, scratch file " << (left.scratch ? "left" : "gone") << "\n";

  EXPECT_TRUE(next_run_pays(left, paid) == states.back()) << "the next bill did not remove the paid rooms";
}

std::string removal_name(const ::testing::TestParamInfo<int>& info) {
  return std::string(signal_name(info.param));
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalDuringTheRemoval, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         removal_name);

}  // namespace
