#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "data/books/folder_lock.h"
#include "data/books/journalled_change.h"
#include "data/records/files.h"
#include "temp_dir.h"

// The program opens its lock file once and keeps it for the run, so each
// case here runs in a process of its own (a threadsafe death test's child,
// started afresh), where the lock file is the one its folder holds.

namespace {

class write_step_posix : public in_temp_dir {
 protected:
  void SetUp() override {
    in_temp_dir::SetUp();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
  }
};

/// Ends the child: 0 when `held`, else 1 after saying `what` failed.
[[noreturn]] void end_child(bool held, const std::string& what) {
  if (!held) std::cerr << "failed: " << what << '\n';
  std::exit(held ? 0 : 1);
}

/// Another terminal's exclusive hold on the folder's lock file, as the
/// program takes it (an open file description lock), until release().
class other_terminal {
 public:
  other_terminal() : fd_(::open(std::string(data::lock_file).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666)) {}
  ~other_terminal() { release(); }
  other_terminal(const other_terminal&) = delete;
  other_terminal& operator=(const other_terminal&) = delete;

  bool take() {
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    return fd_ >= 0 && ::fcntl(fd_, F_OFD_SETLK, &whole) == 0;
  }
  void release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// A folder whose lock file cannot be locked for writing (here a directory of
// its name, which opens for reading only): the step decides nothing and
// writes nothing.
TEST_F(write_step_posix, ALockThatCannotBeHadWritesNothing) {
  std::filesystem::create_directory(std::string(data::lock_file));
  const auto step = [] {
    bool decided = false;
    const auto ended = data::write_step({}, data::outcome::lock_failed, [&decided] {
      decided = true;
      return data::commit(data::void_entry{1});
    });
    std::vector<std::string> names;
    for (const auto& f : std::filesystem::directory_iterator(".")) names.push_back(f.path().filename());
    end_child(ended == data::outcome::lock_failed && !decided &&
                  names == std::vector<std::string>{std::string(data::lock_file)},
              "the step was refused before its decision, and wrote nothing");
  };
  EXPECT_EXIT(step(), testing::ExitedWithCode(0), "");
}

// The notice is shown once the wait passes the long wait, and ended once the
// lock is made, before the step goes on.
TEST_F(write_step_posix, ALongWaitShowsTheNoticeAndEndsItOnceTheLockIsMade) {
  const auto step = [] {
    other_terminal other;
    if (!other.take()) end_child(false, "the other terminal takes the lock");
    std::vector<std::string> told;
    const data::lock_wait_notice notice{[&] {
                                          told.emplace_back("show");
                                          other.release();
                                        },
                                        [&told] { told.emplace_back("end"); }};
    {
      const data::folder_lock lock(data::lock_mode::exclusive, notice, std::chrono::milliseconds(20));
      told.emplace_back(lock.held() ? "held" : "not held");
    }
    end_child(told == std::vector<std::string>{"show", "end", "held"}, "show, end, then the lock held");
  };
  EXPECT_EXIT(step(), testing::ExitedWithCode(0), "");
}

// A lock had at once shows nothing, and ends nothing.
TEST_F(write_step_posix, ALockHadAtOnceShowsNoNotice) {
  int calls = 0;
  const data::lock_wait_notice notice{[&calls] { ++calls; }, [&calls] { ++calls; }};
  const data::folder_lock lock(data::lock_mode::exclusive, notice, std::chrono::milliseconds(20));
  EXPECT_TRUE(lock.held());
  EXPECT_EQ(calls, 0);
}

}  // namespace
