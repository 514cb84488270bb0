// touch, append, read pass and replacement on real files in a temporary
// working directory.

#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "data/file_procedures.h"
#include "data/files.h"
#include "data/records.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using data::guest_record;

/// Runs each test in a fresh temporary working directory.
class file_procedures : public in_temp_dir {
 protected:
  std::ifstream in_;
  std::ofstream out_;
};

const std::string information(data::information_file);
const std::string rooms(data::rooms_file);

void write_file(const std::string& name, const std::string& text) {
  std::ofstream out(name, std::ios::binary);
  out << text;
  ASSERT_TRUE(out.flush()) << name;
}

/// The file's bytes, or nothing when it cannot be opened.
std::optional<std::string> file_text(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  if (!in.is_open()) return std::nullopt;
  return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool exists(const std::string& name) { return fs::symlink_status(name).type() != fs::file_type::not_found; }

const std::string line1 = "101 Anna Berg Oslo 555 S 150 3\n";
const std::string line2 = "102 Ole Lund Bergen 556 D 200 2\n";
const std::string line3 = "103 Kari Dahl Moss 557 T 99.5 1\n";
const std::string line4 = "104 Per Holm Rjukan 558 S 120 4\n";
const std::string line5 = "105 Liv Moe Hamar 559 D 180 5\n";

std::string crlf(std::string line) {
  line.back() = '\r';
  return line + '\n';
}
std::string unbroken(std::string line) { return line.substr(0, line.size() - 1); }

struct rooms_read {
  std::vector<std::int32_t> rooms;
  data::pass_result pass;
};

rooms_read read_rooms(std::ifstream& in, const std::string& name = information) {
  rooms_read result;
  result.pass = data::read_pass<guest_record>(
      in, name, [&](const guest_record& g) { result.rooms.push_back(g.room); });
  return result;
}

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

// ---- touch ----

TEST_F(file_procedures, TouchCreatesMissingFileAndLeavesExistingOne) {
  ASSERT_TRUE(data::touch(out_, data::party_file));
  EXPECT_EQ(file_text("party.txt"), "");
  write_file(information, line1);
  ASSERT_TRUE(data::touch(out_, data::information_file));
  EXPECT_EQ(file_text(information), line1);
  EXPECT_FALSE(out_.is_open());
}

TEST_F(file_procedures, TouchStartsFromCleanStreamState) {
  out_.open("other.txt");
  out_.setstate(std::ios::badbit);
  ASSERT_TRUE(data::touch(out_, data::shipping_file));
  EXPECT_TRUE(exists("shipping.txt"));
  EXPECT_TRUE(out_.good());
}

TEST_F(file_procedures, TouchReportsFileThatCannotBeOpened) {
  fs::create_directory(information);
  EXPECT_FALSE(data::touch(out_, data::information_file));
  EXPECT_TRUE(out_.good()) << "the next open must not inherit the failure";
}

// ---- append ----

TEST_F(file_procedures, AppendRecordAddsOneLinePerRecordAndCloses) {
  ASSERT_TRUE(data::append_record(out_, data::information_file,
                                  guest_record{101, "Anna", "Berg", "Oslo", "555", 'S', 150, 3}));
  ASSERT_TRUE(data::append_record(out_, data::information_file,
                                  guest_record{102, "Ole", "Lund", "Bergen", "556", 'D', 200, 2}));
  EXPECT_EQ(file_text(information), line1 + line2);
  EXPECT_FALSE(out_.is_open());
}

TEST_F(file_procedures, AppendRecordStartsFromCleanStreamState) {
  out_.open("other.txt");
  out_.setstate(std::ios::failbit);
  ASSERT_TRUE(data::append_record(out_, data::shipping_file, data::charge_record{"Taxi", 200, 20}));
  EXPECT_EQ(file_text("shipping.txt"), "Taxi 200 20\n");
  EXPECT_EQ(file_text("other.txt"), "");
}

TEST_F(file_procedures, AppendRecordEndsAnUnbrokenLastLineFirst) {
  const guest_record ole{102, "Ole", "Lund", "Bergen", "556", 'D', 200, 2};
  struct append_case {
    std::string before, after;
  };
  const std::array cases{
      append_case{unbroken(line1), line1 + line2},
      append_case{crlf(line1), crlf(line1) + line2},
      append_case{unbroken(crlf(line1)), crlf(line1) + line2},
  };
  for (const auto& c : cases) {
    write_file(information, c.before);
    ASSERT_TRUE(data::append_record(out_, data::information_file, ole));
    EXPECT_EQ(file_text(information), c.after);
    EXPECT_EQ(read_rooms(in_).rooms, (std::vector<std::int32_t>{101, 102}));
  }
}

TEST_F(file_procedures, AppendRecordReportsRecordsThatWereNotStored) {
  write_file(information, line1);
  // A word with a blank would read back as two fields.
  EXPECT_FALSE(data::append_record(out_, data::information_file,
                                   guest_record{102, "Ole Bull", "Lund", "B", "5", 'D', 2, 2}));
  EXPECT_EQ(file_text(information), line1);
  fs::create_directory("party.txt");
  EXPECT_FALSE(data::append_record(out_, data::party_file, data::party_record{2, 10, "01/02"}));
  if (exists("/dev/full")) {
    EXPECT_FALSE(data::append_record(out_, "/dev/full", data::charge_record{"Taxi", 200, 20}));
  }
  EXPECT_TRUE(out_.good());
}

TEST_F(file_procedures, AppendRecordThatDoesNotFitLeavesFileAsItWas) {
  std::string before;
  for (int i = 0; i < 200; ++i) before += line1;
  write_file(information, before);
  bool appended = true;
  {
    const file_size_limit limit(before.size() + 10);  // room for part of a line only
    appended = data::append_record(out_, data::information_file,
                                   guest_record{102, "Ole", "Lund", "Bergen", "556", 'D', 200, 2});
  }
  EXPECT_FALSE(appended);
  EXPECT_EQ(file_text(information), before);
}

// ---- read pass ----

struct pass_case {
  const char* what;
  std::string text;
  std::vector<std::int32_t> rooms;
  bool complete;
  std::streamoff stopped_at;  // -1: the size of the file
};

const std::vector<pass_case> pass_cases{
    {"empty file", "", {}, true, 0},
    {"only line breaks", "\n\r\n \n", {}, true, -1},
    {"three lines", line1 + line2 + line3, {101, 102, 103}, true, -1},
    {"last line without line break", line1 + line2 + unbroken(line3), {101, 102, 103}, true, -1},
    {"CRLF lines", crlf(line1) + crlf(line2) + unbroken(crlf(line3)), {101, 102, 103}, true, -1},
    {"blank lines after the last record", line1 + "\n\n  \r\n", {101}, true, -1},
    {"fields across blanks and line breaks", "\n 101\tAnna   Berg\r\nOslo\n\n555 S 150\n3  ", {101}, true, -1},
    {"garbled second line", line1 + "garbled line here\n" + line3, {101}, false, 31},
    {"garbled line after blank lines", "\n\n" + crlf(line1) + "\r\n  xyz\n", {101}, false, 38},
    {"integer with letters", line1 + "102abc Ole Lund Bergen 556 D 200 2\n" + line3, {101}, false, 31},
    {"real out of range", line1 + "102 Ole Lund Bergen 556 D 1e999 2\n" + line3, {101}, false, 31},
    {"real in another notation", line1 + "102 Ole Lund Bergen 556 D 12,5 2\n", {101}, false, 31},
    {"two letters for one", line1 + "102 Ole Lund Bergen 556 SD 200 2\n", {101}, false, 31},
    {"truncated last record", line1 + "102 Ole Lund", {101}, false, 31},
    {"item longer than any field", line1 + "102 " + std::string(5000, 'x') + " L B 5 D 2 2\n", {101}, false, 31},
    {"garbled first line", "xyz\n" + line1, {}, false, 0},
};

TEST_F(file_procedures, ReadPassHandsOverCompleteRecordsInOrderAndSaysWhereItStopped) {
  for (const auto& c : pass_cases) {
    write_file(information, c.text);
    const auto [rooms_seen, pass] = read_rooms(in_);
    EXPECT_TRUE(pass.opened) << c.what;
    EXPECT_EQ(rooms_seen, c.rooms) << c.what;
    EXPECT_EQ(pass.complete, c.complete) << c.what;
    const auto size = static_cast<std::streamoff>(c.text.size());
    EXPECT_EQ(pass.stopped_at, c.stopped_at < 0 ? size : c.stopped_at) << c.what;
    EXPECT_FALSE(in_.is_open()) << c.what;
  }
}

TEST_F(file_procedures, ReadPassReadsEveryFieldAsWritten) {
  write_file(information, "\n -7\tAnna   Berg\r\nOslo\n\n+47-555 T 150.123\n3  ");
  std::vector<guest_record> seen;
  const auto pass = data::read_pass<guest_record>(in_, information,
                                                  [&](const guest_record& g) { seen.push_back(g); });
  ASSERT_EQ(seen.size(), 1U);
  const guest_record expected{-7, "Anna", "Berg", "Oslo", "+47-555", 'T', 150.123, 3};
  EXPECT_TRUE(data::fields(seen[0]) == data::fields(expected)) << data::format_record(seen[0]);
  EXPECT_TRUE(pass.complete);
}

TEST_F(file_procedures, ReadPassOfMissingFileHandsOverNothing) {
  const auto [rooms_seen, pass] = read_rooms(in_);
  EXPECT_FALSE(pass.opened);
  EXPECT_FALSE(pass.complete);
  EXPECT_TRUE(rooms_seen.empty());
  EXPECT_TRUE(in_.good());
}

TEST_F(file_procedures, ReadPassStartsFromCleanStreamState) {
  write_file(information, line1 + line2);
  write_file("other.txt", line3);
  in_.open("other.txt");
  std::string rest;
  while (in_ >> rest) {
  }  // leaves the stream at the end, failed
  EXPECT_EQ(read_rooms(in_).rooms, (std::vector<std::int32_t>{101, 102}));
  EXPECT_EQ(read_rooms(in_).rooms, (std::vector<std::int32_t>{101, 102})) << "a second pass";
  EXPECT_TRUE(in_.good());
}

TEST_F(file_procedures, ReadPassStopsWhenCallbackSaysSo) {
  write_file(information, line1 + line2 + "\r\n" + line3);
  std::vector<std::int32_t> seen;
  const auto pass = data::read_pass<guest_record>(in_, information, [&](const guest_record& g) {
    seen.push_back(g.room);
    return g.room != 102;
  });
  EXPECT_EQ(seen, (std::vector<std::int32_t>{101, 102}));
  // A lookup that found its record read nothing unreadable.
  EXPECT_TRUE(pass.complete);
  EXPECT_EQ(pass.stopped_at, static_cast<std::streamoff>(line1.size() + line2.size() + 2));
  EXPECT_FALSE(in_.is_open());
}

TEST_F(file_procedures, ReadPassOfUnreadableFileIsIncomplete) {
  fs::create_directory(information);  // opens, but every read fails
  const auto [rooms_seen, pass] = read_rooms(in_);
  EXPECT_TRUE(rooms_seen.empty());
  EXPECT_FALSE(pass.complete);
  EXPECT_EQ(pass.stopped_at, 0);
  EXPECT_TRUE(in_.good());
}

TEST_F(file_procedures, ReadPassCountsOffsetsAcrossALargeFile) {
  // Far more than one read chunk, with records split across chunk ends.
  constexpr int count = 20000;
  std::string text;
  for (int i = 0; i < count; ++i) text += i % 2 == 0 ? line1 : crlf(line2);
  const auto good_size = static_cast<std::streamoff>(text.size());
  write_file(information, text + "102 Ole Lund Bergen 556 D x 2\n" + line3);
  const auto [rooms_seen, pass] = read_rooms(in_);
  EXPECT_EQ(rooms_seen.size(), static_cast<std::size_t>(count));
  EXPECT_EQ(rooms_seen.back(), 102);
  EXPECT_FALSE(pass.complete);
  EXPECT_EQ(pass.stopped_at, good_size);
}

// ---- replacement ----

/// Rewrites information.txt keeping the guests for which `keep` is true.
template <typename F>
bool rewrite(std::ifstream& in, std::ofstream& out, F keep) {
  data::replacement replace(out, data::information_file);
  const auto pass = data::read_pass<guest_record>(in, information, [&](const guest_record& g) {
    if (keep(g)) replace.keep(g);
  });
  return replace.commit(pass);
}

bool keep_all(const guest_record&) { return true; }

TEST_F(file_procedures, ReplacementKeepsRecordsInTheirOrder) {
  write_file(information, line1 + line2 + line3 + line4 + line5);
  ASSERT_TRUE(rewrite(in_, out_, [](const guest_record& g) { return g.room != 102 && g.room != 104; }));
  EXPECT_EQ(file_text(information), line1 + line3 + line5);
  EXPECT_FALSE(exists(rooms));
  EXPECT_FALSE(out_.is_open());
  EXPECT_TRUE(out_.good());
}

TEST_F(file_procedures, ReplacementRemovesFileWhenNothingIsKept) {
  write_file(information, line1);
  ASSERT_TRUE(rewrite(in_, out_, [](const guest_record&) { return false; }));
  EXPECT_FALSE(exists(information));
  EXPECT_FALSE(exists(rooms));
  EXPECT_FALSE(read_rooms(in_).pass.opened);
  ASSERT_TRUE(data::touch(out_, data::information_file));
  EXPECT_EQ(file_text(information), "");
}

TEST_F(file_procedures, ReplacementOfMissingFileStoresWhatIsKept) {
  // The payroll update: a pass that found no file, then the entry's record.
  const data::payroll_record entry{'S', 12.5, 1.5, 60};
  data::pass_result pass;
  {
    data::replacement replace(out_, data::accounting_file);
    pass = data::read_pass<data::payroll_record>(in_, data::accounting_file,
                                                 [&](const data::payroll_record&) {});
    replace.keep(entry);
    ASSERT_TRUE(replace.commit(pass));
  }
  EXPECT_FALSE(pass.opened);
  EXPECT_EQ(file_text("accounting.txt"), "S 12.5 1.5 60\n");
  {
    data::replacement replace(out_, data::party_file);
    EXPECT_TRUE(replace.commit(data::pass_result{}));
  }
  EXPECT_FALSE(exists("party.txt"));
  EXPECT_FALSE(exists(rooms));
}

TEST_F(file_procedures, ReplacementDiscardsStaleScratchFile) {
  write_file(rooms, "199 Stale Guest Nowhere 000 S 1 1\n");
  write_file(information, line1 + line2);
  ASSERT_TRUE(rewrite(in_, out_, keep_all));
  EXPECT_EQ(file_text(information), line1 + line2);
}

struct rest_case {
  const char* what;
  std::string before, after;
};

const std::vector<rest_case> rest_cases{
    {"garbled middle line", line1 + "garbled line\r\n" + unbroken(line3),
     line1 + "garbled line\r\n" + unbroken(line3)},
    {"CRLF lines before a garbled one", crlf(line1) + crlf(line2) + "101abc\r\n\r\n",
     line1 + line2 + "101abc\r\n\r\n"},
    {"truncated last record", line1 + "102 Ole Lu", line1 + "102 Ole Lu"},
    {"whole CRLF file", crlf(line1) + crlf(line2), line1 + line2},
};

TEST_F(file_procedures, ReplacementCarriesUnreadRestOverByteForByte) {
  for (const auto& c : rest_cases) {
    write_file(information, c.before);
    EXPECT_TRUE(rewrite(in_, out_, keep_all)) << c.what;
    EXPECT_EQ(file_text(information), c.after) << c.what;
    EXPECT_FALSE(exists(rooms)) << c.what;
  }
}

TEST_F(file_procedures, ReplacementPutsRecordsKeptAfterThePassBeforeTheRest) {
  write_file("accounting.txt", "S 1 2 3\nC forty 54 216\n");
  data::replacement replace(out_, data::accounting_file);
  const auto pass = data::read_pass<data::payroll_record>(
      in_, data::accounting_file, [&](const data::payroll_record& p) { replace.keep(p); });
  replace.keep(data::payroll_record{'M', 8, 1, 2});
  ASSERT_TRUE(replace.commit(pass));
  EXPECT_EQ(file_text("accounting.txt"), "S 1 2 3\nM 8 1 2\nC forty 54 216\n");
}

TEST_F(file_procedures, ReplacementAfterEarlyStopKeepsWhatThePassDidNotReach) {
  write_file(information, line1 + line2 + line3);
  data::replacement replace(out_, data::information_file);
  const auto pass = data::read_pass<guest_record>(in_, information, [&](const guest_record& g) {
    replace.keep(g);
    return false;
  });
  ASSERT_TRUE(replace.commit(pass));
  EXPECT_EQ(file_text(information), line1 + line2 + line3);
}

TEST_F(file_procedures, ReplacementRefusesWhenExistingFileCannotBeOpened) {
  // A link to itself cannot be opened, not even by root.
  fs::create_symlink(information, information);
  EXPECT_FALSE(rewrite(in_, out_, keep_all));
  EXPECT_TRUE(fs::is_symlink(information));
  EXPECT_FALSE(exists(rooms));
}

TEST_F(file_procedures, ReplacementRefusesFileItHasNoRightToRead) {
  write_file(information, line1 + line2);
  fs::permissions(information, fs::perms::none);
  EXPECT_TRUE(holds_for_unprivileged_user([&] { return !rewrite(in_, out_, keep_all) && !exists(rooms); }));
  fs::permissions(information, fs::perms::owner_read);
  EXPECT_EQ(file_text(information), line1 + line2);
  EXPECT_FALSE(exists(rooms));
}

TEST_F(file_procedures, ReplacementRefusesDataFileThatCannotBeRead) {
  fs::create_directory(information);
  write_file(information + "/kept.txt", "x");
  EXPECT_FALSE(rewrite(in_, out_, keep_all));
  EXPECT_EQ(file_text(information + "/kept.txt"), "x");
  EXPECT_FALSE(exists(rooms));
}

TEST_F(file_procedures, ReplacementThatCannotCreateScratchLeavesDataFile) {
  write_file(information, line1 + line2);
  fs::create_directory(rooms);
  data::replacement replace(out_, data::information_file);
  EXPECT_FALSE(replace.good());
  const auto pass = data::read_pass<guest_record>(in_, information, [&](const guest_record& g) {
    if (g.room != 101) replace.keep(g);
  });
  EXPECT_FALSE(replace.commit(pass));
  EXPECT_EQ(file_text(information), line1 + line2);
  EXPECT_TRUE(fs::is_directory(rooms));
}

TEST_F(file_procedures, ReplacementInReadOnlyDirectoryLeavesDataFile) {
  write_file(information, line1 + line2);
  fs::permissions(dir(), fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_TRUE(holds_for_unprivileged_user(
      [&] { return !rewrite(in_, out_, [](const guest_record& g) { return g.room != 101; }); }));
  EXPECT_EQ(file_text(information), line1 + line2);
  EXPECT_FALSE(exists(rooms));
}

TEST_F(file_procedures, ReplacementThatRunsOutOfSpaceLeavesDataFile) {
  std::string before;
  for (int i = 0; i < 500; ++i) before += line1;
  write_file(information, before);
  bool committed = true;
  {
    const file_size_limit limit(4096);  // rooms.txt fills up long before it is whole
    committed = rewrite(in_, out_, keep_all);
  }
  EXPECT_FALSE(committed);
  EXPECT_EQ(file_text(information), before);
  EXPECT_FALSE(exists(rooms));
}

TEST_F(file_procedures, ReplacementRefusesRecordThatWouldNotReadBack) {
  write_file(information, line1 + line2);
  data::replacement replace(out_, data::information_file);
  const auto pass = read_rooms(in_).pass;
  replace.keep(guest_record{150, "Two words", "X", "Y", "1", 'S', 1, 1});
  EXPECT_FALSE(replace.good());
  EXPECT_FALSE(replace.commit(pass));
  EXPECT_EQ(file_text(information), line1 + line2);
}

TEST_F(file_procedures, ReplacementNotCommittedRemovesScratchAndLeavesDataFile) {
  write_file(information, line1 + line2);
  {
    data::replacement replace(out_, data::information_file);
    replace.keep(guest_record{150, "New", "Guest", "Y", "1", 'S', 1, 1});
    EXPECT_TRUE(exists(rooms));
  }
  EXPECT_FALSE(exists(rooms));
  EXPECT_EQ(file_text(information), line1 + line2);
  EXPECT_FALSE(out_.is_open());
}

TEST_F(file_procedures, ReplacementCommitsOnce) {
  write_file(information, line1);
  data::replacement replace(out_, data::information_file);
  const auto pass = data::read_pass<guest_record>(in_, information,
                                                  [&](const guest_record& g) { replace.keep(g); });
  EXPECT_TRUE(replace.commit(pass));
  EXPECT_FALSE(replace.commit(pass));
  EXPECT_EQ(file_text(information), line1);
}

}  // namespace
