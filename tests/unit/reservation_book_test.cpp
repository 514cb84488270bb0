// reservations.txt read: its reservations, and the first that holds a room
// on a night of a stay.

#include "data/books/reservation_book.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <optional>
#include <string>

#include "data/records/files.h"
#include "data/records/outcome.h"
#include "data/records/snapshot.h"
#include "data/rules/calendar.h"
#include "files.h"
#include "temp_dir.h"

namespace {

using ReservationBook = in_temp_dir;

// The result of day_number is dereferenced unchecked, so the text must be a real calendar date;
// 2027-02-30 could not be passed here.
std::int64_t day(const char* text) { return *data::day_number(std::string_view(text)); }

// Room 101 reserved from the 10th for 3 nights (the 10th, 11th and 12th),
// then room 102 from the 20th for 2.
constexpr const char* two_reservations =
    "1 101 Anna Berg Oslo 555 S 150 2027-03-10 3\n"
    "2 102 Bo Kay Rome 666 S 120 2027-03-20 2\n";

TEST_F(ReservationBook, ReadsEveryReservationInFileOrder) {
  support::write_file("reservations.txt", two_reservations);
  // The stream is handed over unopened and no file name goes with it: the reader opens
  // reservations.txt itself, so the file has to be written first.
  std::ifstream in;
  const auto list = data::read_reservations(in);
  EXPECT_EQ(list.pass.ended, data::outcome::done);
  ASSERT_EQ(list.records.size(), 2U);
  EXPECT_EQ(list.records[0].number, 1);
  EXPECT_EQ(list.records[0].first_name, "Anna");
  EXPECT_EQ(list.records[0].arrival, "2027-03-10");
  EXPECT_EQ(list.records[1].room, 102);
  EXPECT_EQ(list.records[1].nights, 2);
}

TEST_F(ReservationBook, AMissingFileHoldsNone) {
  std::ifstream in;
  const auto list = data::read_reservations(in);
  EXPECT_EQ(list.pass.ended, data::outcome::missing);
  EXPECT_TRUE(list.records.empty());
  const auto found = data::reservation_over(in, {101, day("2027-03-10"), 3});
  EXPECT_FALSE(found.reservation);
  // A missing file counts as known: a caller may take the absent reservation as a real answer, not
  // as a failed reading.
  EXPECT_TRUE(data::records_known(found.pass.ended));
}

TEST_F(ReservationBook, FindsTheReservationOverAStayBothSidesOfItsNights) {
  support::write_file("reservations.txt", two_reservations);
  struct stay_case {
    const char* what;
    const char* arrives;
    std::int32_t days;
    std::int32_t room;
    std::optional<std::int32_t> clashes_with;
  };
  // Nights are counted from the arrival, and the due out day is not one of them. From the 8th, 2
  // days cover the 8th and 9th and miss reservation 1; 3 days reach the 10th and meet it.
  const std::array cases{
      stay_case{"due out on its arrival day", "2027-03-08", 2, 101, std::nullopt},
      stay_case{"due out the day after its arrival", "2027-03-08", 3, 101, 1},
      stay_case{"arriving on its last night", "2027-03-12", 4, 101, 1},
      stay_case{"arriving on its due out", "2027-03-13", 4, 101, std::nullopt},
      stay_case{"within", "2027-03-11", 1, 101, 1},
      stay_case{"another room on the same nights", "2027-03-10", 3, 103, std::nullopt},
      stay_case{"the second reservation", "2027-03-01", 30, 102, 2},
  };
  for (const auto& c : cases) {
    std::ifstream in;
    const auto found = data::reservation_over(in, {c.room, day(c.arrives), c.days});
    EXPECT_TRUE(data::records_known(found.pass.ended)) << c.what;
    // The loop must not go on when the two disagree, as the number below is read through the
    // optional.
    ASSERT_EQ(found.reservation.has_value(), c.clashes_with.has_value()) << c.what;
    if (c.clashes_with) {
      EXPECT_EQ(found.reservation->number, *c.clashes_with) << c.what;
    }
  }
}

TEST_F(ReservationBook, GivesTheFirstOfTwoAndReadsASnapshotAlike) {
  support::write_file("reservations.txt",
                      "4 101 Anna Berg Oslo 555 S 150 2027-03-12 1\n"
                      "5 101 Bo Kay Rome 666 S 120 2027-03-10 2\n");
  data::snapshot source(data::reservations_file);
  // Both lines meet the stay of the 10th to the 14th. Number 4 comes back although 5 arrives
  // earlier, because file order decides, not the arrival date.
  const auto found = data::reservation_over(source, {101, day("2027-03-10"), 5});
  ASSERT_TRUE(found.reservation);
  EXPECT_EQ(found.reservation->number, 4);
  // The pass ends at the first match, so it reports stopped where a reading to the end reports
  // done.
  EXPECT_EQ(found.pass.ended, data::outcome::stopped);
}

TEST_F(ReservationBook, ADamagedLineIsToldAndAnArrivalThatIsNoDayHoldsNothing) {
  support::write_file("reservations.txt",
                      "1 101 Anna Berg Oslo 555 S 150 2027-02-30 3\n"
                      "2 101 Bo Kay\n");
  std::ifstream in;
  const auto found = data::reservation_over(in, {101, day("2027-02-27"), 10});
  EXPECT_FALSE(found.reservation);
  EXPECT_EQ(found.pass.ended, data::outcome::damaged);
  ASSERT_TRUE(found.pass.damage);
  EXPECT_EQ(found.pass.damage->number, 2);
  EXPECT_FALSE(data::hold_of(data::reservation_record{1, 101, "A", "B", "C", "5", 'S', 1, "2027-02-30", 3}));
}

}  // namespace
