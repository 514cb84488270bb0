// Each kind of change the program commits, made as its screen makes it once
// it has decided the change: under the exclusive folder lock, an interrupted
// change settled first, then data::commit (a checkout takes its receipt
// number in the same step). Beside it, in the same run: the floor of as many
// fdatasync calls as the change makes, on a file of the same folder, and the
// same change with every sync skipped (sync_seam.h). The syncs of each change
// are counted through the same seam.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "bench_files.h"
#include "data/books/folder_lock.h"
#include "data/books/journal.h"
#include "data/books/journalled_change.h"
#include "data/records/files.h"
#include "data/records/record_io.h"
#include "data/records/records.h"
#include "sync_seam.h"

namespace {

using clock_type = std::chrono::steady_clock;

/// The hotel folder of these benchmarks, below the benchmarks' directory.
constexpr std::string_view folder_name = "commit-hotel";
/// The other guests information.txt holds, which a checkout's rewrite reads
/// and writes again: a full small hotel.
constexpr std::int64_t stored_guests = 100;
/// The reservations reservations.txt holds are numbered up to the one before this.
constexpr std::int32_t first_reservation = 21;
/// The file the floor writes and syncs, in the hotel folder.
constexpr std::string_view floor_name = "floor.txt";

enum class change_kind { booking, salon, checkout, payroll, charge, reservation };

constexpr std::array<std::pair<change_kind, std::string_view>, 6> kinds{
    {{change_kind::booking, "booking"},
     {change_kind::salon, "salon"},
     {change_kind::checkout, "checkout"},
     {change_kind::payroll, "payroll"},
     {change_kind::charge, "charge"},
     {change_kind::reservation, "reservation"}}};

/// The hotel folder entered for the life of this object; the benchmarks'
/// directory entered again after it.
class in_hotel_folder {
 public:
  in_hotel_folder() : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(previous_ / folder_name);
  }
  ~in_hotel_folder() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
  }
  in_hotel_folder(const in_hotel_folder&) = delete;
  in_hotel_folder& operator=(const in_hotel_folder&) = delete;

 private:
  std::filesystem::path previous_;
};

/// The guest that the booking and the checkout benchmarks book and check out.
data::guest_record booked_guest() { return {7, "Anna", "Berg", "Oslo", "5550", 'S', 150, 3}; }

/// The changes of one hotel folder, each made as the program makes it. The
/// data files keep their size over a run: a booking's room is checked out
/// again, and a checkout's booked first, outside the time taken.
class hotel {
 public:
  /// Makes the change of `kind`: false when it failed.
  bool change(change_kind kind) {
    switch (kind) {
      case change_kind::booking:
        return step([] { return data::commit(data::booking_entry{booked_guest()}) == data::outcome::done; });
      case change_kind::salon:
        return step([] { return data::commit(data::salon_entry{{3, 100, "24/12"}}) == data::outcome::done; });
      case change_kind::checkout:
        return step([] {
          const auto receipt = data::next_receipt();
          if (!receipt) return false;
          const data::guest_record g = booked_guest();
          data::checkout_entry bill{*receipt, {g}};
          bill.bill.sub_total = g.charge_per_day * g.days;
          bill.bill.total = bill.bill.sub_total;
          return data::commit(bill) == data::outcome::done;
        });
      case change_kind::payroll:
        return step([this] {
          const data::payroll_record added{'S', 8, 12.5, 50};
          data::payroll_record totals = payroll_totals_;
          totals.hours += added.hours;
          totals.deduction += added.deduction;
          totals.pay_roll += added.pay_roll;
          if (data::commit(data::payroll_entry{added, totals}) != data::outcome::done) {
            return false;
          }
          payroll_totals_ = totals;
          return true;
        });
      case change_kind::charge:
        return step([] {
          return data::commit(data::charge_entry{{"Taxi", 37, 3.7}}) == data::outcome::done;
        });
      case change_kind::reservation:
        return step([this] {
          const data::reservation_record r{next_reservation_, 7, "Anna", "Berg", "Oslo", "5550", 'S', 150,
                                           "2099-12-24",      3};
          if (data::commit(data::reserve_entry{r}) != data::outcome::done) return false;
          ++next_reservation_;
          return true;
        });
    }
    return false;
  }

  /// What must stand before the change of `kind` can be made: the booked room of a checkout.
  bool before(change_kind kind) { return kind != change_kind::checkout || change(change_kind::booking); }

  /// What puts the data files back after the change of `kind`: a booking's
  /// checkout, a reservation's cancel.
  bool after(change_kind kind) {
    if (kind == change_kind::reservation) {
      return step([this] {
        return data::commit(data::cancel_reservation_entry{next_reservation_ - 1, {"bench"}}) ==
               data::outcome::done;
      });
    }
    return kind != change_kind::booking || change(change_kind::checkout);
  }

 private:
  template <typename Decide>
  static bool step(Decide decide) {
    return data::write_step({}, false, decide);
  }

  data::payroll_record payroll_totals_{'S', 0, 0, 0};
  std::int32_t next_reservation_ = first_reservation;
};

/// The syncs of a first booking in a folder without a journal, made when the
/// folder is.
std::int64_t first_booking_syncs = -1;

