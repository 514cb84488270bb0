// The books replayed from journal lines, one kind at a time, and the
// comparison of the books with stored records.

#include "data/check/replay.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "data/books/journal.h"
#include "data/check/check.h"
#include "data/records/record_io.h"

namespace {

// Journal lines, typed without their origin, are parsed and replayed on empty books, and what the
// books then hold is compared with the records expected. replay_lines does this for the replay and
// comparison tests and numbers the lines from 1, so a record's line, a gap's line and the entries
// of reservations_ended are positions in the test's own list. The rule tests use no journal: they
// hand check_rules stored files built in memory. compare_with_books gets both sides, books from a
// journal and stored files beside them.
constexpr std::string_view origin = "2026-12-24T15:04:05+01:00 ann pts/1 ";

/// Replays each journal line (without its origin) on `b`, numbering them from 1.
void replay_lines(data::books& b, const std::vector<std::string>& lines) {
  std::int64_t number = 0;
  for (const std::string& line : lines) {
    data::journal_entry e;
    // A fatal assertion needs a function that returns void. When it fails it leaves this helper
    // alone, so the calling test goes on with the books as far as they were replayed.
    ASSERT_EQ(data::parse_entry(std::string(origin) + line, e), data::outcome::done) << line;
    data::replay(b, e, ++number);
  }
}

/// Each replayed record's line as a data file holds it, then its journal line.
template <typename R>
std::vector<std::string> texts(const std::vector<data::record_on_line<R>>& records) {
  std::vector<std::string> out;
  out.reserve(records.size());
  for (const auto& r : records) out.push_back(data::format_record(r.record) + "@" + std::to_string(r.line));
  return out;
}

// One journal and everything the books must hold after it. The fields are filled by position, and
// four of them have the same type, so a list put in the wrong place still compiles and shows up as
// a failed comparison.
struct replay_case {
  // It becomes part of the test's name, so GoogleTest wants it unique and made of letters, digits
  // and underscores.
  const char* name;
  std::vector<std::string> journal;
  // The order within each list counts, because the vectors are compared element by element.
  std::vector<std::string> guests, parties, totals, charges;
  // Gaps are listed in the order the replay meets them, each with its kind, the journal line and
  // the room or receipt concerned. A salon gap has 0 there.
  std::vector<data::replay_gap> gaps;
};

using gap = data::replay_gap;

class Replay : public ::testing::TestWithParam<replay_case> {};

/// The receipts the voids and refunds of `lines` name.
std::set<std::int32_t> named_by_corrections(const std::vector<std::string>& lines) {
  std::set<std::int32_t> named;
  for (const std::string& line : lines) {
    data::journal_entry e;
    // A line that does not parse names no receipt here; replay_lines is what fails the test for
    // it.
    if (data::parse_entry(std::string(origin) + line, e) != data::outcome::done) continue;
    if (const auto* v = std::get_if<data::void_entry>(&e.body)) named.insert(v->receipt);
    // A refund has a receipt of its own as well as the one it refunds, and the second is what
    // counts: "refund 3 9 ..." puts 9 in the set, not 3.
    if (const auto* r = std::get_if<data::refund_entry>(&e.body)) named.insert(r->refunded);
  }
  return named;
}

// Each case is replayed twice: keeping every checkout, and keeping only those
// a void or a refund names, as the check does; the books come out the same.
TEST_P(Replay, GivesTheRecordsTheChangesLeft) {
  const replay_case& c = GetParam();
  for (const bool kept_by_name : {false, true}) {
    SCOPED_TRACE(kept_by_name ? "checkouts kept by name" : "every checkout kept");
    // Each pass starts from new books, so nothing kept in the first can help the second.
    data::books b;
    // The set must be there before the first line is replayed: replay takes one line at a time,
    // and a checkout comes before the void or refund that names it. In the first pass it stays
    // unset, which keeps every checkout.
    if (kept_by_name) b.named_later = named_by_corrections(c.journal);
    replay_lines(b, c.journal);
    EXPECT_EQ(texts(b.guests), c.guests);
    EXPECT_EQ(texts(b.parties), c.parties);
    EXPECT_EQ(texts(b.totals), c.totals);
    EXPECT_EQ(texts(b.charges), c.charges);
    EXPECT_EQ(b.gaps, c.gaps);
    if (kept_by_name) {
      for (const auto& [receipt, rooms] : b.checked_out) {
        // Equal records alone would not show that the set was used, so the kept receipts are
        // checked too. A journal without a checkout leaves the loop nothing to look at.
        EXPECT_TRUE(b.named_later->contains(receipt)) << receipt;
      }
    }
  }
}

// The checkout and cancel lines repeat the text of a booking word for word, because a record is
// removed when the whole of it matches, not its room number alone. Changing a booking here means
// changing the lines that repeat it.
const std::string booking_101 = "booking 101 Ann Lee Rome 555 S 150 3";
const std::string booking_205 = "booking 205 Bo Kay Oslo 666 D 200.5 2";
const std::string booking_300 = "booking 300 Cy Dee Nice 777 D 100 1";
// Receipt 1 for 2 rooms. The sum is 150 * 3 + 100 * 1 = 550, and 550 + 82.5 + 27.5 = 660.
const std::string checkout_101_300 =
    "checkout 1 2 101 Ann Lee Rome 555 S 150 3 300 Cy Dee Nice 777 D 100 1 550 0 82.5 27.5 660";
// The room of booking_101 with another guest, so the two records share a number and still differ.
const std::string booking_101_again = "booking 101 Eve Moe Bern 888 S 150 1";
// It carries the record of booking_101: 150 * 3 = 450, and 450 + 67.5 + 22.5 = 540.
const std::string checkout_101 = "checkout 1 1 101 Ann Lee Rome 555 S 150 3 450 0 67.5 22.5 540";

// A payroll line ends with the job's new totals: S 8 12.8 51.2 and S 2 3.2 12.8 make S 10 16 64,
// and a correction of -2 -3.2 -12.8 leaves S 6 9.6 38.4. The changed total moves behind M and
// takes the number of the line that changed it, whereas rooms put back by a void go to the end
// with the line of their booking. A checkout that misses one room still removes the other: 101 is
// a gap, yet 300 is gone.
INSTANTIATE_TEST_SUITE_P(
    EachKind, Replay,
    ::testing::Values(
        replay_case{"BookingAddsItsGuest",
                    {booking_101, booking_205},
                    {"101 Ann Lee Rome 555 S 150 3\n@1", "205 Bo Kay Oslo 666 D 200.5 2\n@2"},
                    {},
                    {},
                    {},
                    {}},
        replay_case{"SalonAddsItsParty",
                    {"salon 4 50 24/12", "salon 3 100 12/05"},
                    {},
                    {"4 50 24/12\n@1", "3 100 12/05\n@2"},
                    {},
                    {},
                    {}},
        replay_case{"ChargeAddsItsCharge",
                    {"charge Taxi 100 10", "charge Shipper 10 11"},
                    {},
                    {},
                    {},
                    {"Taxi 100 10\n@1", "Shipper 10 11\n@2"},
                    {}},
        replay_case{"PayrollSetsItsJobsTotalsAtTheEnd",
                    {"payroll S 8 12.8 51.2 S 8 12.8 51.2", "payroll M 2 4 16 M 2 4 16",
                     "payroll S 2 3.2 12.8 S 10 16 64"},
                    {},
                    {},
                    {"M 2 4 16\n@2", "S 10 16 64\n@3"},
                    {},
                    {}},
        replay_case{"CheckoutRemovesItsRoomsAndKeepsTheOthersInOrder",
                    {booking_101, booking_205, booking_300, checkout_101_300},
                    {"205 Bo Kay Oslo 666 D 200.5 2\n@2"},
                    {},
                    {},
                    {},
                    {}},
        // A room booked twice (by hand): the bill charges its first record,
        // and its checkout removes that one alone, as it does from the file.
        replay_case{"CheckoutOfARoomBookedTwiceRemovesTheFirstRecordAlone",
                    {booking_101, booking_205, booking_101_again, checkout_101},
                    {"205 Bo Kay Oslo 666 D 200.5 2\n@2", "101 Eve Moe Bern 888 S 150 1\n@3"},
                    {},
                    {},
                    {},
                    {}},
        replay_case{"CheckoutWhoseRoomsFirstRecordIsAnotherIsAGapAndRemovesNothing",
                    {booking_101_again, booking_101, checkout_101},
                    {"101 Eve Moe Bern 888 S 150 1\n@1", "101 Ann Lee Rome 555 S 150 3\n@2"},
                    {},
                    {},
                    {},
                    {gap{gap::what::room_not_held, 3, 101}}},
        replay_case{"VoidOfACheckoutOfARoomBookedTwicePutsBackTheOneRemoved",
                    {booking_101, booking_101_again, checkout_101, "void 1"},
                    {"101 Eve Moe Bern 888 S 150 1\n@2", "101 Ann Lee Rome 555 S 150 3\n@1"},
                    {},
                    {},
                    {},
                    {}},
        replay_case{"CheckoutOfARoomNotHeldIsAGap",
                    {booking_300, checkout_101_300},
                    {},
                    {},
                    {},
                    {},
                    {gap{gap::what::room_not_held, 2, 101}}},
        replay_case{"VoidPutsBackTheRoomsOfItsCheckout",
                    {booking_101, booking_205, booking_300, checkout_101_300, "void 1"},
                    {"205 Bo Kay Oslo 666 D 200.5 2\n@2", "101 Ann Lee Rome 555 S 150 3\n@1",
                     "300 Cy Dee Nice 777 D 100 1\n@3"},
                    {},
                    {},
                    {},
                    {}},
        replay_case{"VoidOfAReceiptNoCheckoutTookIsAGap",
                    {booking_101, "void 1"},
                    {"101 Ann Lee Rome 555 S 150 3\n@1"},
                    {},
                    {},
                    {},
                    {gap{gap::what::receipt_not_taken, 2, 1}}},
        replay_case{
            "CancelRemovesTheRoomsFirstEqualRecord",
            {booking_101, booking_205, booking_101, "cancel room 101 Ann Lee Rome 555 S 150 3 wrong_room"},
            {"205 Bo Kay Oslo 666 D 200.5 2\n@2", "101 Ann Lee Rome 555 S 150 3\n@3"},
            {},
            {},
            {},
            {}},
        replay_case{"CancelOfARoomNotHeldIsAGap",
                    {booking_205, "cancel room 101 Ann Lee Rome 555 S 150 3 x"},
                    {"205 Bo Kay Oslo 666 D 200.5 2\n@1"},
                    {},
                    {},
                    {},
                    {gap{gap::what::booking_not_held, 2, 101}}},
        replay_case{"CancelOfTheSalonRemovesItsParty",
                    {"salon 4 50 24/12", "salon 3 100 12/05", "cancel salon 4 50 24/12 off",
                     "cancel salon 4 50 24/12 off"},
                    {},
                    {"3 100 12/05\n@2"},
                    {},
                    {},
                    {gap{gap::what::salon_not_held, 4, 0}}},
        replay_case{"RefundChangesNoRecordAndNamesAReceiptTaken",
                    {booking_101, booking_300, checkout_101_300,
                     "refund 2 1 1 101 Ann Lee Rome 555 S 150 3 -450 0 -67.5 -22.5 -540 x",
                     "refund 3 9 0 0 0 0 0 0 x"},
                    {},
                    {},
                    {},
                    {},
                    {gap{gap::what::refunded_not_taken, 5, 9}}},
        replay_case{"ReversalAppendsTheChargeNegated",
                    {"charge Taxi 100 10", "reverse 1 Taxi -100 -10 x", "reverse 7 Taxi -1 -0.1 x"},
                    {},
                    {},
                    {},
                    {"Taxi 100 10\n@1", "Taxi -100 -10\n@2", "Taxi -1 -0.1\n@3"},
                    {gap{gap::what::charge_not_held, 3, 7}}},
        replay_case{"PayrollCorrectionSetsItsJobsTotalsAtTheEnd",
                    {"payroll S 8 12.8 51.2 S 8 12.8 51.2", "payroll M 2 4 16 M 2 4 16",
                     "correct payroll S -2 -3.2 -12.8 S 6 9.6 38.4 x"},
                    {},
                    {},
                    {"M 2 4 16\n@2", "S 6 9.6 38.4\n@3"},
                    {},
                    {}},
        replay_case{"OpeningLinesPutInTheRecordsStored",
                    {"opening information.txt 101 Ann Lee Rome 555 S 150 3", "opening party.txt 3 100 12/05",
                     "opening accounting.txt M 2 4 16", "opening shipping.txt Taxi 10 1", checkout_101_300},
                    {},
                    {"3 100 12/05\n@2"},
                    {"M 2 4 16\n@3"},
                    {"Taxi 10 1\n@4"},
                    {gap{gap::what::room_not_held, 5, 300}}},
        replay_case{"AVoidPutsBackOnlyOnce",
                    {booking_101, booking_300, checkout_101_300, "void 1", "void 1"},
                    {"101 Ann Lee Rome 555 S 150 3\n@1", "300 Cy Dee Nice 777 D 100 1\n@2"},
                    {},
                    {},
                    {},
                    {gap{gap::what::receipt_not_taken, 5, 1}}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Both journals have the same two lines, and their order alone decides the flag: an opening line
// that follows a booking does not count as the journal's start.
TEST(Replay, AJournalThatOpensWithItsRecordsNamesThemAll) {
  data::books opened;
  replay_lines(opened, {"opening accounting.txt M 2 4 16", booking_101});
  EXPECT_TRUE(opened.opened);
  data::books late;
  replay_lines(late, {booking_101, "opening accounting.txt M 2 4 16"});
  EXPECT_FALSE(late.opened);
}

TEST(Replay, TheBooksRememberWhichCheckoutLastRemovedARoom) {
  data::books b;
  replay_lines(b, {booking_101, booking_300, checkout_101_300, booking_101});
  EXPECT_EQ(b.left.at(101), 3);
  EXPECT_EQ(b.left.at(300), 3);
}

// ---- the rules -----------------------------------------------------------------

data::stored_files guests_of(const std::vector<data::guest_record>& guests) {
  data::stored_files files;
  std::int64_t line = 0;
  // Lines count from 1 as in a file, and the findings quote them. The other lists of the stored
  // files stay empty.
  for (const auto& g : guests) files.guests.push_back({g, ++line});
  return files;
}

// The finding is the whole message, so a change to its wording has to be made in the table as
// well.
struct room_case {
  std::int32_t room;
  char type;
  const char* finding;  ///< "" when the room is one of the hotel's
};

class RoomRule : public ::testing::TestWithParam<room_case> {};

TEST_P(RoomRule, ARoomOutsideItsTypesRangeIsAFinding) {
  const room_case& c = GetParam();
  const auto found = data::check_rules(guests_of({{c.room, "A", "B", "C", "1", c.type, 10, 1}}));
  const std::vector<std::string> expected =
      std::string_view(c.finding).empty() ? std::vector<std::string>{} : std::vector<std::string>{c.finding};
  EXPECT_EQ(found.findings, expected);
  // The broken record must be reported along with the message; with one guest the two counts are
  // equal.
  EXPECT_EQ(found.guests_broken.size(), expected.size());
}

// The first and last room of S, D and T are each tried with the number just outside. Room 150 with
// a small s would be in range if case were ignored, so its finding is about the type and not about
// the number.
INSTANTIATE_TEST_SUITE_P(
    AtAndPastEachBound, RoomRule,
    ::testing::Values(
        room_case{100, 'S', ""},
        room_case{99, 'S', "information.txt line 1: room 99 is not a room of type S (100-199)"},
        room_case{199, 'S', ""},
        room_case{200, 'S', "information.txt line 1: room 200 is not a room of type S (100-199)"},
        room_case{200, 'D', ""},
        room_case{199, 'D', "information.txt line 1: room 199 is not a room of type D (200-399)"},
        room_case{399, 'D', ""},
        room_case{400, 'D', "information.txt line 1: room 400 is not a room of type D (200-399)"},
        room_case{400, 'T', ""},
        room_case{399, 'T', "information.txt line 1: room 399 is not a room of type T (400-499)"},
        room_case{499, 'T', ""},
        room_case{500, 'T', "information.txt line 1: room 500 is not a room of type T (400-499)"},
        room_case{150, 's', "information.txt line 1: room type s is not S, D or T"}));

// ---- the comparison --------------------------------------------------------------

TEST(CompareWithBooks, AJournalFromTheFirstRecordOnFindsEveryRecordItNeverMentions) {
  data::books b;
  replay_lines(b, {booking_101, "checkout 1 1 300 Cy Dee Nice 777 D 100 1 100 0 15 5 120"});
  // Room 102, and the Taxi charge added below, have no journal line behind them.
  data::stored_files files = guests_of(
      {{101, "Ann", "Lee", "Rome", "555", 'S', 150, 3}, {102, "Old", "Guest", "Oslo", "1", 'S', 90, 1}});
  files.charges.push_back({{"Taxi", 10, 1}, 1});
  // A replay from nothing has to explain every stored record, so the gap, room 102 and the charge
  // are each a finding, three in all.
  const auto whole = data::compare_with_books(files, b, data::replay_start::from_nothing, {}, {});
  EXPECT_EQ(whole.findings,
            (std::vector<std::string>{
                "journal.txt line 2: the checkout removes room 300, which the books do not hold",
                "information.txt line 2: room 102 is in no line of journal.txt",
                "shipping.txt line 1: the Taxi charge of 10 is in no line of journal.txt"}));
  EXPECT_EQ(whole.taken_as_stored, 0);

  // With the same books and files, a replay that starts from stored records lets these pass and
  // counts them instead: room 102 and the charge are the 2 taken as stored, and the checkout of
  // room 300 is the 1 that began late.
  const auto late = data::compare_with_books(files, b, data::replay_start::from_stored, {}, {});
  // GoogleTest evaluates the streamed message when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(late.findings.empty()) << late.findings.front();
  EXPECT_EQ(late.taken_as_stored, 2);
  EXPECT_EQ(late.began_late, 1);
}

TEST(CompareWithBooks, AFileNotKnownWholeIsNotCompared) {
  data::books b;
  replay_lines(b, {booking_101, "salon 4 50 24/12"});
  const data::stored_files nothing;
  // The stored files are empty, so both journal lines lack their record. With guests marked as not
  // known whole, room 101 goes unreported, while the party is still a finding. Starting from
  // stored records does not excuse a record that the journal gives and the file lacks.
  const auto compared =
      data::compare_with_books(nothing, b, data::replay_start::from_stored,
                               {.guests = false, .parties = true, .totals = true, .charges = true}, {});
  EXPECT_EQ(compared.findings,
            std::vector<std::string>{"journal.txt line 2: the salon booking of 24/12 is not in party.txt"});
}

}  // namespace

namespace {

// A reservation is given by its reserve line and ended by its check-in,
// cancel or no-show; a check-in also books its room.
TEST(ReplayReservations, EachLineGivesOrEndsItsReservation) {
  data::books b;
  replay_lines(b, {
                      "reserve 1 101 Anna Berg Oslo 555 S 150 2027-03-10 3",
                      "reserve 2 102 Bo Kay Rome 666 S 120 2027-03-12 2",
                      "reserve 3 103 Cy Dee Nice 777 S 100 2027-03-14 1",
                      "check-in 1 101 Anna Berg Oslo 555 S 150 3",
                      "cancel reservation 3 moved",
                      "no-show-fee 1 2 50 never_came",
                  });
  EXPECT_TRUE(b.reservations.empty());
  // The guest record is the reservation without its arrival day, and it carries the line of the
  // check-in, not that of the reserve line.
  EXPECT_EQ(texts(b.guests), std::vector<std::string>{"101 Anna Berg Oslo 555 S 150 3\n@4"});
  EXPECT_TRUE(b.gaps.empty());
  // The map leads from a reservation's number to the line that ended it.
  EXPECT_EQ(b.reservations_ended.at(1), 4);
  EXPECT_EQ(b.reservations_ended.at(3), 5);
  EXPECT_EQ(b.reservations_ended.at(2), 6);
  // The check-in's line began the stay of room 101.
  EXPECT_EQ(b.stays_began.at(101).time, "2026-12-24T15:04:05+01:00");
}

TEST(ReplayReservations, ANumberGivenTwiceOrEndedUnheldIsAGap) {
  data::books b;
  replay_lines(b, {
                      "opening reservations.txt 4 101 Anna Berg Oslo 555 S 150 2027-03-10 3",
                      "reserve 4 102 Bo Kay Rome 666 S 120 2027-03-12 2",
                      "no-show 9 never_came",
                      "check-in 8 105 Ed Fox Linz 999 S 90 1",
                  });
  EXPECT_EQ(b.gaps, (std::vector<gap>{{gap::what::reservation_given_twice, 2, 4, 1},
                                      {gap::what::reservation_not_held, 3, 9},
                                      {gap::what::reservation_not_held, 4, 8}}));
  // The check-in booked its room all the same, as its change appends it.
  EXPECT_EQ(b.guests.size(), 1U);
}

// Two reservations of one room share a night, or do not, by their arrival
// and nights: the bound from both sides.
TEST(ReservationRule, TwoReservationsOnOneNightAreAFinding) {
  struct night_case {
    const char* what;
    std::string second;  ///< room 101 is reserved from 2027-03-10 for 3 nights first
    bool finding;
  };
  // The first reservation takes the nights of the 10th, 11th and 12th and is due out on the 13th.
  // Two nights from the 8th take the 8th and 9th and stay clear of it; a third night takes the
  // 10th and collides.
  const std::vector<night_case> cases{
      {"from the first's due out", "2 101 Bo Kay Rome 666 S 1 2027-03-13 2", false},
      {"on the first's last night", "2 101 Bo Kay Rome 666 S 1 2027-03-12 2", true},
      {"up to the first's arrival", "2 101 Bo Kay Rome 666 S 1 2027-03-08 2", false},
      {"on the first's arrival", "2 101 Bo Kay Rome 666 S 1 2027-03-08 3", true},
      {"another room", "2 102 Bo Kay Rome 666 S 1 2027-03-10 3", false},
  };
  for (const auto& c : cases) {
    data::stored_files files;
    for (const std::string& line : {std::string("1 101 Anna Berg Oslo 555 S 150 2027-03-10 3"), c.second}) {
      data::reservation_record r;
      // A fatal failure here ends the whole test, not just this case.
      ASSERT_TRUE(data::parse_line(line, r).whole()) << line;
      files.reservations.push_back({r, static_cast<std::int64_t>(files.reservations.size()) + 1});
    }
    const auto found = data::check_rules(files);
    EXPECT_EQ(found.findings.size(), c.finding ? 1U : 0U) << c.what;
    // The later of the two is the one held broken. Its number and its line are both 2 here.
    EXPECT_EQ(found.reservations_broken, c.finding ? std::vector<std::int64_t>{2} : std::vector<std::int64_t>{})
        << c.what;
  }
}

}  // namespace
