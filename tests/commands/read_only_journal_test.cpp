// Each correction with journal.txt read-only: the change cannot be journalled,
// so nothing is changed, and the message names journal.txt, the file that
// stopped it, not the data file the change was for. Run as a user other than
// root, who could write the file all the same.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "command_run.h"
#include "files.h"
#include "scoped_temp_dir.h"

namespace {

namespace fs = std::filesystem;

// An absolute path, so that the search path of whoever runs the tests plays no part. It is used
// only when the tests run as root.
constexpr const char* setpriv = "/usr/bin/setpriv";

TEST(ReadOnlyJournal, EachCorrectionNamesTheJournal) {
  // The effective user is what counts: root passes over the permission bits, so the write to
  // journal.txt would succeed and the case under test would never arise.
  const bool root = ::geteuid() == 0;
  if (root && !fs::exists(setpriv)) GTEST_SKIP() << "no " << setpriv << " to run the program as another user";
  // Every correction below finds its subject here, in its data file and in the journal alike: room
  // 101, the salon on 24/12/2026, receipt 1, the first charge and job S. Without that a correction
  // could be refused for another reason before it came to write the journal.
  const std::map<std::string, std::string> files{
      {"information.txt", "101 Anna Berg Oslo 555 S 150 3\n"},
      {"party.txt", "4 50 24/12/2026\n"},
      {"accounting.txt", "S 10 16 64\n"},
      {"shipping.txt", "Taxi 100 10\n"},
      {"journal.txt",
       "2026-12-24T10:00:00+01:00 ann pts/1 booking 101 Anna Berg Oslo 555 S 150 3\n"
       "2026-12-24T10:00:00+01:00 ann pts/1 booking 300 Cy Dee Nice 777 D 100 1\n"
       "2026-12-24T10:00:00+01:00 ann pts/1 checkout 1 1 300 Cy Dee Nice 777 D 100 1 100 0 15 5 120\n"
       "2026-12-24T10:00:00+01:00 ann pts/1 salon 4 50 24/12/2026\n"
       "2026-12-24T10:00:00+01:00 ann pts/1 payroll S 10 16 64 S 10 16 64\n"
       "2026-12-24T10:00:00+01:00 ann pts/1 charge Taxi 100 10\n"},
  };
  const std::vector<std::vector<std::string>> corrections{
      {"cancel", "room", "101"},  {"cancel", "salon", "2026-12-24"}, {"refund", "1"},
      {"reverse", "charge", "1"}, {"correct", "payroll", "S", "1"},
  };
  // A new folder for each correction, so that one which did change something could not affect the
  // next.
  for (const auto& correction : corrections) {
    const support::scoped_temp_dir dir{"hotel-read-only-"};
    for (const auto& [name, text] : files) {
      support::write_file(dir / name, text);
      // The journal becomes 0444 and the others 0666, for every user and not just the owner,
      // because the program may run as user 65534. Only the journal then stands in the way of a
      // write.
      fs::permissions(dir / name, name == "journal.txt"
                                      ? fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read
                                      : fs::perms::all & ~fs::perms::owner_exec & ~fs::perms::group_exec &
                                            ~fs::perms::others_exec);
    }
    // The folder is opened too: a user other than its owner needs search permission to reach the
    // files and write permission to create any.
    fs::permissions(dir.path(), fs::perms::all);
    std::vector<std::string> args = correction;
    args.insert(args.end(), {"--reason", "x"});
    std::string program = HOTEL_BINARY;
    if (root) {
      // The options and the program's path go in front of the words already collected, giving
      // `setpriv --reuid=65534 --regid=65534 --clear-groups <program> cancel room 101 --reason x`.
      // Clearing the groups matters since the process would otherwise keep root's supplementary
      // groups.
      args.insert(args.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", program});
      program = setpriv;
    }
    const support::run_result run = support::run_in(dir.path(), args, program);
    const std::string name = correction[0] + ' ' + correction[1];
    EXPECT_EQ(run.status, 1) << name << ": " << run.out << run.err;
    EXPECT_EQ(run.err, "hotel: journal.txt could not be written; nothing was changed\n") << name;
    EXPECT_EQ(run.out, "") << name;
    // All five files are compared, so a correction that wrote its data file first and met the
    // journal afterwards would be caught here.
    for (const auto& [file, text] : files) {
      EXPECT_EQ(support::read_file(dir / file), text) << name << ", " << file;
    }
  }
}

}  // namespace
