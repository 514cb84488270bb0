// The Windows console of the program: the same ANSI screens as on POSIX,
// drawn by the console's virtual-terminal processing (Windows 10 and later,
// Windows Terminal), key waits read as console input events, and the console
// modes given back however the program ends.

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <optional>
#include <string_view>
#include <utility>

#include "console/console.h"

namespace console {

namespace {

// What the Ctrl-C handler, which Windows runs on a thread of its own, and the
// exit path restore: the console modes found at start. Set when the console
// is opened, before the handler is installed; only `restored` changes after.
struct saved_console {
  HANDLE input = INVALID_HANDLE_VALUE;
  HANDLE output = INVALID_HANDLE_VALUE;
  DWORD input_mode = 0;
  DWORD output_mode = 0;
  bool input_is_console = false;
  bool output_is_console = false;
  /// Set by the Ctrl-C handler; made once, never closed (the handler may run
  /// until the process ends).
  HANDLE interrupted = nullptr;
  std::atomic<bool> restored{false};
  /// The lowest row the screen has drawn on, 0 for none.
  std::atomic<int> last_row{0};
};
saved_console saved;

// Normal colour, while the console still reads escapes, then the modes found
// at start. Once only: the exit path comes after the destructor or Ctrl-C.
void restore_console(std::string_view farewell) {
  if (saved.restored.exchange(true)) return;
  if (saved.output_is_console) {
    static_cast<void>(write_all(farewell));
    SetConsoleMode(saved.output, saved.output_mode);
  }
  if (saved.input_is_console) SetConsoleMode(saved.input, saved.input_mode);
}

// Ctrl-C at a prompt also ends the console's line read, which the C library
// takes for the end of input, while the Ctrl-C handler runs on a thread of its
// own. So that the program then ends as Ctrl-C ends it, and not as at the end
// of input, the way out of an interactive run gives a Ctrl-C a moment to come
// in first; when it does, the handler ends the process.
void await_interrupt() {
  constexpr DWORD moment_ms = 100;
  if (!saved.input_is_console || saved.interrupted == nullptr) return;
  if (WaitForSingleObject(saved.interrupted, moment_ms) == WAIT_OBJECT_0) Sleep(INFINITE);
}

void restore_at_exit() {
  await_interrupt();
  restore_console("\x1b[0m");
}

// Ctrl-C and Ctrl-Break: the console back as it was, the cursor below the
// screen, then the end of the process with the status Windows gives any
// console program ended by Ctrl-C (STATUS_CONTROL_C_EXIT, 0xC000013A).
BOOL WINAPI on_console_event(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  if (saved.interrupted != nullptr) SetEvent(saved.interrupted);
  below_screen_space space{};
  restore_console(below_screen(saved.last_row, space));
  ExitProcess(static_cast<UINT>(STATUS_CONTROL_C_EXIT));
}

// Keys that only change what another key means: pressed alone they are no key.
bool is_modifier(WORD key) {
  constexpr std::array<WORD, 14> modifiers{VK_SHIFT,    VK_CONTROL,  VK_MENU,    VK_LSHIFT, VK_RSHIFT,
                                           VK_LCONTROL, VK_RCONTROL, VK_LMENU,   VK_RMENU,  VK_LWIN,
                                           VK_RWIN,     VK_CAPITAL,  VK_NUMLOCK, VK_SCROLL};
  return std::find(modifiers.begin(), modifiers.end(), key) != modifiers.end();
}

/// The Windows terminal of the program. The console's own line input serves
/// the prompts (Ctrl-Z then Enter ends the input there; arrow and function
/// keys edit the line and never reach a prompt); key waits read input events.
/// While it lives, Ctrl-C restores the console before the program ends, and so
/// does an exit. Line input reads the console's own through an echo_streambuf,
/// held here, which shows the console what the line input echoed.
class windows_terminal : public terminal {
 public:
  /// `console_input` reads the console, and must outlive this.
  explicit windows_terminal(std::streambuf& console_input) {
    if (saved.input_is_console) echoed_input_.emplace(console_input);
  }
  ~windows_terminal() override {
    await_interrupt();
    restore_console("\x1b[0m");
  }
  windows_terminal(const windows_terminal&) = delete;
  windows_terminal& operator=(const windows_terminal&) = delete;

  /// What line input reads while this lives, or null when the standard
  /// input is no console.
  [[nodiscard]] std::streambuf* line_input() { return echoed_input_ ? &*echoed_input_ : nullptr; }

