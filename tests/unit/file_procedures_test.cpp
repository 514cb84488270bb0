// touch, append, read pass and replacement on real files in a temporary
// working directory.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ios>
#include <iterator>
#include <optional>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include "file_procedures_fixture.h"

namespace file_test {
namespace {

// ---- touch ----

TEST_F(file_procedures, TouchCreatesMissingFileAndLeavesExistingOne) {
  // An optional that holds nothing does not compare equal to "", so the check below tells an empty
  // file that was made from a file that is still missing.
  ASSERT_EQ(data::touch(out_, data::party_file), data::outcome::done);
  EXPECT_EQ(read_file_if_there("party.txt"), "");
  write_file(information, line1);
  ASSERT_EQ(data::touch(out_, data::information_file), data::outcome::done);
  EXPECT_EQ(read_file_if_there(information), line1);
  // The tests hand the fixture's one output stream to call after call, so a procedure must give it
  // back closed for the next open to work.
  EXPECT_FALSE(out_.is_open());
}

TEST_F(file_procedures, TouchStartsFromCleanStreamState) {
  out_.open("other.txt");
  // The stream is now open on another file and marked bad. Opening an open file stream fails, and
  // a set badbit makes writes fail, so touch has to close and clear it before its own open.
  out_.setstate(std::ios::badbit);
  ASSERT_EQ(data::touch(out_, data::shipping_file), data::outcome::done);
  EXPECT_TRUE(exists("shipping.txt"));
  EXPECT_TRUE(out_.good());
}

TEST_F(file_procedures, TouchReportsFileThatCannotBeOpened) {
  // A folder under the data file's name makes the open for writing fail, even for root, which
  // permission bits would not do.
  fs::create_directory(information);
  EXPECT_EQ(data::touch(out_, data::information_file), data::outcome::write_failed);
  EXPECT_TRUE(out_.good()) << "the next open must not inherit the failure";
}

// ---- append ----

TEST_F(file_procedures, AppendRecordAddsOneLinePerRecordAndCloses) {
  ASSERT_EQ(data::append_record(out_, data::information_file,
                                guest_record{101, "Anna", "Berg", "Oslo", "555", 'S', 150, 3}),
            data::outcome::done);
  // The second call opens the file anew, so this also shows that an append goes after what is
  // there and does not truncate it.
  ASSERT_EQ(data::append_record(out_, data::information_file,
                                guest_record{102, "Ole", "Lund", "Bergen", "556", 'D', 200, 2}),
            data::outcome::done);
  EXPECT_EQ(read_file_if_there(information), line1 + line2);
  EXPECT_FALSE(out_.is_open());
}

TEST_F(file_procedures, AppendRecordStartsFromCleanStreamState) {
  out_.open("other.txt");
  out_.setstate(std::ios::failbit);
  ASSERT_EQ(data::append_record(out_, data::shipping_file, data::charge_record{"Taxi", 200, 20}),
            data::outcome::done);
  EXPECT_EQ(read_file_if_there("shipping.txt"), "Taxi 200 20\n");
  // The stream came in open on other.txt, so an append that skipped its own open would have put
  // the charge there.
  EXPECT_EQ(read_file_if_there("other.txt"), "");
}

TEST_F(file_procedures, AppendRecordEndsAnUnbrokenLastLineFirst) {
  const guest_record ole{102, "Ole", "Lund", "Bergen", "556", 'D', 200, 2};
  struct append_case {
    std::string before, after;
  };
  // The last case ends in a carriage return without a line feed, because crlf gives "...3\r\n" and
  // unbroken takes off the last byte. A line feed alone completes it, while the middle case is
  // whole and must gain no blank line.
  const std::array cases{
      append_case{unbroken(line1), line1 + line2},
      append_case{crlf(line1), crlf(line1) + line2},
      append_case{unbroken(crlf(line1)), crlf(line1) + line2},
  };
  for (const auto& c : cases) {
    write_file(information, c.before);
    ASSERT_EQ(data::append_record(out_, data::information_file, ole), data::outcome::done);
    EXPECT_EQ(read_file_if_there(information), c.after);
    // Without the added break the first case would run together as "... 150 3102 Ole Lund ...",
    // one line with too many fields, and both guests would be lost to the reader.
    EXPECT_EQ(read_rooms(in_).rooms, (std::vector<std::int32_t>{101, 102}));
  }
}

// Three ways to fail: a record refused for its content, a file that cannot be opened, and a device
// that opens but takes no bytes. Each must be reported, and the shared stream must come out
// usable.
TEST_F(file_procedures, AppendRecordReportsRecordsThatWereNotStored) {
  write_file(information, line1);
  // A word with a blank would read back as two fields.
  EXPECT_EQ(data::append_record(out_, data::information_file,
                                guest_record{102, "Ole Bull", "Lund", "B", "5", 'D', 2, 2}),
            data::outcome::write_failed);
  EXPECT_EQ(read_file_if_there(information), line1);
  fs::create_directory("party.txt");
  EXPECT_EQ(data::append_record(out_, data::party_file, data::party_record{2, 10, "01/02"}),
            data::outcome::write_failed);
  // Linux's /dev/full opens normally and refuses writes for lack of space. A short record may sit
  // in the stream's buffer until a flush or close, so success has to be judged after that point.
  // Other systems may lack the device, hence the condition.
  if (exists("/dev/full")) {
    EXPECT_EQ(data::append_record(out_, "/dev/full", data::charge_record{"Taxi", 200, 20}),
              data::outcome::write_failed);
  }
  EXPECT_TRUE(out_.good());
}

// ---- read pass ----

using data::line_fault;

/// The first damaged line a pass should meet: its number and what is wrong.
struct expected_damage {
  // Counted from 1 with blank lines included: in "\n\n", a whole line, "\r\n" and "  xyz\n", the
  // damaged line is number 5.
  std::int64_t number;
  data::line_check check;
};

// The rooms are those of the records handed over, in file order, also from lines after a damaged
// one. An empty damage means that the pass must end as done.
struct pass_case {
  const char* what;
  std::string text;
  std::vector<std::int32_t> rooms;
  std::optional<expected_damage> damage;
};

// Faults of a line as a whole carry field 0. Fields themselves count from 1, so 0 cannot be
// mistaken for one of them.
constexpr data::line_check missing{line_fault::missing_field, 0};
constexpr data::line_check extra{line_fault::extra_field, 0};
constexpr data::line_check too_long{line_fault::too_long, 0};
// In line1 field 1 is 101, field 6 is the letter S and field 7 is 150, which is why "12,5" in the
// seventh place is expected as bad(7).
constexpr data::line_check bad(std::size_t field) { return {line_fault::bad_field, field}; }

/// line1 with blanks before its line break, `length` bytes long without it.
std::string padded_line1(std::size_t length) {
  // The record without its break is 30 bytes, so a smaller length would cut it instead of padding
  // it. Trailing blanks keep the record whole, which leaves the length as the one thing under
  // test.
  std::string line = unbroken(line1);
  line.resize(length, ' ');
  return line + '\n';
}

const std::vector<pass_case> pass_cases{
    {"empty file", "", {}, std::nullopt},
    {"only line breaks and blanks", "\n\r\n \t\n", {}, std::nullopt},
    {"three lines", line1 + line2 + line3, {101, 102, 103}, std::nullopt},
    {"last line without line break", line1 + line2 + unbroken(line3), {101, 102, 103}, std::nullopt},
    {"CRLF lines", crlf(line1) + crlf(line2) + unbroken(crlf(line3)), {101, 102, 103}, std::nullopt},
    {"blank lines between and after the records",
     line1 + "\n \t\r\n" + line2 + "\n  \r\n",
     {101, 102},
     std::nullopt},
    {"runs of blanks between fields", " 101\tAnna   Berg Oslo 555 S 150 3 \r\n", {101}, std::nullopt},
    {"a field missing takes none from the next line",
     "101 Anna Berg Oslo 555 S 150\n102 Bob Lee Rome 777 S 100 2\n",
     {102},
     expected_damage{1, missing}},
    {"fields across line breaks",
     "\n 101\tAnna   Berg\r\nOslo\n\n555 S 150\n3  ",
     {},
     expected_damage{2, missing}},
    {"one field too many",
     line1 + "102 Ole Lund Bergen 556 D 200 2 9\n" + line3,
     {101, 103},
     expected_damage{2, extra}},
    {"garbled first line", "x\n" + line1, {101}, expected_damage{1, bad(1)}},
    {"garbled line after blank lines",
     "\n\n" + crlf(line1) + "\r\n  xyz\n" + line2,
     {101, 102},
     expected_damage{5, bad(1)}},
    {"integer with letters",
     line1 + "102abc Ole Lund Bergen 556 D 200 2\n" + line3,
     {101, 103},
     expected_damage{2, bad(1)}},
    {"real out of range",
     line1 + "102 Ole Lund Bergen 556 D 1e999 2\n" + line3,
     {101, 103},
     expected_damage{2, bad(7)}},
    {"real in another notation",
     line1 + "102 Ole Lund Bergen 556 D 12,5 2\n",
     {101},
     expected_damage{2, bad(7)}},
    {"two letters for one", line1 + "102 Ole Lund Bergen 556 SD 200 2\n", {101}, expected_damage{2, bad(6)}},
    {"cut last line", line1 + "102 Ole Lund", {101}, expected_damage{2, missing}},
    {"item longer than any field",
     line1 + "102 " + std::string(5000, 'x') + " L B 5 D 2 2\n" + line3,
     {101, 103},
     expected_damage{2, bad(2)}},
    {"line as long as a line may be", padded_line1(data::max_line_length) + line2, {101, 102}, std::nullopt},
    {"line one byte longer",
     padded_line1(data::max_line_length + 1) + line2,
     {102},
     expected_damage{1, too_long}},
    // Only its start is kept, which cannot tell what stands further on.
    {"blanks-only start longer than a line may be",
     std::string(data::max_line_length + 9, ' ') + "101\n" + line2,
     {102},
     expected_damage{1, too_long}},
};

TEST_F(file_procedures, ReadPassReadsEachLineAsOneRecordAndSaysWhichLineIsDamaged) {
  for (const auto& c : pass_cases) {
    write_file(information, c.text);
    const auto [rooms_seen, pass] = read_rooms(in_);
    EXPECT_TRUE(data::file_opened(pass.ended)) << c.what;
    EXPECT_EQ(rooms_seen, c.rooms) << c.what;
    // Damage changes how the pass ends but not how far it goes: the records after the line are
    // still handed over, as the rooms above show.
    EXPECT_EQ(pass.ended, c.damage ? data::outcome::damaged : data::outcome::done) << c.what;
    EXPECT_EQ(pass.damage.has_value(), c.damage.has_value()) << c.what;
    // The check above already reports a mismatch. This condition keeps the test from reading an
    // empty optional, since EXPECT carries on after a failure.
    if (pass.damage && c.damage) {
      EXPECT_EQ(pass.damage->file, information) << c.what;
      EXPECT_EQ(pass.damage->number, c.damage->number) << c.what;
      EXPECT_EQ(pass.damage->check, c.damage->check) << c.what << ": " << data::describe(pass.damage->check);
    }
    // The offset counts raw bytes, with carriage returns, blank lines and skipped damaged lines,
    // and must reach the end even when the last line has no break.
    EXPECT_EQ(pass.stopped_at, static_cast<std::streamoff>(c.text.size())) << c.what;
    EXPECT_FALSE(in_.is_open()) << c.what;
  }
}

TEST_F(file_procedures, ReadPassHandsOverEveryDamagedLineInOrder) {
  // The lines are: 1 "x", 2 whole, 3 blank, 4 cut after two fields, 5 whole, 6 with a ninth field.
  // Blank lines count but are not damage, hence 1, 4 and 6.
  write_file(information, "x\n" + line1 + "\n101 Anna\n" + line2 + unbroken(line2) + " 9\n");
  std::vector<std::int64_t> numbers;
  const auto pass = data::read_pass<guest_record>(
      in_, information, [](const guest_record&) {},
      [&numbers](const data::damaged_line& d) { numbers.push_back(d.number); });
  EXPECT_EQ(numbers, (std::vector<std::int64_t>{1, 4, 6}));
  ASSERT_TRUE(pass.damage);
  // A handler for damaged lines does not replace the result's own note, which stays at the first
  // line and is not overwritten by 4 or 6.
  EXPECT_EQ(pass.damage->number, 1);
}

TEST_F(file_procedures, ReadPassReadsEveryFieldAsWritten) {
  // Blanks and tabs around fields are dropped, but "+47-555" is a word and must keep its plus
  // sign, while -7 is read as a number.
  write_file(information, " -7\tAnna   Berg \t Oslo  +47-555 T 150.123 3  \r\n");
  std::vector<guest_record> seen;
  const auto pass =
      data::read_pass<guest_record>(in_, information, [&](const guest_record& g) { seen.push_back(g); });
  ASSERT_EQ(seen.size(), 1U);
  const guest_record expected{-7, "Anna", "Berg", "Oslo", "+47-555", 'T', 150.123, 3};
  EXPECT_TRUE(data::fields(seen[0]) == data::fields(expected)) << data::format_record(seen[0]);
  EXPECT_EQ(pass.ended, data::outcome::done);
}

TEST_F(file_procedures, ReadPassOfMissingFileHandsOverNothing) {
  const auto [rooms_seen, pass] = read_rooms(in_);
  EXPECT_FALSE(data::file_opened(pass.ended));
  // Missing is an outcome of its own, apart from cannot_open, because a replacement may create a
  // file that is missing but must refuse one that it cannot open.
  EXPECT_EQ(pass.ended, data::outcome::missing);
  EXPECT_TRUE(rooms_seen.empty());
  EXPECT_TRUE(in_.good());
}

TEST_F(file_procedures, ReadPassStartsFromCleanStreamState) {
  write_file(information, line1 + line2);
  write_file("other.txt", line3);
  // The loop below leaves the stream open on other.txt with its end and fail bits set. A pass that
  // did not close, clear and reopen would read nothing, or room 103.
  in_.open("other.txt");
  std::string rest;
  while (in_ >> rest) {
  }  // leaves the stream at the end, failed
  EXPECT_EQ(read_rooms(in_).rooms, (std::vector<std::int32_t>{101, 102}));
  // The second pass has to start at the first byte again, not where the one before it ended.
  EXPECT_EQ(read_rooms(in_).rooms, (std::vector<std::int32_t>{101, 102})) << "a second pass";
  EXPECT_TRUE(in_.good());
}

TEST_F(file_procedures, ReadPassStopsWhenCallbackSaysSo) {
  write_file(information, line1 + line2 + "\r\n" + line3);
  std::vector<std::int32_t> seen;
  // A callback that returns a bool can end the pass by returning false, while one that returns
  // nothing lets it run to the end. The record that causes the stop has already been handed over.
  const auto pass = data::read_pass<guest_record>(in_, information, [&](const guest_record& g) {
    seen.push_back(g.room);
    return g.room != 102;
  });
  EXPECT_EQ(seen, (std::vector<std::int32_t>{101, 102}));
  // A lookup that found its record read nothing unreadable.
  EXPECT_EQ(pass.ended, data::outcome::stopped);
  // The offset is just after the line of the last record handed over, 31 + 32 = 63 bytes, and not
  // after the blank line that follows. A replacement takes up the rest of the file from here.
  EXPECT_EQ(pass.stopped_at, static_cast<std::streamoff>(line1.size() + line2.size()));
  EXPECT_FALSE(in_.is_open());
}

TEST_F(file_procedures, ReadPassOfUnreadableFileIsIncomplete) {
  fs::create_directory(information);  // opens, but every read fails
  const auto [rooms_seen, pass] = read_rooms(in_);
  EXPECT_TRUE(rooms_seen.empty());
  // Where the platform refuses to open a folder, the open fails instead.
  EXPECT_TRUE(pass.ended == data::outcome::unreadable || pass.ended == data::outcome::cannot_open);
  // No line was read, so the offset must not claim any progress.
  EXPECT_EQ(pass.stopped_at, 0);
  EXPECT_TRUE(in_.good());
}

TEST_F(file_procedures, ReadPassThatStopsAfterADamagedLineEndsDamagedAndTheReplacementRefuses) {
  write_file(information, "x\n" + line1 + line2);
  data::pass_result pass;
  {
    data::replacement replace(out_, data::information_file);
    pass = data::read_pass<guest_record>(in_, information, [&](const guest_record& g) {
      replace.keep(g);
      return g.room != 101;
    });
    EXPECT_EQ(replace.commit(pass), data::outcome::write_failed);
  }
  // The stop does not make the line before it whole.
  EXPECT_EQ(pass.ended, data::outcome::damaged);
  ASSERT_TRUE(pass.damage);
  EXPECT_EQ(pass.damage->number, 1);
  // The offset still covers both lines passed, the 2 bytes of "x\n" and the 31 of line1.
  EXPECT_EQ(pass.stopped_at, static_cast<std::streamoff>(2 + line1.size()));
  EXPECT_EQ(read_file_if_there(information), "x\n" + line1 + line2);
}

/// Hands over its text in one read, then fails as a device would.
class failing_source : public std::streambuf {
 public:
  explicit failing_source(std::string text) : text_(std::move(text)) {}

