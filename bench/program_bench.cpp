// The whole program on a pipe: single-room bookings and checkouts, typed one
// operation at a time, each timed from its first key to the main menu's
// prompt, over information.txt files holding more and more other records;
// beside it, in turns, its build without the folder lock, to weigh the lock,
// and its build without the journal, to weigh the journal; then, in turns of
// their own, the program and that build again with every sync skipped, to
// weigh the journal's own work apart from its syncs.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench_files.h"
#include "data/records/records.h"

#if !defined(HOTEL_BINARY) || !defined(HOTEL_UNLOCKED_BINARY) || !defined(HOTEL_UNJOURNALLED_BINARY) || \
    !defined(HOTEL_UNCHAINED_BINARY) || !defined(HOTEL_SYNC_NONE_PRELOAD)
#error \
    "HOTEL_BINARY, HOTEL_UNLOCKED_BINARY and HOTEL_UNJOURNALLED_BINARY must name the built program and its builds without the lock and without the journal, HOTEL_SYNC_NONE_PRELOAD the library that skips the syncs"
#endif

extern char** environ;

namespace {

using clock_type = std::chrono::steady_clock;

constexpr std::string_view menu_prompt = "Enter your choose: ";
/// The cursor put back after the menu's prompt (row 12, column 5, and its 19
/// characters) once a notice is written on the last row.
constexpr std::string_view back_at_prompt = "\x1b[12;24H";
constexpr std::int32_t first_single = 100;
/// The hotel has 100 single rooms, so the bookings come in rounds that fill
/// them all and the checkouts of a round free them again.
constexpr std::int32_t singles = 100;
constexpr int rounds = 5;
/// The two builds without syncs make short operations, whose medians the
/// machine's moods move more: they go on past the rounds above until their
/// turns have taken this long.
constexpr std::chrono::seconds unsynced_least_time{2};

/// Whether a build runs as built or with its syncs skipped.
enum class syncs { made, skipped };

/// The program `program` running in `dir` on two pipes, without colours;
/// with syncs::skipped, with the library loaded that makes every fsync and
/// fdatasync return at once.
class program_on_pipe {
 public:
  program_on_pipe(const std::filesystem::path& dir, std::string program, syncs how) {
    int to_child[2];
    int from_child[2];
    if (::pipe2(to_child, O_CLOEXEC) != 0 || ::pipe2(from_child, O_CLOEXEC) != 0) {
      throw std::runtime_error("no pipe");
    }
    std::vector<std::string> env_text{"NO_COLOR=1"};
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string_view name = std::string_view(*e).substr(0, std::string_view(*e).find('='));
      if (name != "NO_COLOR" && name != "LD_PRELOAD") env_text.emplace_back(*e);
    }
    if (how == syncs::skipped) env_text.emplace_back(std::string("LD_PRELOAD=") + HOTEL_SYNC_NONE_PRELOAD);
    std::vector<char*> env;
    env.reserve(env_text.size() + 1);
    for (auto& e : env_text) env.push_back(e.data());
    env.push_back(nullptr);
    std::vector<char*> argv{program.data(), nullptr};
    const std::string where = dir.string();
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("no fork");
    if (pid_ == 0) {
      ::dup2(to_child[0], 0);
      ::dup2(from_child[1], 1);
      if (::chdir(where.c_str()) == 0) ::execve(argv[0], argv.data(), env.data());
      ::_exit(127);
    }
    ::close(to_child[0]);
    ::close(from_child[1]);
    in_ = to_child[1];
    out_ = from_child[0];
    if (!wait_for_menu()) throw std::runtime_error("the program did not show its main menu");
  }

