// The Shipping table of a million charges, drawn by the whole program, and
// `hotel backup` of a year of the books, each against its floor in the same
// run: the table to a pipe against awk printing the same rows to a pipe; the
// table on a pseudo-terminal against the program's build without the screen
// copy (bench/screen_copy_none.cpp); the backup against `cp -a` of the same
// files and `sync` of the copies.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench_files.h"
#include "data/records/files.h"
#include "data/records/records.h"

#if !defined(HOTEL_BINARY) || !defined(HOTEL_UNCOPIED_BINARY)
#error \
    "HOTEL_BINARY and HOTEL_UNCOPIED_BINARY must name the built program and its build without the screen copy"
#endif

extern char** environ;

namespace {

using clock_type = std::chrono::steady_clock;

constexpr std::string_view key_prompt = "Press any key to return main menu.";
constexpr std::string_view menu_prompt = "Enter your choose: ";
/// The keys from the main menu to the table: a taxi charge of 10.
constexpr std::string_view to_the_table = "s\nt\n10\n";

/// The folder of the Shipping table: shipping.txt of `charges` charges,
/// written on first use. Each run adds its charge, a line in a million.
const std::string& table_folder(std::int64_t charges) {
  static std::string folder;
  if (folder.empty()) {
    folder = "table-" + std::to_string(charges);
    std::filesystem::create_directories(folder);
    std::ofstream out(folder + "/" + std::string(data::shipping_file), std::ios::out | std::ios::binary);
    bench::write_samples<data::charge_record>(out, 0, charges);
  }
  return folder;
}

/// The environment of the child, without colours.
std::vector<std::string> plain_environment() {
  std::vector<std::string> env{"NO_COLOR=1"};
  for (char** e = environ; *e != nullptr; ++e) {
    if (!std::string_view(*e).starts_with("NO_COLOR=")) env.emplace_back(*e);
  }
  return env;
}

/// A child process with its argument and environment arrays built before the fork.
struct child_command {
  explicit child_command(std::vector<std::string> words) : args(std::move(words)), env(plain_environment()) {
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
  }
  std::vector<std::string> args;
  std::vector<std::string> env;
  std::vector<char*> argv;
  std::vector<char*> envp;
};

bool write_whole(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool exited_with(pid_t pid, int wanted) {
  int status = 0;
  return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == wanted;
}

/// Runs `command` in `folder` with `input` on a pipe as its standard input,
/// its output read from a pipe and dropped: the time from the start to its
/// end, or nothing when it did not end with `status`.
std::optional<clock_type::duration> run_on_pipes(child_command& command, const std::string& folder,
                                                 std::string_view input, int status) {
  std::array<int, 2> to_child{};
  std::array<int, 2> from_child{};
  if (::pipe2(to_child.data(), O_CLOEXEC) != 0) return std::nullopt;
  if (::pipe2(from_child.data(), O_CLOEXEC) != 0) return std::nullopt;
  const auto start = clock_type::now();
  const pid_t pid = ::fork();
  if (pid < 0) return std::nullopt;
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    if (::dup2(to_child[0], 0) < 0 || ::dup2(from_child[1], 1) < 0 || null < 0 || ::dup2(null, 2) < 0 ||
        ::chdir(folder.c_str()) != 0) {
      ::_exit(126);
    }
    ::execve(command.argv[0], command.argv.data(), command.envp.data());
    ::_exit(127);
  }
  ::close(to_child[0]);
  ::close(from_child[1]);
  const bool typed = write_whole(to_child[1], input);
  ::close(to_child[1]);
  std::vector<char> sink(std::size_t{1} << 16);
  while (::read(from_child[0], sink.data(), sink.size()) > 0) {
  }
  ::close(from_child[0]);
  const bool ended = exited_with(pid, status);
  if (!typed || !ended) return std::nullopt;
  return clock_type::now() - start;
}

/// Runs the program `binary` in `folder` on a pseudo-terminal of 80 x 25, as
/// a clerk's terminal, whose output is read and dropped: the keys to the
/// table, then a key and Q once the table's key prompt shows. The time from
/// the start to that prompt, or nothing when the program did not get there
/// or did not end with Q's status.
std::optional<clock_type::duration> table_on_terminal(const std::string& binary, const std::string& folder) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return std::nullopt;
  const std::string slave = ::ptsname(master);
  const winsize size{25, 80, 0, 0};
  ::ioctl(master, TIOCSWINSZ, &size);
  child_command command({binary});
  const auto start = clock_type::now();
  const pid_t pid = ::fork();
  if (pid < 0) return std::nullopt;
  if (pid == 0) {
    ::setsid();
    const int tty = ::open(slave.c_str(), O_RDWR);
    const int null = ::open("/dev/null", O_WRONLY);
    if (tty < 0 || ::dup2(tty, 0) < 0 || ::dup2(tty, 1) < 0 || null < 0 || ::dup2(null, 2) < 0 ||
        ::chdir(folder.c_str()) != 0) {
      ::_exit(126);
    }
    ::execve(command.argv[0], command.argv.data(), command.envp.data());
    ::_exit(127);
  }
  std::optional<clock_type::duration> took;
  bool typed = write_whole(master, to_the_table);
  std::string_view waited_for = key_prompt;
  std::string seen;
  std::vector<char> chunk(std::size_t{1} << 16);
  for (;;) {
    const ssize_t n = ::read(master, chunk.data(), chunk.size());
    if (n <= 0) break;  // EIO once the program has closed the terminal
    seen.append(chunk.data(), static_cast<std::size_t>(n));
    if (!waited_for.empty() && seen.find(waited_for) != std::string::npos) {
      if (waited_for == key_prompt) {
        took = clock_type::now() - start;
        typed = typed && write_whole(master, "k");
        waited_for = menu_prompt;
      } else {
        typed = typed && write_whole(master, "q\n");
        waited_for = {};
      }
      seen.clear();
    } else if (seen.size() > waited_for.size()) {
      seen.erase(0, seen.size() - waited_for.size());
    }
  }
  ::close(master);
  const bool quit = exited_with(pid, 1);
  if (!typed || !quit) return std::nullopt;
  return took;
}

