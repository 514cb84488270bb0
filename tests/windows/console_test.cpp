// The Windows console of the program on a real console: its modes while the
// program runs and after, key waits fed through the console's input buffer,
// and the window size. These need the test to run in a console, which
// scripts/test-windows gives them by running them under a pseudo-terminal,
// whose console wine makes; elsewhere they are skipped.

#include "console/console.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <vector>

namespace console {

namespace {

HANDLE input() { return GetStdHandle(STD_INPUT_HANDLE); }
HANDLE output() { return GetStdHandle(STD_OUTPUT_HANDLE); }

DWORD mode_of(HANDLE handle) {
  DWORD mode = 0;
  GetConsoleMode(handle, &mode);
  return mode;
}

INPUT_RECORD key(WORD virtual_key, bool down, wchar_t character = 0) {
  INPUT_RECORD event{};
  event.EventType = KEY_EVENT;
  event.Event.KeyEvent.bKeyDown = down ? TRUE : FALSE;
  event.Event.KeyEvent.wRepeatCount = 1;
  event.Event.KeyEvent.wVirtualKeyCode = virtual_key;
  event.Event.KeyEvent.uChar.UnicodeChar = character;
  return event;
}

INPUT_RECORD mouse_move() {
  INPUT_RECORD event{};
  event.EventType = MOUSE_EVENT;
  event.Event.MouseEvent.dwEventFlags = MOUSE_MOVED;
  return event;
}

/// Puts `events` in the console's input buffer, as if they had been typed.
void type(const std::vector<INPUT_RECORD>& events) {
  DWORD written = 0;
  ASSERT_NE(WriteConsoleInputW(input(), events.data(), static_cast<DWORD>(events.size()), &written), 0);
  ASSERT_EQ(written, events.size());
}

/// The virtual keys of the key presses still in the input buffer.
std::vector<WORD> keys_left() {
  std::array<INPUT_RECORD, 32> events{};
  DWORD count = 0;
  PeekConsoleInputW(input(), events.data(), static_cast<DWORD>(events.size()), &count);
  std::vector<WORD> left;
  for (DWORD i = 0; i < count; ++i) {
    if (events[i].EventType == KEY_EVENT && events[i].Event.KeyEvent.bKeyDown != 0) {
      left.push_back(events[i].Event.KeyEvent.wVirtualKeyCode);
    }
  }
  return left;
}

class WindowsConsole : public ::testing::Test {
 protected:
  void SetUp() override {
    if (GetConsoleMode(input(), &input_mode_) == 0 || GetConsoleMode(output(), &output_mode_) == 0) {
      GTEST_SKIP() << "needs a console (scripts/test-windows runs these under a pseudo-terminal)";
    }
    FlushConsoleInputBuffer(input());
  }
  void TearDown() override {
    if (input_mode_ == 0) return;
    SetConsoleMode(input(), input_mode_);
    SetConsoleMode(output(), output_mode_);
  }

  DWORD input_mode_ = 0;
  DWORD output_mode_ = 0;
};

TEST_F(WindowsConsole, RunsWithEscapesDrawnAndGivesTheModesBack) {
  // A console whose escape input was on and whose echo was off, as a program
  // before may have left it.
  SetConsoleMode(input(),
                 (input_mode_ | ENABLE_VIRTUAL_TERMINAL_INPUT) & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
  SetConsoleMode(output(), output_mode_ & ~static_cast<DWORD>(ENABLE_VIRTUAL_TERMINAL_PROCESSING));
  const DWORD input_before = mode_of(input());
  const DWORD output_before = mode_of(output());
  {
    const system_console system = open_system_console();
    ASSERT_TRUE(system.refusal.empty()) << system.refusal;
    ASSERT_NE(system.keys, nullptr);
    ASSERT_NE(system.screen, nullptr);
    EXPECT_TRUE(system.keys->has_keyboard());
    // At a console the prompts read through the terminal, which learns the
    // echo there, not straight from the standard input.
    ASSERT_NE(system.input, nullptr);
    EXPECT_NE(system.input, std::cin.rdbuf());
    EXPECT_NE(mode_of(output()) & ENABLE_VIRTUAL_TERMINAL_PROCESSING, 0U);
    EXPECT_NE(mode_of(output()) & ENABLE_PROCESSED_OUTPUT, 0U);
    // A line feed still moves to column 1.
    EXPECT_EQ(mode_of(output()) & DISABLE_NEWLINE_AUTO_RETURN, 0U);
    EXPECT_EQ(mode_of(input()) & ENABLE_VIRTUAL_TERMINAL_INPUT, 0U);
    constexpr DWORD line_input = ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT;
    EXPECT_EQ(mode_of(input()) & line_input, line_input);
  }
  EXPECT_EQ(mode_of(input()), input_before);
  EXPECT_EQ(mode_of(output()), output_before);
}

TEST_F(WindowsConsole, KeyWaitTakesOneKeyPressAndNoModifierAlone) {
  system_console system = open_system_console();
  ASSERT_TRUE(system.refusal.empty()) << system.refusal;
  type({key(VK_SHIFT, true), key(VK_CONTROL, true), key(VK_CAPITAL, true), key(VK_CONTROL, false),
        mouse_move(), key('A', false, L'a'), key(VK_LEFT, true), key(VK_LEFT, false), key('B', true, L'b')});
  // Shift, Ctrl and Caps Lock alone, a release and a mouse move are no key;
  // the arrow is one key, and the next key press stays for the next wait.
  // (The pseudo-terminal may add key presses of its own after these.)
  EXPECT_TRUE(system.keys->read_key());
  const auto left = keys_left();
  ASSERT_FALSE(left.empty());
  EXPECT_EQ(left.front(), 'B');
  EXPECT_TRUE(system.keys->read_key());
  const auto after = keys_left();
  EXPECT_TRUE(after.empty() || after.front() != 'B');
}

TEST_F(WindowsConsole, WindowSizeIsTheConsoles) {
  // The size the test's console was given, as COLUMNSxROWS.
  const char* given = std::getenv("HOTEL_CONSOLE_SIZE");
  if (given == nullptr) GTEST_SKIP() << "HOTEL_CONSOLE_SIZE does not say the console's size";
  window_size expected{};
  ASSERT_EQ(std::sscanf(given, "%dx%d", &expected.columns, &expected.rows), 2) << given;
  const system_console system = open_system_console();
  ASSERT_TRUE(system.refusal.empty()) << system.refusal;
  const window_size size = system.keys->size();
  EXPECT_EQ(size.columns, expected.columns);
  EXPECT_EQ(size.rows, expected.rows);
}

}  // namespace

}  // namespace console
