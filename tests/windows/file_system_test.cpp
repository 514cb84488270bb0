// The Windows file calls where Windows differs from POSIX: a file that another
// program holds open cannot be renamed over or deleted until it lets go, and
// the folder lock is a LockFileEx lock on hotel.lock.

#include "data/platform/file_system.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <future>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "data/books/folder_lock.h"
#include "data/records/snapshot.h"
#include "file_procedures_fixture.h"

namespace file_test {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

/// Holds `name` open as a virus scanner does, letting others read it but not
/// rename or delete it, until `hold` has passed or the holder is destroyed.
class file_holder {
 public:
  file_holder(const std::string& name, milliseconds hold)
      : handle_(CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr)),
        release_([this, hold, destroyed = destroyed_.get_future()] {
          static_cast<void>(destroyed.wait_for(hold));
          close();
        }) {}
  ~file_holder() {
    destroyed_.set_value();
    release_.join();
  }
  file_holder(const file_holder&) = delete;
  file_holder& operator=(const file_holder&) = delete;

  [[nodiscard]] bool holds() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  void close() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }

  HANDLE handle_;
  std::promise<void> destroyed_;  // made before the thread that waits on it
  std::thread release_;
};

struct held_case {
  const char* what;
  milliseconds hold;
  bool replaced;
};

// The replacement waits about a second for a held file: a hold short of it
// is outwaited, one that never ends while the replacement runs is a failed
// write, given up at a second with the file still held.
constexpr milliseconds held_for_good(60000);
const held_case held_cases[] = {
    {"held for a moment", milliseconds(200), true},
    {"held for most of a second", milliseconds(600), true},
    {"held past the replacement's end", held_for_good, false},
};

TEST_F(file_procedures, ReplacementOfAHeldDataFileWaitsAboutASecondForIt) {
  for (const auto& c : held_cases) {
    write_file(information, line1 + line2 + line3);
    bool replaced = false;
    milliseconds took{};
    {
      const file_holder holder(information, c.hold);
      ASSERT_TRUE(holder.holds()) << c.what;
      const auto start = steady_clock::now();
      replaced =
          rewrite(in_, out_, [](const guest_record& g) { return g.room != 102; }) == data::outcome::done;
      took = std::chrono::duration_cast<milliseconds>(steady_clock::now() - start);
    }
    EXPECT_EQ(replaced, c.replaced) << c.what;
    EXPECT_EQ(read_file_if_there(information), c.replaced ? line1 + line3 : line1 + line2 + line3) << c.what;
    EXPECT_FALSE(exists(rooms)) << c.what;
    if (c.replaced) {
      EXPECT_GE(took, c.hold - milliseconds(50)) << c.what << ": the file was not held";
    } else {
      EXPECT_GE(took, milliseconds(950)) << c.what;
      EXPECT_LT(took, held_for_good) << c.what << ": waited for the holder";
    }
  }
}

TEST_F(file_procedures, ReplacementOverAnExistingFileLeavesOnlyTheNewLines) {
  write_file(information, crlf(line1) + crlf(line2) + crlf(line3));
  ASSERT_EQ(rewrite(in_, out_, [](const guest_record& g) { return g.room != 101; }), data::outcome::done);
  // Written back with line feeds alone, as on every system.
  EXPECT_EQ(read_file_if_there(information), line2 + line3);
  EXPECT_FALSE(exists(rooms));
}

TEST_F(file_procedures, RemovalOfAHeldFileWaitsForIt) {
  write_file(information, line1);
  {
    const file_holder holder(information, milliseconds(300));
    ASSERT_TRUE(holder.holds());
    EXPECT_EQ(rewrite(in_, out_, [](const guest_record&) { return false; }), data::outcome::done);
  }
  EXPECT_FALSE(exists(information));
}

TEST_F(file_procedures, FileCallsTellFilesFromFolders) {
  write_file(information, line1);
  fs::create_directory("folder");
  EXPECT_EQ(data::fs::regular_file_size(information), static_cast<std::int64_t>(line1.size()));
  EXPECT_EQ(data::fs::regular_file_size("folder"), -1);
  EXPECT_EQ(data::fs::regular_file_size("missing.txt"), -1);
  EXPECT_TRUE(data::fs::may_exist(information));
  EXPECT_FALSE(data::fs::may_exist("missing.txt"));
  EXPECT_FALSE(data::fs::may_exist("missing/information.txt"));
  EXPECT_TRUE(data::fs::remove_file("missing.txt"));
  EXPECT_FALSE(data::fs::remove_file("folder"));
  EXPECT_TRUE(fs::is_directory("folder"));
  EXPECT_FALSE(data::fs::rename_over(information, "folder"));
  EXPECT_TRUE(data::fs::truncate_file(information, 4));
  EXPECT_EQ(read_file_if_there(information), "101 ");
}

/// Points the temporary folder (TMP) at `folder` while it lives, so that the
/// test sees the private copies of its own snapshots alone.
class temporary_folder {
 public:
  explicit temporary_folder(const fs::path& folder) {
    std::array<wchar_t, 32768> old{};
    const DWORD length = GetEnvironmentVariableW(L"TMP", old.data(), static_cast<DWORD>(old.size()));
    if (length > 0 && length < old.size()) saved_ = std::wstring(old.data(), length);
    fs::create_directory(folder);
    SetEnvironmentVariableW(L"TMP", folder.wstring().c_str());
  }
  ~temporary_folder() { SetEnvironmentVariableW(L"TMP", saved_ ? saved_->c_str() : nullptr); }
  temporary_folder(const temporary_folder&) = delete;
  temporary_folder& operator=(const temporary_folder&) = delete;