  [[nodiscard]] window_size size() const override {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (saved.output_is_console && GetConsoleScreenBufferInfo(saved.output, &info) != 0) {
      const int columns = info.srWindow.Right - info.srWindow.Left + 1;
      const int rows = info.srWindow.Bottom - info.srWindow.Top + 1;
      if (columns > 0 && rows > 0) return {columns, rows};
    }
    return {};
  }

  [[nodiscard]] bool has_keyboard() const override { return saved.input_is_console; }

  // A key that a terminal would send as an escape sequence is one event here:
  // the console's escape input is off while the program runs.
  // Key releases, mouse, focus and resize events are no key press.
  [[nodiscard]] bool read_key() override {
    for (;;) {
      INPUT_RECORD event{};
      DWORD count = 0;
      if (ReadConsoleInputW(saved.input, &event, 1, &count) == 0) return false;
      if (count != 1 || event.EventType != KEY_EVENT) continue;
      const KEY_EVENT_RECORD& key = event.Event.KeyEvent;
      if (key.bKeyDown != 0 && !is_modifier(key.wVirtualKeyCode)) return true;
    }
  }

  void watch_echo(const std::function<void(std::string_view)>& echo) override {
    if (echoed_input_) echoed_input_->watch(echo);
  }

  void set_last_row(int row) override { saved.last_row = row; }

 private:
  std::optional<echo_streambuf> echoed_input_;
};

}  // namespace

// WriteFile, not the C library: no text mode stands between.
bool write_all(std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1U << 30U));
    if (WriteFile(saved.output, bytes.data(), chunk, &written, nullptr) == 0 || written == 0) {
      return false;  // the console is gone
    }
    bytes.remove_prefix(written);
  }
  return true;
}

system_console open_system_console() {
  system_console system;
  saved.restored = false;
  saved.input = GetStdHandle(STD_INPUT_HANDLE);
  saved.output = GetStdHandle(STD_OUTPUT_HANDLE);
  saved.input_is_console = GetConsoleMode(saved.input, &saved.input_mode) != 0;
  saved.output_is_console = GetConsoleMode(saved.output, &saved.output_mode) != 0;
  if (saved.output_is_console) {
    // Without virtual-terminal processing the screens would be escape codes.
    // LF still moves to column 1: DISABLE_NEWLINE_AUTO_RETURN stays off.
    const DWORD screen_mode =
        saved.output_mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING;
    DWORD taken = 0;
    if (SetConsoleMode(saved.output, screen_mode) == 0 || GetConsoleMode(saved.output, &taken) == 0 ||
        (taken & ENABLE_VIRTUAL_TERMINAL_PROCESSING) == 0) {
      SetConsoleMode(saved.output, saved.output_mode);
      system.refusal =
          "this console cannot draw the screens (it takes no ANSI escape sequences; Windows 10 or later, or "
          "Windows Terminal, is needed)";
      return system;
    }
  }
  // The prompts read whole lines, echoed; Ctrl-C reaches the handler; keys
  // come as key events, never as escape sequences, neither at a prompt nor in
  // a key wait. Whatever mode the console had, the program needs this one.
  if (saved.input_is_console) {
    constexpr DWORD line_input = ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT;
    SetConsoleMode(saved.input,
                   (saved.input_mode | line_input) & ~static_cast<DWORD>(ENABLE_VIRTUAL_TERMINAL_INPUT));
  }
  // Whatever reaches the standard output through the C library stays
  // byte for byte as written, as the screen does.
  static_cast<void>(_setmode(_fileno(stdout), _O_BINARY));
  if (saved.interrupted == nullptr) saved.interrupted = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(on_console_event, TRUE);
  static const bool registered = std::atexit(restore_at_exit) == 0;
  static_cast<void>(registered);
  auto keys = std::make_unique<windows_terminal>(*std::cin.rdbuf());
  system.input = keys->line_input();
  if (system.input == nullptr) system.input = std::cin.rdbuf();
  system.keys = std::move(keys);
  system.screen = std::make_unique<screen_streambuf>();
  return system;
}

// In text mode the C library would write each line feed as CR LF.
void use_binary_output() {
  static_cast<void>(_setmode(_fileno(stdout), _O_BINARY));
  static_cast<void>(_setmode(_fileno(stderr), _O_BINARY));
}

}  // namespace console