  /// Ends the input; the program then closes down with status 0.
  ~program_on_pipe() {
    if (in_ >= 0) ::close(in_);
    ::close(out_);
    if (pid_ > 0) {
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
  }

  program_on_pipe(const program_on_pipe&) = delete;
  program_on_pipe& operator=(const program_on_pipe&) = delete;

  /// True when the running program has the file `library` mapped: a library
  /// that LD_PRELOAD names but the loader could not load leaves only a
  /// warning, and the syncs would then be made after all.
  [[nodiscard]] bool has_loaded(const std::string& library) const {
    std::ifstream maps("/proc/" + std::to_string(pid_) + "/maps");
    for (std::string line; std::getline(maps, line);) {
      if (line.ends_with(library)) return true;
    }
    return false;
  }

  /// Types `keys` and waits for the main menu's prompt; the time that took.
  std::optional<clock_type::duration> operation(std::string_view keys) {
    tail_.clear();
    const auto start = clock_type::now();
    while (!keys.empty()) {
      const ssize_t n = ::write(in_, keys.data(), keys.size());
      if (n <= 0) return std::nullopt;
      keys.remove_prefix(static_cast<std::size_t>(n));
    }
    if (!wait_for_menu()) return std::nullopt;
    return clock_type::now() - start;
  }

  /// Ends the input and returns the exit status.
  int finish() {
    ::close(in_);
    in_ = -1;
    std::array<char, 4096> sink{};
    while (::read(out_, sink.data(), sink.size()) > 0) {
    }
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  /// Reads the output until it ends with the menu's prompt, or with the
  /// cursor put back after it once the menu's notice (the receipt a bill
  /// took) is written below: the program then waits for the next letter.
  /// False when it ends or stalls for 60 s.
  bool wait_for_menu() {
    std::array<char, 1 << 16> chunk{};
    for (;;) {
      if (tail_.size() >= menu_prompt.size() && tail_.ends_with(menu_prompt)) return true;
      if (tail_.ends_with(back_at_prompt) && tail_.find(menu_prompt) != std::string::npos) return true;
      pollfd ready{out_, POLLIN, 0};
      if (::poll(&ready, 1, 60'000) != 1) return false;
      const ssize_t n = ::read(out_, chunk.data(), chunk.size());
      if (n <= 0) return false;
      tail_.append(chunk.data(), static_cast<std::size_t>(n));
      if (tail_.size() > 4096) tail_.erase(0, tail_.size() - menu_prompt.size());
    }
  }

  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  std::string tail_;
};

std::string booking(std::int32_t room) {
  return "r\ns\n1\nAnna\nBerg\nOslo\n555\n150\n3\n" + std::to_string(room) + "\nn\n";
}

/// The bill's key wait takes the line break after the room number.
std::string checkout(std::int32_t room) { return "b\n1\n" + std::to_string(room) + "\n"; }

/// `count` double-room records of rooms that no single booking uses.
void seed_guests(const std::filesystem::path& file, std::int64_t count) {
  std::ofstream out(file, std::ios::out | std::ios::trunc | std::ios::binary);
  std::string chunk;
  for (std::int64_t i = 0; i < count; ++i) {
    auto guest = bench::sample<data::guest_record>(i);
    guest.room_type = 'D';
    data::append_record_line(chunk, guest);
  }
  out << chunk;
}

std::uintmax_t line_count(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::uintmax_t lines = 0;
  for (std::string line; std::getline(in, line);) ++lines;
  return lines;
}

/// One build of the program at work in a folder of its own, with the time
/// its operations took so far.
struct timed_program {
  timed_program(const std::filesystem::path& dir, std::string program, std::int64_t others,
                syncs how = syncs::made)
      : information(dir / "information.txt"), stored(others) {
    std::filesystem::create_directories(dir);
    seed_guests(information, stored);
    running.emplace(dir, std::move(program), how);
    if (how == syncs::skipped && !running->has_loaded(HOTEL_SYNC_NONE_PRELOAD)) {
      throw std::runtime_error("the library that skips the syncs was not loaded");
    }
  }

  /// Types one operation's keys and keeps the time it took; false when the
  /// main menu did not come back.
  bool operation(const std::string& keys, std::vector<double>& seconds) {
    const auto took = running->operation(keys);
    if (took) seconds.push_back(std::chrono::duration<double>(*took).count());
    return took.has_value();
  }

  /// Whether information.txt holds the stored records and `booked` more.
  void check(std::int64_t booked) {
    stored_all = stored_all && line_count(information) == static_cast<std::uintmax_t>(stored + booked);
  }

  std::filesystem::path information;
  std::int64_t stored;
  std::optional<program_on_pipe> running;
  std::vector<double> booking_seconds;
  std::vector<double> checkout_seconds;
  bool stored_all = true;
};

double sum(const std::vector<double>& values) { return std::accumulate(values.begin(), values.end(), 0.0); }

/// The median, which a few operations slowed by the rest of the machine do
/// not move.
double median(std::vector<double> values) {
  if (values.empty()) return 0;
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

/// Each round books all the single rooms, then checks them out, the programs
/// `in_turn` taking turns operation by operation (which goes first rotates),
/// so that a change in the machine's load meets all alike: `rounds` rounds,
/// and more until `least_time` has passed. False, with the benchmark told
/// why, when an operation or its file went wrong.
bool take_turns(benchmark::State& state, std::span<timed_program* const> in_turn,
                clock_type::duration least_time = {}) {
  // One operation on each single room, the programs taking their turns on
  // each; false, with the benchmark told `failed`, when one did not come
  // back to the main menu.
  const auto on_each_room = [&](std::string (*keys)(std::int32_t),
                                std::vector<double> timed_program::*seconds, const char* failed) {
    for (std::int32_t room = first_single; room < first_single + singles; ++room) {
      for (std::size_t i = 0; i < in_turn.size(); ++i) {
        timed_program& p = *in_turn[(i + static_cast<std::size_t>(room)) % in_turn.size()];
        if (!p.operation(keys(room), p.*seconds)) {
          state.SkipWithError(failed);
          return false;
        }
      }
    }
    return true;
  };
  const auto start = clock_type::now();
  for (int round = 0; round < rounds || clock_type::now() - start < least_time; ++round) {
    if (!on_each_room(booking, &timed_program::booking_seconds,
                      "a booking did not come back to the main menu")) {
      return false;
    }
    for (timed_program* p : in_turn) p->check(singles);
    if (!on_each_room(checkout, &timed_program::checkout_seconds,
                      "a checkout did not come back to the main menu")) {
      return false;
    }
    for (timed_program* p : in_turn) p->check(0);
  }
  for (timed_program* p : in_turn) {
    if (p->running->finish() != 0) {
      state.SkipWithError("the program did not end with status 0");
      return false;
    }
    if (!p->stored_all) {
      state.SkipWithError("the bookings or checkouts did not reach information.txt");
      return false;
    }
  }
  return true;
}

/// The program, its build without the folder lock, its build without the
/// journal and its build without the journal's chain take turns, each in a
/// folder of its own; then, in turns of their
/// own, the program and its build without the journal with their syncs
/// skipped: apart, because the disk's work that the others' syncs bring (its
/// interrupts, the file system's log commits) would land on the time of the
/// two without syncs, and it is not the journal's. The times are the
/// program's; the other builds' stand beside them as counters.
void bookings_and_checkouts(benchmark::State& state) {
  const std::int64_t stored = state.range(0);
  const auto dir = std::filesystem::current_path() / ("program-" + std::to_string(stored));
  for (auto _ : state) {
    timed_program locked(dir / "locked", HOTEL_BINARY, stored);
    timed_program unlocked(dir / "unlocked", HOTEL_UNLOCKED_BINARY, stored);
    timed_program unjournalled(dir / "unjournalled", HOTEL_UNJOURNALLED_BINARY, stored);
    timed_program unchained(dir / "unchained", HOTEL_UNCHAINED_BINARY, stored);
    const std::array<timed_program*, 4> in_turn{&locked, &unlocked, &unjournalled, &unchained};
    if (!take_turns(state, in_turn)) return;
    timed_program unsynced(dir / "unsynced", HOTEL_BINARY, stored, syncs::skipped);
    timed_program unsynced_unjournalled(dir / "unsynced-unjournalled", HOTEL_UNJOURNALLED_BINARY, stored,
                                        syncs::skipped);
    if (!take_turns(state, std::array<timed_program*, 2>{&unsynced, &unsynced_unjournalled},
                    unsynced_least_time)) {
      return;
    }
    const double operations = rounds * singles;
    state.SetIterationTime(sum(locked.booking_seconds) + sum(locked.checkout_seconds));
    state.counters["booking_ms"] = sum(locked.booking_seconds) / operations * 1e3;
    state.counters["checkout_ms"] = sum(locked.checkout_seconds) / operations * 1e3;
    // The lock against the build without it, operation by operation.
    state.counters["booking_median_ms"] = median(locked.booking_seconds) * 1e3;
    state.counters["checkout_median_ms"] = median(locked.checkout_seconds) * 1e3;
    state.counters["booking_unlocked_median_ms"] = median(unlocked.booking_seconds) * 1e3;
    state.counters["checkout_unlocked_median_ms"] = median(unlocked.checkout_seconds) * 1e3;
    // The journal against the build without it.
    state.counters["booking_unjournalled_median_ms"] = median(unjournalled.booking_seconds) * 1e3;
    state.counters["checkout_unjournalled_median_ms"] = median(unjournalled.checkout_seconds) * 1e3;
    // The chain against the build that writes its journal without it.
    state.counters["booking_unchained_median_ms"] = median(unchained.booking_seconds) * 1e3;
    state.counters["checkout_unchained_median_ms"] = median(unchained.checkout_seconds) * 1e3;
    // The same without syncs, the program against its build without the journal.
    state.counters["booking_unsynced_median_ms"] = median(unsynced.booking_seconds) * 1e3;
    state.counters["checkout_unsynced_median_ms"] = median(unsynced.checkout_seconds) * 1e3;
    state.counters["booking_unsynced_unjournalled_median_ms"] =
        median(unsynced_unjournalled.booking_seconds) * 1e3;
    state.counters["checkout_unsynced_unjournalled_median_ms"] =
        median(unsynced_unjournalled.checkout_seconds) * 1e3;
    state.counters["stored"] = static_cast<double>(stored);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace

namespace bench {

void register_program_benchmarks() {
  auto* family = benchmark::RegisterBenchmark("program/bookings_and_checkouts", bookings_and_checkouts);
  for (const std::int64_t stored : bench::stored_guest_counts) family->Arg(stored);
  family
      ->ArgName("stored")
      // One run at each size is long enough; the others repeat as the command line says.
      ->Iterations(1)
      ->Repetitions(1)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
}

}  // namespace bench
