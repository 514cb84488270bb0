// A read pass over a snapshot of a data file reads the file as it stood when
// the snapshot was taken, whatever another terminal writes meanwhile.

#include "data/records/snapshot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <istream>
#include <iterator>
#include <string>
#include <vector>

#include "data/platform/file_system.h"
#include "data/records/file_procedures.h"
#include "data/records/files.h"
#include "data/records/records.h"
#include "file_procedures_fixture.h"

namespace file_test {
namespace {

const std::string shipping(data::shipping_file);
const std::string taxi = "Taxi 100 10\n";
const std::string shipper = "Shipper 50 55\n";

using snapshot_test = file_procedures;

/// The fees of every charge a pass over `source` hands over, and how it ended.
struct read_back {
  std::vector<double> fees;
  data::pass_result pass;
};

read_back fees_of(data::snapshot& source) {
  read_back result;
  result.pass = data::read_pass<data::charge_record>(
      source, [&](const data::charge_record& c) { result.fees.push_back(c.fee); });
  return result;
}

TEST_F(snapshot_test, AChargeAppendedAfterTheSnapshotIsNotRead) {
  write_file(shipping, taxi);
  data::snapshot before(data::shipping_file);
  ASSERT_EQ(data::append_record(out_, data::shipping_file, data::charge_record{"Shipper", 50, 55}),
            data::outcome::done);
  const read_back got = fees_of(before);
  EXPECT_EQ(got.fees, std::vector<double>{10});
  EXPECT_EQ(got.pass.ended, data::outcome::done);
  EXPECT_EQ(got.pass.stopped_at, static_cast<std::streamoff>(taxi.size()));

  data::snapshot after(data::shipping_file);
  EXPECT_EQ(fees_of(after).fees, (std::vector<double>{10, 55}));
}

// At the noted size and not one byte past it: bytes appended to a last line
// without its line break would change its last field. A file only appended
// to is read in place, while it grows, and is bounded alike.
TEST_F(snapshot_test, ReadsUpToTheNotedSizeAndNotOneBytePast) {
  for (const auto changes : {data::fs::file_changes::renamed_over, data::fs::file_changes::appended}) {
    SCOPED_TRACE(changes == data::fs::file_changes::appended ? "appended" : "renamed over");
    write_file(shipping, "Taxi 100 1");
    data::snapshot before(data::shipping_file, changes);
    {
      std::ofstream more(shipping, std::ios::binary | std::ios::app);
      more << "0\n";
    }
    const read_back got = fees_of(before);
    EXPECT_EQ(got.fees, std::vector<double>{1});
    EXPECT_EQ(got.pass.stopped_at, 10);

    data::snapshot after(data::shipping_file, changes);
    EXPECT_EQ(fees_of(after).fees, std::vector<double>{10});
  }
}

// A second pass over a snapshot reads the same bytes again, up to the noted
// size and not past it, though the file grew in between; a closed one does
// not start again.
TEST_F(snapshot_test, ARewoundSnapshotReadsTheSameBytesAgain) {
  write_file(shipping, "Taxi 100 1\n");
  data::snapshot journal(data::shipping_file, data::fs::file_changes::appended);
  const auto text_of = [&journal] {
    std::istream in(&journal);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  EXPECT_EQ(text_of(), "Taxi 100 1\n");
  {
    std::ofstream more(shipping, std::ios::binary | std::ios::app);
    more << "Taxi 100 2\n";
  }
  EXPECT_EQ(text_of(), "");
  ASSERT_TRUE(journal.rewind());
  EXPECT_EQ(text_of(), "Taxi 100 1\n");
  journal.close();
  EXPECT_FALSE(journal.rewind());
  EXPECT_EQ(text_of(), "");
}

// A rewrite at another terminal renames a new file over the old name; the
// file the snapshot has open keeps its old contents, and the rename must go
// through while the snapshot is open.
TEST_F(snapshot_test, AFileRenamedOverAfterTheSnapshotStillReadsAsBefore) {
  write_file(shipping, taxi + taxi);
  data::snapshot before(data::shipping_file);
  write_file(rooms, shipper);
  ASSERT_TRUE(data::fs::rename_over(rooms, shipping));
  EXPECT_EQ(read_file_if_there(shipping), shipper);
  EXPECT_EQ(fees_of(before).fees, (std::vector<double>{10, 10}));

  data::snapshot after(data::shipping_file);
  EXPECT_EQ(fees_of(after).fees, std::vector<double>{55});
}

TEST_F(snapshot_test, AReplacementCommitsWhileAnotherSnapshotIsOpen) {
  write_file(shipping, taxi + shipper);
  data::snapshot reading(data::shipping_file);
  {
    data::replacement rewrite(out_, data::shipping_file);
    const auto pass =
        data::read_pass<data::charge_record>(in_, data::shipping_file, [&](const data::charge_record& c) {
          if (c.branch == "Taxi") rewrite.keep(c);
        });
    ASSERT_EQ(rewrite.commit(pass), data::outcome::done);
  }
  EXPECT_EQ(read_file_if_there(shipping), taxi);
  EXPECT_EQ(fees_of(reading).fees, (std::vector<double>{10, 55}));
}

// Larger than every buffer between the file and the reader.
TEST_F(snapshot_test, AFileOfManyBlocksReadsWholeByPassAndByStream) {
  std::string text;
  for (int i = 0; i < 5000; ++i) text += i % 2 == 0 ? taxi : shipper;
  write_file(shipping, text);
  data::snapshot by_pass(data::shipping_file);
  data::snapshot by_stream(data::shipping_file);
  ASSERT_EQ(data::append_record(out_, data::shipping_file, data::charge_record{"Taxi", 1, 0.1}),
            data::outcome::done);

  const read_back got = fees_of(by_pass);
  ASSERT_EQ(got.fees.size(), 5000U);
  EXPECT_EQ(got.fees.front(), 10);
  EXPECT_EQ(got.fees.back(), 55);
  EXPECT_EQ(got.pass.stopped_at, static_cast<std::streamoff>(text.size()));
  std::istream stream(&by_stream);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()), text);
}

TEST_F(snapshot_test, AMissingFileIsMissingAndHoldsNoRecord) {
  data::snapshot none(data::shipping_file);
  EXPECT_FALSE(none.opened());
  EXPECT_TRUE(none.missing());
  const read_back got = fees_of(none);
  EXPECT_TRUE(got.fees.empty());
  EXPECT_EQ(got.pass.ended, data::outcome::missing);
  EXPECT_TRUE(data::records_known(got.pass.ended));
}

TEST_F(snapshot_test, AnEmptyFileIsReadThroughWithNoRecord) {
  write_file(shipping, "");
  data::snapshot empty(data::shipping_file);
  const read_back got = fees_of(empty);
  EXPECT_TRUE(got.fees.empty());
  EXPECT_TRUE(data::file_opened(got.pass.ended));
  EXPECT_EQ(got.pass.ended, data::outcome::done);
  EXPECT_TRUE(data::records_known(got.pass.ended));
}

// A folder cannot be read as a file: wherever that shows (at the open or at
// the first read), the pass says its records are unknown, never none.
TEST_F(snapshot_test, AFolderOfTheFilesNameIsUnreadNotEmpty) {
  std::filesystem::create_directory(shipping);
  data::snapshot folder(data::shipping_file);
  EXPECT_FALSE(folder.missing());
  const read_back got = fees_of(folder);
  EXPECT_TRUE(got.fees.empty());
  EXPECT_FALSE(data::records_known(got.pass.ended));
  EXPECT_TRUE(got.pass.ended == data::outcome::unreadable || got.pass.ended == data::outcome::cannot_open);
}

// A lookup that stops at its record ends the pass: what it left unread is
// not handed to a later pass over the same snapshot.
TEST_F(snapshot_test, APassThatStopsEarlyClosesTheSnapshot) {
  write_file(shipping, taxi + shipper);
  data::snapshot once(data::shipping_file);
  std::vector<double> fees;
  const auto first = data::read_pass<data::charge_record>(once, [&](const data::charge_record& c) {
    fees.push_back(c.fee);
    return false;
  });
  EXPECT_EQ(fees, std::vector<double>{10});
  EXPECT_EQ(first.ended, data::outcome::stopped);
  EXPECT_EQ(first.stopped_at, static_cast<std::streamoff>(taxi.size()));
  EXPECT_TRUE(fees_of(once).fees.empty()) << "a closed snapshot reads as ended";
}

}  // namespace
}  // namespace file_test