/// The hotel folder, made with its data files on the first call: the guests,
/// a few salon bookings and charges, the three jobs' payroll lines. The
/// first booking made in it creates the journal and its intent.
hotel& the_hotel() {
  static std::optional<hotel> made;
  if (made) return *made;
  std::filesystem::create_directory(folder_name);
  const in_hotel_folder in;
  {
    std::ofstream guests(std::string(data::information_file), std::ios::binary | std::ios::trunc);
    bench::write_samples<data::guest_record>(guests, 0, stored_guests);
    std::ofstream parties(std::string(data::party_file), std::ios::binary | std::ios::trunc);
    bench::write_samples<data::party_record>(parties, 0, 10);
    std::ofstream charges(std::string(data::shipping_file), std::ios::binary | std::ios::trunc);
    bench::write_samples<data::charge_record>(charges, 0, 10);
    std::ofstream payroll(std::string(data::accounting_file), std::ios::binary | std::ios::trunc);
    payroll << data::format_record(data::payroll_record{'S', 0, 0, 0});
    for (const char job : {'C', 'M'}) payroll << data::format_record(data::payroll_record{job, 40, 64, 256});
    // Reservations ahead on other rooms, so that a reservation's change
    // appends to a file that is there, as in a hotel in use.
    std::ofstream reservations(std::string(data::reservations_file), std::ios::binary | std::ios::trunc);
    for (std::int32_t n = 1; n < first_reservation; ++n) {
      reservations << data::format_record(
          data::reservation_record{n, 100 + n, "Bo", "Kay", "Rome", "666", 'S', 120, "2099-01-01", 2});
    }
  }
  made.emplace();
  const std::int64_t before = bench::syncs_counted();
  if (made->change(change_kind::booking)) first_booking_syncs = bench::syncs_counted() - before;
  static_cast<void>(made->after(change_kind::booking));
  return *made;
}

}  // namespace

namespace {

/// Makes the change of `kind` over and over, timing the change alone; with
/// `synced` false, every sync of the run is skipped. Counts the syncs of each
/// change.
void commit_change(benchmark::State& state, change_kind kind, bool synced) {
  hotel& h = the_hotel();
  const in_hotel_folder in;
  std::optional<bench::syncs_skipped> skipped;
  if (!synced) skipped.emplace();
  std::int64_t syncs = 0;
  for (auto _ : state) {
    if (!h.before(kind)) return state.SkipWithError("the booking before the checkout failed");
    const std::int64_t counted = bench::syncs_counted();
    const auto start = clock_type::now();
    const bool made = h.change(kind);
    const auto took = clock_type::now() - start;
    syncs += bench::syncs_counted() - counted;
    if (!made) return state.SkipWithError("the change failed");
    if (!h.after(kind)) return state.SkipWithError("the checkout after the booking failed");
    state.SetIterationTime(std::chrono::duration<double>(took).count());
  }
  state.counters["syncs"] = static_cast<double>(syncs) / static_cast<double>(state.iterations());
  if (kind == change_kind::booking) {
    state.counters["first_use_syncs"] = static_cast<double>(first_booking_syncs);
  }
}

/// Owns one file descriptor.
class unique_fd {
 public:
  explicit unique_fd(int fd) noexcept : fd_(fd) {}
  ~unique_fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  unique_fd(const unique_fd&) = delete;
  unique_fd& operator=(const unique_fd&) = delete;
  [[nodiscard]] int get() const noexcept { return fd_; }

 private:
  int fd_;
};

/// The floor of the change of `kind`: as many fdatasync calls as one such
/// change makes (counted first, on one change), each after appending a
/// journal line's worth of bytes to one file of the hotel folder.
void commit_floor(benchmark::State& state, change_kind kind) {
  hotel& h = the_hotel();
  const in_hotel_folder in;
  if (!h.before(kind)) return state.SkipWithError("the booking before the checkout failed");
  const std::int64_t counted = bench::syncs_counted();
  if (!h.change(kind)) return state.SkipWithError("the change failed");
  const std::int64_t syncs = bench::syncs_counted() - counted;
  if (!h.after(kind)) return state.SkipWithError("the checkout after the booking failed");
  const std::string line = std::string(99, 'x') + '\n';
  {
    const unique_fd fd(::open(floor_name.data(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
    if (fd.get() < 0) return state.SkipWithError("the floor's file could not be made");
    for (auto _ : state) {
      const auto start = clock_type::now();
      for (std::int64_t i = 0; i < syncs; ++i) {
        if (::write(fd.get(), line.data(), line.size()) != static_cast<ssize_t>(line.size()) ||
            ::fdatasync(fd.get()) != 0) {
          return state.SkipWithError("the floor's write or sync failed");
        }
      }
      state.SetIterationTime(std::chrono::duration<double>(clock_type::now() - start).count());
    }
  }
  ::unlink(floor_name.data());
  state.counters["syncs"] = static_cast<double>(syncs);
}

}  // namespace

namespace bench {

void register_commit_benchmarks() {
  benchmark::AddCustomContext("commit_guests", std::to_string(stored_guests));
  for (const auto& [kind, name] : kinds) {
    const std::string suffix(name);
    benchmark::RegisterBenchmark(("commit_change/" + suffix).c_str(), commit_change, kind, true)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("commit_floor/" + suffix).c_str(), commit_floor, kind)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("commit_unsynced/" + suffix).c_str(), commit_change, kind, false)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
}

}  // namespace bench
