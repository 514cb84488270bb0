// The file procedures where only a POSIX system can make them fail: a full
// disk (a lowered file size limit) and files or folders the user has no
// right to (an unprivileged user in a child process).

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "file_procedures_fixture.h"

namespace file_test {
namespace {

/// Lowers the largest file size this process may write, the way a full disk
/// refuses a write midway. The signal that would end the process is ignored,
/// so the write fails with EFBIG instead.
class file_size_limit {
 public:
  explicit file_size_limit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    const rlimit lowered{bytes, previous_.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &lowered);
  }
  ~file_size_limit() {
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previous_handler_);
  }
  file_size_limit(const file_size_limit&) = delete;
  file_size_limit& operator=(const file_size_limit&) = delete;

 private:
  rlimit previous_{};
  void (*previous_handler_)(int) = nullptr;
};

/// Runs `check` in a child process and tells whether it held. File and
/// directory modes do not bind root, so under root the child first hands the
/// working directory to an unprivileged user and becomes that user.
template <typename F>
bool holds_for_unprivileged_user(F check) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (::geteuid() == 0) {
      constexpr uid_t nobody = 65534;
      for (const auto& entry : fs::recursive_directory_iterator(".")) {
        static_cast<void>(::lchown(entry.path().c_str(), nobody, nobody));
      }
      if (::chown(".", nobody, nobody) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0) ::_exit(2);
    }
    ::_exit(check() ? 0 : 1);
  }
  int status = 0;
  return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(file_procedures, AppendRecordThatDoesNotFitLeavesFileAsItWas) {
  std::string many;
  for (int i = 0; i < 200; ++i) many += line1;
  // An empty file is cut back to nothing, as a longer one to its records.
  for (const std::string& before : {many, std::string()}) {
    SCOPED_TRACE(before.size());
    write_file(information, before);
    data::outcome appended = data::outcome::done;
    {
      const file_size_limit limit(before.size() + 10);  // room for part of a line only
      appended = data::append_record(out_, data::information_file,
                                     guest_record{102, "Ole", "Lund", "Bergen", "556", 'D', 200, 2});
    }
    EXPECT_EQ(appended, data::outcome::write_failed);
    EXPECT_EQ(read_file_if_there(information), before);
  }
}

TEST_F(file_procedures, ReplacementRefusesFileItHasNoRightToRead) {
  write_file(information, line1 + line2);
  fs::permissions(information, fs::perms::none);
  EXPECT_TRUE(holds_for_unprivileged_user(
      [&] { return rewrite(in_, out_, keep_all) == data::outcome::write_failed && !exists(rooms); }));
  fs::permissions(information, fs::perms::owner_read);
  EXPECT_EQ(read_file_if_there(information), line1 + line2);
  EXPECT_FALSE(exists(rooms));
}

TEST_F(file_procedures, ReplacementInReadOnlyDirectoryLeavesDataFile) {
  write_file(information, line1 + line2);
  fs::permissions(dir(), fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_TRUE(holds_for_unprivileged_user([&] {
    return rewrite(in_, out_, [](const guest_record& g) { return g.room != 101; }) ==
           data::outcome::write_failed;
  }));
  EXPECT_EQ(read_file_if_there(information), line1 + line2);
  EXPECT_FALSE(exists(rooms));
}

TEST_F(file_procedures, ReplacementThatRunsOutOfSpaceLeavesDataFile) {
  std::string before;
  for (int i = 0; i < 500; ++i) before += line1;
  write_file(information, before);
  data::outcome committed = data::outcome::done;
  {
    const file_size_limit limit(4096);  // rooms.txt fills up long before it is whole
    committed = rewrite(in_, out_, keep_all);
  }
  EXPECT_EQ(committed, data::outcome::write_failed);
  EXPECT_EQ(read_file_if_there(information), before);
  EXPECT_FALSE(exists(rooms));
}

}  // namespace
}  // namespace file_test
