// `hotel check` on what a hand edit or a stray folder leaves: a stored word's
// control characters are shown as '?', as the screens and reports show them,
// so that no file can drive the terminal; a journal.pending that is a folder,
// which stops every change, is a finding of its own.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "command_run.h"
#include "files.h"
#include "scoped_temp_dir.h"

namespace {

TEST(CheckShown, ControlCharactersOfAStoredWordAreShownAsQuestionMarks) {
  const support::scoped_temp_dir dir{"hotel-check-shown-"};
  support::write_file(dir / "shipping.txt",
                      "Taxi 100 10\n"
                      "\x1b[31mRed\x1b[0m 10 1\n"
                      "Ta\x7fxi 5 1\n"
                      "Ta\bxi 5 1\n"
                      "Ta\xc2\x9bxi 5 1\n");
  const auto run = support::run_in(dir.path(), {"check"});
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_EQ(run.out,
            "shipping.txt line 2: branch ?[31mRed?[0m is not Taxi or Shipper\n"
            "shipping.txt line 3: branch Ta?xi is not Taxi or Shipper\n"
            "shipping.txt line 4: branch Ta?xi is not Taxi or Shipper\n"
            "shipping.txt line 5: branch Ta?xi is not Taxi or Shipper\n");
  EXPECT_TRUE(std::none_of(run.out.begin(), run.out.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && c != '\n') || byte == 0x7f;
  })) << run.out;
}

TEST(CheckShown, AJournalPendingThatIsAFolderIsNamed) {
  const support::scoped_temp_dir dir{"hotel-check-pending-"};
  support::write_file(dir / "shipping.txt", "Taxi 100 10\n");
  const auto clean = support::run_in(dir.path(), {"check"});
  EXPECT_EQ(clean.status, 0) << clean.out << clean.err;
  std::filesystem::create_directory(dir / "journal.pending");
  const auto run = support::run_in(dir.path(), {"check"});
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_EQ(run.out,
            "journal.pending is a folder, not a file: no change can be made until it is moved away\n");
}

}  // namespace
