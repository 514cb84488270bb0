// `hotel report availability` and `hotel report calendar` run whole by the
// built program over a year of the books (10k and 1M journal lines, with
// 20,000 reservations), each against an awk program doing the same counting
// over the same files in the same run: each stay from its booking to its
// checkout, the stays still booked and the reservations, put on the rooms'
// nights of the window and counted per type and night. Each command's peak
// resident memory is kept as a counter, to compare across the sizes.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "run_program.h"

#ifndef HOTEL_BINARY
#error "HOTEL_BINARY must name the built program"
#endif

namespace {

constexpr std::array<std::int64_t, 2> calendar_sizes{10'000, 1'000'000};
constexpr int reservations = 20'000;
constexpr int rooms = 400;
/// The window: two weeks from the year's last days, over the stays still
/// booked and the first of the reservations.
constexpr std::string_view window_from = "2026-12-20";
constexpr std::string_view payroll_line = "payroll S 8 12.8 51.2 S 8 12.8 51.2\n";

/// The day `n` days after 2026-01-01, as YYYY-MM-DD (n below 730).
std::string day_after_new_year(std::int64_t n) {
  constexpr std::array<int, 12> month_days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int year = 2026;
  if (n >= 365) {
    n -= 365;
    ++year;
  }
  int month = 0;
  while (n >= month_days.at(static_cast<std::size_t>(month))) {
    n -= month_days.at(static_cast<std::size_t>(month++));
  }
  std::array<char, 16> text{};
  std::snprintf(text.data(), text.size(), "%04d-%02d-%02d", year, month + 1, static_cast<int>(n) + 1);
  return text.data();
}

char type_of(int room) {
  if (room < 200) return 'S';
  return room < 400 ? 'D' : 'T';
}

std::string guest(int room) { return std::to_string(room) + " Ann Lee Rome 555 " + type_of(room) + " 150 3"; }

/// A year of the books in `lines` journal lines: the checkout of a room's
/// stay, its next booking and a payroll entry, in turn, the rooms one after
/// the other and the days running through 2026; information.txt with the
/// stays still booked; reservations.txt with 20,000 reservations of two
/// nights from the window's first day on, each room's a night apart.
void write_calendar_folder(const std::string& folder, std::int64_t lines) {
  std::ofstream journal(folder + "/journal.txt", std::ios::out | std::ios::binary | std::ios::trunc);
  std::string chunk;
  std::int64_t receipt = 0;
  std::int64_t booked = 0;
  for (std::int64_t i = 0; i < lines; ++i) {
    chunk += day_after_new_year(i * 355 / lines) + "T10:00:00+01:00 ann pts/1 ";
    switch (i % 3) {
      case 0:
        // The room's stay before this one ends as it is booked again.
        if (booked >= rooms) {
          chunk += "checkout " + std::to_string(++receipt) + " 1 " +
                   guest(static_cast<int>(100 + booked % rooms)) + " 450 0 67.5 22.5 540\n";
        } else {
          chunk += payroll_line;
        }
        break;
      case 1:
        chunk += "booking " + guest(static_cast<int>(100 + booked++ % rooms)) + '\n';
        break;
      default:
        chunk += payroll_line;
        break;
    }
    if (chunk.size() >= std::size_t{1} << 16) {
      journal.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
      chunk.clear();
    }
  }
  journal.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
  // The bookings not checked out: the last `rooms` of them, or all.
  std::ofstream information(folder + "/information.txt", std::ios::out | std::ios::binary | std::ios::trunc);
  for (std::int64_t b = receipt; b < booked; ++b) {
    information << guest(static_cast<int>(100 + b % rooms)) << '\n';
  }
  std::ofstream reserved(folder + "/reservations.txt", std::ios::out | std::ios::binary | std::ios::trunc);
  for (int k = 0; k < reservations; ++k) {
    const int room = 100 + k % rooms;
    reserved << k + 1 << ' ' << room << " Bo Kay Oslo 666 " << type_of(room) << " 90 "
             << day_after_new_year(353 + 3 * (k / rooms)) << " 2\n";
  }
}

const std::string& calendar_folder(std::int64_t lines) {
  static std::map<std::int64_t, std::string> folders;
  std::string& folder = folders[lines];
  if (folder.empty()) {
    folder = "calendar-" + std::to_string(lines);
    std::filesystem::create_directories(folder);
    write_calendar_folder(folder, lines);
  }
  return folder;
}

enum class calendar_kind { availability, calendar };

std::vector<std::string> program_words(calendar_kind kind) {
  return {HOTEL_BINARY, "report", kind == calendar_kind::availability ? "availability" : "calendar", "--from",
          std::string(window_from)};
}

/// The floor: the same stays and reservations put on the window's room
/// nights, a night a room holds counted once, then the count of each type
/// on each night printed (the availability) or each room's marks (the
/// calendar). Days are counted from 1970-01-01 by the civil-calendar
/// arithmetic, as the program counts them.
std::vector<std::string> awk_words(calendar_kind kind) {
  const std::string program =
      R"(function dn(s,  y, m, d, era, yoe, doy) { y = substr(s, 1, 4) + 0; m = substr(s, 6, 2) + 0;)"
      R"( d = substr(s, 9, 2) + 0; if (m <= 2) y--; era = int(y / 400); yoe = y - era * 400;)"
      R"( doy = int((153 * (m > 2 ? m - 3 : m + 9) + 2) / 5) + d - 1;)"
      R"( return era * 146097 + yoe * 365 + int(yoe / 4) - int(yoe / 100) + doy - 719468 })"
      R"(function hold(r, a, n,   d) { for (d = a; d < a + n; d++) if (d >= F && d < F + N && !((r, d) in m)))"
      R"( { m[r, d] = 1; c[(r < 200 ? "S" : r < 400 ? "D" : "T"), d]++ } })"
      R"(BEGIN { F = dn(from); N = 14 })"
      R"(FILENAME == "journal.txt" && $4 == "booking" { a[$5] = dn($1); n[$5] = $12; next })"
      R"(FILENAME == "journal.txt" && $4 == "checkout" { r = $7; if (r in a) { e = dn($1) - a[r];)"
      R"( hold(r, a[r], e < n[r] ? e : n[r]); delete a[r] } next })"
      R"(FILENAME == "information.txt" { if ($1 in a) hold($1, a[$1], $8); next })"
      R"(FILENAME == "reservations.txt" { hold($2, dn($9), $10) })";
  const std::string end =
      kind == calendar_kind::availability
          ? R"(END { for (d = F; d < F + N; d++) print d, c["S", d] + 0, c["D", d] + 0, c["T", d] + 0 })"
          : R"(END { for (r = 100; r < 500; r++) { s = r; for (d = F; d < F + N; d++) s = s " " ((r, d) in m);)"
            R"( print s } })";
  return {"awk",
          "-v",
          "from=" + std::string(window_from),
          program + end,
          "journal.txt",
          "information.txt",
          "reservations.txt"};
}

void measure(benchmark::State& state, const std::vector<std::string>& words, std::int64_t lines) {
  const std::string& folder = calendar_folder(lines);
  std::int64_t peak = 0;
  for (auto _ : state) {
    const bench::run_end end = bench::run_in(folder, words);
    if (!end.ok) return state.SkipWithError("the command did not end with status 0");
    peak = std::max(peak, end.peak_kib);
  }
  state.counters["peak_kib"] = static_cast<double>(peak);
}

void command(benchmark::State& state, calendar_kind kind, std::int64_t lines) {
  measure(state, program_words(kind), lines);
}

void awk_floor(benchmark::State& state, calendar_kind kind, std::int64_t lines) {
  measure(state, awk_words(kind), lines);
}

}  // namespace

namespace bench {

void register_calendar_benchmarks() {
  const std::array<std::pair<const char*, calendar_kind>, 2> kinds{
      {{"availability", calendar_kind::availability}, {"calendar", calendar_kind::calendar}}};
  for (const std::int64_t lines : calendar_sizes) {
    for (const auto& [kind_name, kind] : kinds) {
      const std::string size = std::string("/") + kind_name + "/" + std::to_string(lines);
      benchmark::RegisterBenchmark(("calendar_run" + size).c_str(), command, kind, lines)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
      benchmark::RegisterBenchmark(("calendar_awk" + size).c_str(), awk_floor, kind, lines)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
    }
  }
}

}  // namespace bench