 private:
  std::optional<std::wstring> saved_;
};

std::size_t files_in(const fs::path& folder) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// Windows refuses to rename over an open file, so a snapshot reads a copy of
// its own: there while the snapshot is open, gone once it is closed.
TEST_F(file_procedures, ASnapshotReadsAPrivateCopyThatGoesWithIt) {
  const fs::path scratch = fs::absolute("scratch");
  const temporary_folder redirected(scratch);
  write_file(information, line1 + line2);
  {
    data::snapshot reading(data::information_file);
    EXPECT_EQ(files_in(scratch), 1U);
    write_file(rooms, line3);
    ASSERT_TRUE(data::fs::rename_over(rooms, information));
    std::vector<std::int32_t> seen;
    const auto pass =
        data::read_pass<guest_record>(reading, [&](const guest_record& g) { seen.push_back(g.room); });
    EXPECT_EQ(seen, (std::vector<std::int32_t>{101, 102}));
    EXPECT_EQ(pass.ended, data::outcome::done);
    EXPECT_EQ(files_in(scratch), 0U) << "the pass closes the snapshot";
  }
  EXPECT_EQ(read_file_if_there(information), line3);
}

TEST_F(file_procedures, SizesPastFourGigabytesAreWhole) {
  // A sparse file: no disk space is used for the hole.
  write_file("large.txt", "");
  constexpr std::int64_t large = (std::int64_t{1} << 32) + 10;
  ASSERT_TRUE(data::fs::truncate_file("large.txt", large));
  EXPECT_EQ(data::fs::regular_file_size("large.txt"), large);
  ASSERT_TRUE(data::fs::truncate_file("large.txt", 3));
  EXPECT_EQ(data::fs::regular_file_size("large.txt"), 3);
}

/// Another copy's hold on the lock file: Windows locks belong to a handle, so
/// a second handle in this process stands for another process.
class other_copy_lock {
 public:
  explicit other_copy_lock(bool exclusive)
      : handle_(CreateFileA("hotel.lock", GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr)) {
    OVERLAPPED from_start{};
    held_ = handle_ != INVALID_HANDLE_VALUE && LockFileEx(handle_, exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0, 0,
                                                          MAXDWORD, MAXDWORD, &from_start) != 0;
  }
  ~other_copy_lock() { release(); }
  other_copy_lock(const other_copy_lock&) = delete;
  other_copy_lock& operator=(const other_copy_lock&) = delete;

  [[nodiscard]] bool held() const { return held_; }
  void release() {
    if (handle_ == INVALID_HANDLE_VALUE) return;
    CloseHandle(handle_);  // drops the lock, as the end of a process does
    handle_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE handle_;
  bool held_ = false;
};

using data::lock_mode;
using data::outcome;

TEST_F(file_procedures, FolderLockTakesTurnsWithAnotherCopy) {
  struct turn_case {
    const char* what;
    bool other_exclusive;
    lock_mode mode;
    outcome result;
  };
  const turn_case cases[] = {
      {"two readers", false, lock_mode::shared, outcome::done},
      {"a writer while another reads", false, lock_mode::exclusive, outcome::busy},
      {"a reader while another writes", true, lock_mode::shared, outcome::busy},
      {"two writers", true, lock_mode::exclusive, outcome::busy},
  };
  for (const auto& c : cases) {
    other_copy_lock other(c.other_exclusive);
    ASSERT_TRUE(other.held()) << c.what;
    const outcome result = data::fs::lock_folder(c.mode, false);
    EXPECT_EQ(result, c.result) << c.what;
    if (result == outcome::done) data::fs::unlock_folder();
    other.release();
    EXPECT_EQ(data::fs::lock_folder(c.mode, false), outcome::done) << c.what << ", once the other let go";
    data::fs::unlock_folder();
  }
  EXPECT_TRUE(exists("hotel.lock"));
}

TEST_F(file_procedures, FolderLockWaitsForAnotherCopyAndSaysSoPastTheLongWait) {
  constexpr milliseconds long_wait(100);
  other_copy_lock other(true);
  ASSERT_TRUE(other.held());
  // The other copy lets go once the clerk is told of the wait, so the wait
  // has passed the long wait when the lock is taken.
  std::promise<void> told;
  std::thread release([&other, notice = told.get_future()] {
    static_cast<void>(notice.wait_for(std::chrono::seconds(30)));
    other.release();
  });
  int notices = 0;
  const auto start = steady_clock::now();
  {
    const data::folder_lock lock(
        lock_mode::exclusive,
        [&notices, &told] {
          if (++notices == 1) told.set_value();
        },
        long_wait);
    EXPECT_TRUE(lock.held());
  }
  const auto took = std::chrono::duration_cast<milliseconds>(steady_clock::now() - start);
  release.join();
  EXPECT_EQ(notices, 1);
  EXPECT_GE(took, long_wait);
}

TEST_F(file_procedures, FolderLockSaysNothingOfAWaitShortOfTheLongWait) {
  other_copy_lock other(true);
  ASSERT_TRUE(other.held());
  std::thread release([&other] { other.release(); });
  int notices = 0;
  {
    const data::folder_lock lock(
        lock_mode::exclusive, [&notices] { ++notices; }, std::chrono::seconds(30));
    EXPECT_TRUE(lock.held());
  }
  release.join();
  EXPECT_EQ(notices, 0);
}

}  // namespace
}  // namespace file_test