 protected:
  // Text beyond the requested count would be lost, since the next call throws whatever is left.
  // The text therefore has to fit into the reader's first request.
  std::streamsize xsgetn(char* to, std::streamsize count) override {
    // A return of 0 would look like the end of the file, so the failure has to be thrown.
    if (handed_) throw std::ios_base::failure("the device failed");
    handed_ = true;
    const auto n = std::min(count, static_cast<std::streamsize>(text_.size()));
    std::copy_n(text_.data(), n, to);
    return n;
  }

 private:
  std::string text_;
  bool handed_ = false;
};

// The order of precedence goes one step further here: a read error outranks damage as the ending,
// yet the note of the damaged line survives. The record read before the error has already been
// handed over, so a caller must look at the ending before it relies on what it collected.
TEST_F(file_procedures, ReadErrorAfterADamagedLineIsAReadErrorThatStillNamesTheLine) {
  failing_source source("x\n" + line1);
  std::vector<std::int32_t> seen;
  data::pass_result pass;
  const auto on_record = [&seen](const guest_record& g) { seen.push_back(g.room); };
  const auto skip = [](const data::damaged_line&) {};
  // Called directly because read_pass takes a file stream and a name, and this source is a stream
  // buffer in memory.
  data::detail::read_records<guest_record>(source, information, on_record, skip, pass);
  EXPECT_EQ(seen, (std::vector<std::int32_t>{101}));
  EXPECT_EQ(pass.ended, data::outcome::unreadable);
  EXPECT_FALSE(data::records_known(pass.ended));
  ASSERT_TRUE(pass.damage);
  EXPECT_EQ(pass.damage->number, 1);
}

TEST_F(file_procedures, ReplacementRefusesAPassThatCouldNotReadTheFile) {
  write_file(information, line1);
  data::pass_result unread;
  // The file itself is readable here. The refusal must come from the ending that the pass reports,
  // not from a new attempt to read.
  unread.ended = data::outcome::unreadable;
  const guest_record kept{103, "Kari", "Dahl", "Bergen", "557", 'S', 150, 1};
  {
    data::replacement replace(out_, data::information_file);
    replace.keep(kept);
    EXPECT_EQ(replace.commit(unread), data::outcome::write_failed);
  }
  EXPECT_EQ(read_file_if_there(information), line1);
  // The same record after a pass that stopped at the file's start is stored
  // before the file's lines.
  data::pass_result stopped;
  // The offset keeps its starting value, so the commit writes the kept record and then copies the
  // file from its first byte.
  stopped.ended = data::outcome::stopped;
  data::replacement replace(out_, data::information_file);
  replace.keep(kept);
  EXPECT_EQ(replace.commit(stopped), data::outcome::done);
  EXPECT_EQ(read_file_if_there(information), data::format_record(kept) + line1);
}

TEST_F(file_procedures, ReadPassCountsOffsetsAcrossALargeFile) {
  // Far more than one read chunk, with records split across chunk ends.
  constexpr int count = 20000;
  std::string text;
  // Pairs of 31 and 33 bytes give 640000 bytes in all. The two lengths differ, so an offset worked
  // out from a fixed line length, or one that ignores carriage returns, would show.
  for (int i = 0; i < count; ++i) text += i % 2 == 0 ? line1 : crlf(line2);
  const auto good_size = static_cast<std::streamoff>(text.size());
  write_file(information, text + "102 Ole Lund Bergen 556 D x 2\n" + line3);
  const auto [rooms_seen, pass] = read_rooms(in_);
  // The damaged line is skipped and the pass goes on to the end.
  EXPECT_EQ(rooms_seen.size(), static_cast<std::size_t>(count) + 1);
  EXPECT_EQ(rooms_seen.back(), 103);
  EXPECT_EQ(pass.ended, data::outcome::damaged);
  ASSERT_TRUE(pass.damage);
  // The damaged line follows 20000 whole ones, so it is number 20001, and the one record after it
  // brings the records seen to 20001 as well.
  EXPECT_EQ(pass.damage->number, count + 1);
  // The damaged line is 30 bytes with its break and line3 is 32, so the pass ends at 640062.
  EXPECT_EQ(pass.stopped_at, good_size + static_cast<std::streamoff>(30 + line3.size()));
}

// ---- replacement ----

TEST_F(file_procedures, ReplacementKeepsRecordsInTheirOrder) {
  write_file(information, line1 + line2 + line3 + line4 + line5);
  ASSERT_EQ(rewrite(in_, out_, [](const guest_record& g) { return g.room != 102 && g.room != 104; }),
            data::outcome::done);
  EXPECT_EQ(read_file_if_there(information), line1 + line3 + line5);
  // The new content is gathered in rooms.txt before it takes the data file's place, so a finished
  // replacement leaves no such file behind.
  EXPECT_FALSE(exists(rooms));
  EXPECT_FALSE(out_.is_open());
  EXPECT_TRUE(out_.good());
}

TEST_F(file_procedures, ReplacementRemovesFileWhenNothingIsKept) {
  write_file(information, line1);
  ASSERT_EQ(rewrite(in_, out_, [](const guest_record&) { return false; }), data::outcome::done);
  // With no record left the data file is removed, not left empty. A later pass then finds it
  // missing, and touch can make it again.
  EXPECT_FALSE(exists(information));
  EXPECT_FALSE(exists(rooms));
  EXPECT_FALSE(data::file_opened(read_rooms(in_).pass.ended));
  ASSERT_EQ(data::touch(out_, data::information_file), data::outcome::done);
  EXPECT_EQ(read_file_if_there(information), "");
}

TEST_F(file_procedures, ReplacementOfMissingFileStoresWhatIsKept) {
  // The payroll update: a pass that found no file, then the entry's record.
  const data::payroll_record entry{'S', 12.5, 1.5, 60};
  data::pass_result pass;
  {
    data::replacement replace(out_, data::accounting_file);
    pass = data::read_pass<data::payroll_record>(in_, data::accounting_file,
                                                 [&](const data::payroll_record&) {});
    // No record came from the pass, so this one makes up the whole new file. Keeping stays
    // possible until the commit.
    replace.keep(entry);
    ASSERT_EQ(replace.commit(pass), data::outcome::done);
  }
  EXPECT_FALSE(data::file_opened(pass.ended));
  EXPECT_EQ(read_file_if_there("accounting.txt"), "S 12.5 1.5 60\n");
  {
    data::replacement replace(out_, data::party_file);
    // Nothing kept and no file to replace is a success that creates nothing, not even an empty
    // file.
    EXPECT_EQ(replace.commit(data::pass_result{}), data::outcome::done);
  }
  EXPECT_FALSE(exists("party.txt"));
  EXPECT_FALSE(exists(rooms));
}

TEST_F(file_procedures, ReplacementDiscardsStaleScratchFile) {
  // A leftover from a replacement that was cut short. If the scratch file were opened for
  // appending, guest 199 would end up in the data file.
  write_file(rooms, "199 Stale Guest Nowhere 000 S 1 1\n");
  write_file(information, line1 + line2);
  ASSERT_EQ(rewrite(in_, out_, keep_all), data::outcome::done);
  EXPECT_EQ(read_file_if_there(information), line1 + line2);
}

// Each text also holds at least one whole record, so a rewrite would have something to store and
// could lose the damaged line without notice.
const std::vector<std::pair<const char*, std::string>> damaged_files{
    {"garbled middle line", line1 + "garbled line\r\n" + unbroken(line3)},
    {"CRLF lines before a garbled one", crlf(line1) + crlf(line2) + "101abc\r\n\r\n"},
    {"cut last line", line1 + "102 Ole Lu"},
    {"a field missing above a whole line", "101 Anna Berg Oslo 555 S 150\n" + line2},
};

TEST_F(file_procedures, ReplacementRefusesWhileThePassMetADamagedLine) {
  for (const auto& [what, text] : damaged_files) {
    write_file(information, text);
    EXPECT_EQ(rewrite(in_, out_, keep_all), data::outcome::write_failed) << what;
    // The comparison is byte for byte, so the refusal may not even tidy line breaks or add the
    // missing last one.
    EXPECT_EQ(read_file_if_there(information), text) << what;
    EXPECT_FALSE(exists(rooms)) << what;
  }
}

TEST_F(file_procedures, ReplacementWritesAWholeCrlfFileInItsStoredForm) {
  // Carriage returns and blank lines are not damage, so this rewrite goes ahead. It stores records
  // and not the original bytes, which is why both are gone afterwards.
  write_file(information, crlf(line1) + "\r\n" + crlf(line2));
  EXPECT_EQ(rewrite(in_, out_, keep_all), data::outcome::done);
  EXPECT_EQ(read_file_if_there(information), line1 + line2);
}

TEST_F(file_procedures, ReplacementPutsRecordsKeptAfterThePassLast) {
  write_file("accounting.txt", "S 1 2 3\nC 40 54 216\n");
  data::replacement replace(out_, data::accounting_file);
  const auto pass = data::read_pass<data::payroll_record>(
      in_, data::accounting_file, [&](const data::payroll_record& p) { replace.keep(p); });
  // The pass ended at the end of the file, so there is no rest to copy and this record comes last.
  // After an early stop the unread lines would follow it.
  replace.keep(data::payroll_record{'M', 8, 1, 2});
  ASSERT_EQ(replace.commit(pass), data::outcome::done);
  EXPECT_EQ(read_file_if_there("accounting.txt"), "S 1 2 3\nC 40 54 216\nM 8 1 2\n");
}

TEST_F(file_procedures, ReplacementAfterEarlyStopKeepsWhatThePassDidNotReach) {
  write_file(information, line1 + line2 + line3);
  data::replacement replace(out_, data::information_file);
  // The pass keeps room 101 and stops at byte 31. The commit then copies the bytes from there on,
  // so line2 and line3 survive without having been read as records.
  const auto pass = data::read_pass<guest_record>(in_, information, [&](const guest_record& g) {
    replace.keep(g);
    return false;
  });
  ASSERT_EQ(replace.commit(pass), data::outcome::done);
  EXPECT_EQ(read_file_if_there(information), line1 + line2 + line3);
}

TEST_F(file_procedures, ReplacementRefusesWhenExistingFileCannotBeOpened) {
  // A link to itself cannot be opened, not even by root.
  fs::create_symlink(information, information);
  EXPECT_EQ(rewrite(in_, out_, keep_all), data::outcome::write_failed);
  EXPECT_TRUE(fs::is_symlink(information));
  EXPECT_FALSE(exists(rooms));
}

TEST_F(file_procedures, ReplacementRefusesDataFileThatCannotBeRead) {
  fs::create_directory(information);
  // The file inside shows that the folder was neither replaced nor emptied.
  write_file(information + "/kept.txt", "x");
  EXPECT_EQ(rewrite(in_, out_, keep_all), data::outcome::write_failed);
  EXPECT_EQ(read_file_if_there(information + "/kept.txt"), "x");
  EXPECT_FALSE(exists(rooms));
}

TEST_F(file_procedures, ReplacementThatCannotCreateScratchLeavesDataFile) {
  write_file(information, line1 + line2);
  // A folder under the scratch file's name blocks its creation, so the replacement is already not
  // good when it is constructed. Records kept later must not hide that from the commit.
  fs::create_directory(rooms);
  data::replacement replace(out_, data::information_file);
  EXPECT_FALSE(replace.good());
  const auto pass = data::read_pass<guest_record>(in_, information, [&](const guest_record& g) {
    if (g.room != 101) replace.keep(g);
  });
  EXPECT_EQ(replace.commit(pass), data::outcome::write_failed);
  EXPECT_EQ(read_file_if_there(information), line1 + line2);
  // An empty folder can be deleted by the usual remove calls, so cleaning up must not touch a
  // scratch name that the replacement did not create itself.
  EXPECT_TRUE(fs::is_directory(rooms));
}

TEST_F(file_procedures, ReplacementRefusesRecordThatWouldNotReadBack) {
  write_file(information, line1 + line2);
  data::replacement replace(out_, data::information_file);
  // The pass is complete and undamaged, which leaves the record below as the one reason to refuse.
  const auto pass = read_rooms(in_).pass;
  // The blank in the first name would make nine fields of eight when the line is read back. One
  // such record spoils the whole replacement, not just itself.
  replace.keep(guest_record{150, "Two words", "X", "Y", "1", 'S', 1, 1});
  EXPECT_FALSE(replace.good());
  EXPECT_EQ(replace.commit(pass), data::outcome::write_failed);
  EXPECT_EQ(read_file_if_there(information), line1 + line2);
}

TEST_F(file_procedures, ReplacementNotCommittedRemovesScratchAndLeavesDataFile) {
  write_file(information, line1 + line2);
  {
    data::replacement replace(out_, data::information_file);
    replace.keep(guest_record{150, "New", "Guest", "Y", "1", 'S', 1, 1});
    // The scratch file is there while the replacement lives. Leaving the block without a commit
    // runs the destructor, which has to close the stream and delete the file.
    EXPECT_TRUE(exists(rooms));
  }
  EXPECT_FALSE(exists(rooms));
  EXPECT_EQ(read_file_if_there(information), line1 + line2);
  EXPECT_FALSE(out_.is_open());
}

TEST_F(file_procedures, ReplacementCommitsOnce) {
  write_file(information, line1);
  data::replacement replace(out_, data::information_file);
  const auto pass =
      data::read_pass<guest_record>(in_, information, [&](const guest_record& g) { replace.keep(g); });
  EXPECT_EQ(replace.commit(pass), data::outcome::done);
  // The first commit used up the scratch file, so the same good pass is refused the second time
  // and the stored file stays as it is.
  EXPECT_EQ(replace.commit(pass), data::outcome::write_failed);
  EXPECT_EQ(read_file_if_there(information), line1);
}

}  // namespace
}  // namespace file_test