void report(benchmark::State& state, std::optional<clock_type::duration> took, const char* failure) {
  if (!took) return state.SkipWithError(failure);
  state.SetIterationTime(std::chrono::duration<double>(*took).count());
}

void table_to_pipe(benchmark::State& state, std::int64_t charges) {
  const std::string& folder = table_folder(charges);
  child_command program({HOTEL_BINARY});
  for (auto _ : state) {
    // The key wait meets the end of the input: the program ends with 0.
    report(state, run_on_pipes(program, folder, to_the_table, 0), "the program did not end with status 0");
  }
}

/// awk printing the table's rows of every charge, the rule below each.
void awk_to_pipe(benchmark::State& state, std::int64_t charges) {
  const std::string& folder = table_folder(charges);
  child_command awk(
      {"/usr/bin/awk",
       "{ printf \"           |%*s|%15s|%10s|\\n           "
       "|_________________________________________________________|\\n\", 31 - length($1), $1, $2, "
       "$3 }",
       std::string(data::shipping_file)});
  for (auto _ : state) report(state, run_on_pipes(awk, folder, "", 0), "awk failed");
}

void table_on_terminal(benchmark::State& state, std::int64_t charges, const char* binary) {
  const std::string& folder = table_folder(charges);
  for (auto _ : state) {
    report(state, table_on_terminal(binary, folder), "the program did not show the table and quit");
  }
}

// ---------------------------------------------------------------------------
// The backup.

/// The books of a busy year, as the journal's issue measured them: a journal
/// of a million lines and the data files beside it.
const std::string& books_folder() {
  static std::string folder;
  if (folder.empty()) {
    folder = "books";
    std::filesystem::create_directories(folder);
    const auto file = [](std::string_view name) {
      return std::ofstream(folder + "/" + std::string(name), std::ios::out | std::ios::binary);
    };
    auto journal = file(data::journal_file);
    bench::write_journal(journal, bench::many_journal_lines);
    auto charges = file(data::shipping_file);
    bench::write_samples<data::charge_record>(charges, 0, 258'000);
    auto salon = file(data::party_file);
    bench::write_samples<data::party_record>(salon, 0, 60'000);
    auto guests = file(data::information_file);
    bench::write_samples<data::guest_record>(guests, 0, 1'000);
  }
  return folder;
}

constexpr std::array<std::string_view, 4> book_files{data::journal_file, data::shipping_file,
                                                     data::party_file, data::information_file};

/// A fresh folder for the copies of one run, emptied and made again.
std::string fresh_target(const std::string& name) {
  std::filesystem::remove_all(name);
  std::filesystem::create_directories(name);
  return std::filesystem::absolute(name).string();
}

void hotel_backup(benchmark::State& state) {
  const std::string& folder = books_folder();
  for (auto _ : state) {
    state.PauseTiming();
    child_command program({HOTEL_BINARY, "backup", fresh_target("backups")});
    state.ResumeTiming();
    report(state, run_on_pipes(program, folder, "", 0), "the backup did not end with status 0");
  }
  std::filesystem::remove_all("backups");
}

void copy_and_sync(benchmark::State& state) {
  const std::string& folder = books_folder();
  std::string files;
  for (const std::string_view name : book_files) files += " " + std::string(name);
  for (auto _ : state) {
    state.PauseTiming();
    const std::string target = fresh_target("copies") + "/copy";
    std::string script = "mkdir ";
    script.append(target).append(" && cp -a").append(files).append(" ").append(target);
    script.append("/ && sync ").append(target).append("/* ").append(target).append(" ").append(target);
    script.append("/..");
    child_command shell({"/bin/sh", "-c", script});
    state.ResumeTiming();
    report(state, run_on_pipes(shell, folder, "", 0), "cp -a and sync failed");
  }
  std::filesystem::remove_all("copies");
}

}  // namespace

namespace bench {

void register_screen_benchmarks() {
  const auto registered = [](const std::string& name, auto&& run) {
    return benchmark::RegisterBenchmark(name.c_str(), run)->Unit(benchmark::kMillisecond)->UseManualTime();
  };
  const std::string charges = std::to_string(many_charges);
  registered("table_pipe/shipping/" + charges, [](benchmark::State& s) { table_to_pipe(s, many_charges); });
  registered("table_pipe_floor/shipping/" + charges,
             [](benchmark::State& s) { awk_to_pipe(s, many_charges); });
  registered("table_terminal/shipping/" + charges,
             [](benchmark::State& s) { table_on_terminal(s, many_charges, HOTEL_BINARY); });
  registered("table_terminal_floor/shipping/" + charges,
             [](benchmark::State& s) { table_on_terminal(s, many_charges, HOTEL_UNCOPIED_BINARY); });
  registered("backup/books/1000000", hotel_backup);
  registered("backup_floor/books/1000000", copy_and_sync);
}

}  // namespace bench
