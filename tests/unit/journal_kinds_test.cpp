// What each journal kind states of itself (a correction, the receipt number it
// takes or names, the rooms it is about), and the reports' looks at a line's
// head, which must keep every line whose body those facts select.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/books/journal.h"
#include "data/books/journal_reading.h"
#include "report/reads/journal_lines.h"

namespace {

const data::guest_record john{101, "John", "Smith", "Paris", "5550", 'S', 150, 3};
const data::guest_record mary{205, "Mary", "Jones", "Rome", "777-1", 'D', 220.5, 2};
const data::reservation_record reserved{4,       205, "Mary", "Jones",      "Rome",
                                        "777-1", 'D', 220.5,  "2027-03-10", 2};

struct kind_case {
  const char* name;
  data::entry_body body;
  bool correction;
  std::optional<std::int32_t> receipt;
  bool takes_number;
  std::vector<std::int32_t> rooms;  ///< of 101 and 205, the ones the line is about
};

std::vector<kind_case> every_kind() {
  return {
      {"booking", data::booking_entry{john}, false, {}, false, {101}},
      {"salon", data::salon_entry{{4.5, 120, "24/12/2026"}}, false, {}, false, {}},
      {"checkout",
       data::checkout_entry{7, {john, mary}, {891, 133.65, 133.65, 44.55, 935.55}},
       false,
       7,
       true,
       {101, 205}},
      {"checkout of no room", data::checkout_entry{8, {}, {}}, false, 8, true, {}},
      {"payroll", data::payroll_entry{{'C', 8, 12.8, 115.2}, {'C', 40.5, 64.8, 583.2}}, false, {}, false, {}},
      {"charge", data::charge_entry{{"Taxi", 101, 4.5}}, false, {}, false, {}},
      {"void", data::void_entry{9}, false, 9, false, {}},
      {"cancel room", data::cancel_room_entry{mary, {"wrong room"}}, true, {}, false, {205}},
      {"cancel salon", data::cancel_salon_entry{{4.5, 120, "24/12/2026"}, {"moved"}}, true, {}, false, {}},
      {"refund",
       data::refund_entry{10, 7, {john}, {-450, 0, -67.5, -22.5, -540}, {"charged twice"}},
       true,
       10,
       true,
       {101}},
      {"reverse", data::reverse_entry{3, {"Shipper", -101, -22}, {"lost"}}, true, {}, false, {}},
      {"correct payroll",
       data::correct_payroll_entry{{'S', -2, -3.2, -12.8}, {'S', 8, 12.8, 51.2}, {"typed 10"}},
       true,
       {},
       false,
       {}},
      // An opening line of a guest is about no room: the journal report's
      // rooms are those booked, billed and cancelled.
      {"opening guest", data::opening_guest{{john}}, false, {}, false, {}},
      {"opening party", data::opening_party{{3, 100, "12/05"}}, false, {}, false, {}},
      {"opening totals", data::opening_totals{{'M', 5, 10, 40}}, false, {}, false, {}},
      {"opening charge", data::opening_charge{{"Taxi", 10, 1}}, false, {}, false, {}},
      {"reserve", data::reserve_entry{reserved}, false, {}, false, {205}},
      {"check-in", data::check_in_entry{4, mary}, false, {}, false, {205}},
      {"cancel reservation", data::cancel_reservation_entry{4, {"plans changed"}}, true, {}, false, {}},
      {"no-show", data::no_show_entry{4, {"never came"}}, false, {}, false, {}},
      {"no-show with a fee", data::no_show_fee_entry{11, 4, 50, {"never came"}}, false, 11, true, {}},
      {"opening reservation", data::opening_reservation{reserved}, false, {}, false, {}},
  };
}

std::vector<std::int32_t> rooms_named(const data::entry_body& body) {
  std::vector<std::int32_t> rooms;
  for (const std::int32_t room : {101, 205}) {
    if (data::names_room(body, room)) rooms.push_back(room);
  }
  return rooms;
}

TEST(JournalKind, EachKindStatesWhatItIs) {
  for (const kind_case& c : every_kind()) {
    EXPECT_EQ(data::facts_of(c.body).correction, c.correction) << c.name;
    EXPECT_EQ(data::receipt_of(c.body), c.receipt) << c.name;
    EXPECT_EQ(rooms_named(c.body), c.rooms) << c.name;
    // A correction has a row in the day report, and only a correction.
    EXPECT_EQ(report::correction_of(c.body).what.empty(), !c.correction) << c.name;
  }
}

// The looks at a head pass over lines unread: each must keep every line the
// body's facts would keep, or a report loses it.
TEST(JournalKind, TheLooksAtAHeadKeepWhatTheFactsSelect) {
  for (const kind_case& c : every_kind()) {
    const std::string line = data::format_entry({"2026-12-24T15:04:05+01:00", "clerk", "pts/3", c.body});
    data::line_head head;
    ASSERT_TRUE(data::read_head(std::string_view(line).substr(0, line.size() - 1), head)) << line;
    EXPECT_EQ(report::names_a_receipt(head), c.receipt.has_value()) << c.name;
    EXPECT_EQ(report::receipt_of(head), c.receipt) << c.name;
    EXPECT_EQ(report::takes_a_number(head.kind), c.takes_number) << c.name;
    for (const std::int32_t room : c.rooms) EXPECT_TRUE(report::may_name_room(head, room)) << c.name << room;
    // A line about rooms that names another room, or a kind about none, is passed over.
    EXPECT_FALSE(report::may_name_room(head, 333)) << c.name;
  }
  // The reversal and the charge hold 101 as an amount, not as a room.
  data::line_head head;
  ASSERT_TRUE(data::read_head("2026-12-24T15:04:05+01:00 clerk pts/3 charge Taxi 101 4.5", head));
  EXPECT_FALSE(report::may_name_room(head, 101));
}

}  // namespace
