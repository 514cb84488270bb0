/*
 * Pins down the stored form of the journal: how entries become lines, how lines read back, and
 * what a pass over a whole file counts. The line tests wrap a body with entry_of, format it and
 * parse it again, so the writer and the parser are held to each other, while literal lines hold
 * both to the form on disk. The file tests write a small journal by name and read it forwards with
 * read_journal or look for its newest number with last_receipt. The last group reads from a stream
 * and from single lines, where a reader chooses by the head and leaves the rest unparsed.
 */
#include "data/books/journal.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "data/books/journal_reading.h"
#include "data/records/receipt_header.h"
#include "files.h"
#include "temp_dir.h"

namespace {

// A bare name, found in the working directory, so the tests that write it run on the journal_file
// fixture.
const std::string journal_name = "journal.txt";

using support::write_file;

// Time, user and terminal are fixed, so two lines made here differ only by their bodies. The head
// with its closing blank is 38 characters long, which the cut lines further down depend on.
data::journal_entry entry_of(data::entry_body body) {
  return {"2026-12-24T15:04:05+01:00", "clerk", "pts/3", std::move(body)};
}

// The whole charge of 150 must be written without decimals, while the 220.5 of the next guest
// needs one.
const data::guest_record john{101, "John", "Smith", "Paris", "5550", 'S', 150, 3};
const data::guest_record mary{205, "Mary", "Jones", "Rome", "777-1", 'D', 220.5, 2};
// The same guest and stay as mary, with reservation number 4 in front and an arrival date before
// the nights, so reserve and check-in lines can be compared item by item.
const data::reservation_record reserved{4,       205, "Mary", "Jones",      "Rome",
                                        "777-1", 'D', 220.5,  "2027-03-10", 2};

// Feeds both the line round trip and the file pass, so a kind added here is covered by both.
// Checkout stands twice, with two rooms and with none, because the room count decides how many
// items follow it.
std::vector<data::entry_body> one_of_each() {
  return {
      data::booking_entry{john},
      data::salon_entry{{4.5, 120, "24/12/2026"}},
      data::checkout_entry{7, {john, mary}, {891, 133.65, 133.65, 44.55, 935.55}},
      data::checkout_entry{8, {}, {0, 0, 0, 0, 0}},
      data::payroll_entry{{'C', 8, 12.8, 115.2}, {'C', 40.5, 64.8, 583.2}},
      data::charge_entry{{"Taxi", 30, 4.5}},
      data::void_entry{9},
      data::cancel_room_entry{mary, {"booked the wrong room"}},
      data::cancel_salon_entry{{4.5, 120, "24/12/2026"}, {"party moved"}},
      data::refund_entry{10, 7, {john, mary}, {-891, -133.65, -133.65, -44.55, -935.55}, {"charged twice"}},
      data::reverse_entry{3, {"Shipper", -20, -22}, {"parcel lost"}},
      data::correct_payroll_entry{{'S', -2, -3.2, -12.8}, {'S', 8, 12.8, 51.2}, {"typed 10 not 8"}},
      data::opening_guest{{john}},
      data::opening_party{{3, 100, "12/05"}},
      data::opening_totals{{'M', 5, 10, 40}},
      data::opening_charge{{"Taxi", 10, 1}},
      data::reserve_entry{reserved},
      data::check_in_entry{4, mary},
      data::cancel_reservation_entry{4, {"plans changed"}},
      data::no_show_entry{4, {"never came"}},
      data::no_show_fee_entry{11, 4, 50.25, {"never came"}},
      data::opening_reservation{reserved},
  };
}

// The callback returns nothing, so it never asks the pass to stop. The pass is assigned whole, so
// a caller may use the same one for several reads without the counts adding up.
std::vector<data::journal_entry> read_all(const std::string& name, data::journal_pass& pass) {
  std::vector<data::journal_entry> read;
  pass = data::read_journal(name, [&](const data::journal_entry& e) { read.push_back(e); });
  return read;
}

/// Equal bodies have equal lines: every real is written in a form that reads back exactly.
bool same_body(const data::entry_body& a, const data::entry_body& b) {
  // The index is compared first, so a body read back as another kind fails even if the text were
  // to agree. Both sides get the same head from entry_of.
  return a.index() == b.index() && data::format_entry(entry_of(a)) == data::format_entry(entry_of(b));
}

class journal_file : public in_temp_dir {};

TEST(JournalTime, LocalTimeWithItsOffsetFromUtc) {
  // Offsets are in seconds: -19800 is 5 hours 30 minutes west and gives -05:30, and 49500 is 46800
  // + 2700, so +13:45. For -1800 the hours come to zero, so the sign must be taken from the whole
  // offset, or the line would say +00:30.
  struct {
    std::int32_t offset;
    std::string_view expected;
  } const cases[] = {
      {3600, "2026-12-24T15:04:05+01:00"},   {0, "2026-12-24T15:04:05+00:00"},
      {-19800, "2026-12-24T15:04:05-05:30"}, {-1800, "2026-12-24T15:04:05-00:30"},
      {49500, "2026-12-24T15:04:05+13:45"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(data::format_time({2026, 12, 24, 15, 4, 5, c.offset}), c.expected) << c.offset;
  }
  // A year below 1000 is padded to four digits, which keeps every later character of the time at
  // its fixed place.
  EXPECT_EQ(data::format_time({987, 1, 2, 3, 4, 5, 0}), "0987-01-02T03:04:05+00:00");
}

TEST(JournalTime, AnEntryMadeHereReadsBack) {
  // The time and names come from the running machine, so the test can check just the shape of the
  // line and that it parses.
  const data::journal_entry e = data::entry_here(data::void_entry{3});
  const std::string line = data::format_entry(e);
  // Stops the test here if the line is short, since the checks below index up to character 25, the
  // blank after the time.
  ASSERT_GE(line.size(), 26U);
  EXPECT_EQ(line[4], '-');
  EXPECT_EQ(line[10], 'T');
  EXPECT_TRUE(line[19] == '+' || line[19] == '-') << line;
  EXPECT_EQ(line[22], ':');
  EXPECT_EQ(line[25], ' ');
  data::journal_entry read;
  // The line goes in with its line break still on, and the parser must accept that as well as the
  // cut form used in the next test.
  EXPECT_EQ(data::parse_entry(line, read), data::outcome::done) << line;
}

TEST(JournalLine, EachKindReadsBackAsWritten) {
  for (const auto& body : one_of_each()) {
    const data::journal_entry written = entry_of(body);
    const std::string line = data::format_entry(written);
    // Must hold before the next step, which drops the last character as the line break. Without
    // it, a missing break would cost the line its last digit or letter.
    ASSERT_EQ(line.back(), '\n');
    data::journal_entry read;
    ASSERT_EQ(data::parse_entry(std::string_view(line).substr(0, line.size() - 1), read), data::outcome::done)
        << line;
    EXPECT_EQ(read.time, written.time);
    EXPECT_EQ(read.user, written.user);
    EXPECT_EQ(read.terminal, written.terminal);
    EXPECT_TRUE(same_body(read.body, written.body)) << line;
  }
}

TEST(JournalLine, ItemsStandInTheirOrder) {
  EXPECT_EQ(data::format_entry(entry_of(data::booking_entry{john})),
            "2026-12-24T15:04:05+01:00 clerk pts/3 booking 101 John Smith Paris 5550 S 150 3\n");
  // After the kind come the receipt number, the count of rooms, eight items for each room and five
  // amounts. Here 150 a day for 3 days gives 450, and 450 + 0 + 67.5 + 22.5 makes the 540 at the
  // end.
  EXPECT_EQ(data::format_entry(entry_of(data::checkout_entry{7, {john}, {450, 0, 67.5, 22.5, 540}})),
            "2026-12-24T15:04:05+01:00 clerk pts/3 checkout 7 1 101 John Smith Paris 5550 S 150 3 450 0 67.5 "
            "22.5 540\n");
  EXPECT_EQ(data::format_entry(entry_of(data::void_entry{12})),
            "2026-12-24T15:04:05+01:00 clerk pts/3 void 12\n");
}

TEST(JournalLine, EachCorrectionAndOpeningLineStandsInItsForm) {
  // The head that entry_of produces, spelled out, so the table below needs to hold just what
  // follows it.
  const std::string origin = "2026-12-24T15:04:05+01:00 clerk pts/3 ";
  struct {
    data::entry_body body;
    std::string_view line;
  } const cases[] = {
      {data::cancel_room_entry{john, {"wrong room"}},
       "cancel room 101 John Smith Paris 5550 S 150 3 wrong_room"},
      {data::cancel_salon_entry{{4, 50, "24/12"}, {"off"}}, "cancel salon 4 50 24/12 off"},
      {data::refund_entry{8, 7, {john}, {-450, 0, -67.5, -22.5, -540}, {"x"}},
       "refund 8 7 1 101 John Smith Paris 5550 S 150 3 -450 0 -67.5 -22.5 -540 x"},
      {data::reverse_entry{2, {"Taxi", -100, -10}, {"x"}}, "reverse 2 Taxi -100 -10 x"},
      {data::correct_payroll_entry{{'S', 2, 3.2, 12.8}, {'S', 12, 19.2, 76.8}, {"x"}},
       "correct payroll S 2 3.2 12.8 S 12 19.2 76.8 x"},
      {data::opening_guest{{john}}, "opening information.txt 101 John Smith Paris 5550 S 150 3"},
      {data::opening_party{{4, 50, "24/12"}}, "opening party.txt 4 50 24/12"},
      {data::opening_totals{{'S', 10, 16, 64}}, "opening accounting.txt S 10 16 64"},
      {data::opening_charge{{"Taxi", 10, 1}}, "opening shipping.txt Taxi 10 1"},
      {data::reserve_entry{reserved}, "reserve 4 205 Mary Jones Rome 777-1 D 220.5 2027-03-10 2"},
      {data::check_in_entry{4, mary}, "check-in 4 205 Mary Jones Rome 777-1 D 220.5 2"},
      {data::cancel_reservation_entry{4, {"plans changed"}}, "cancel reservation 4 plans_changed"},
      {data::no_show_entry{4, {"x"}}, "no-show 4 x"},
      {data::no_show_fee_entry{11, 4, 50.25, {"x"}}, "no-show-fee 11 4 50.25 x"},
      {data::opening_reservation{reserved},
       "opening reservations.txt 4 205 Mary Jones Rome 777-1 D 220.5 2027-03-10 2"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(data::format_entry(entry_of(c.body)), origin + std::string(c.line) + '\n');
  }
  // A form of a kind this code does not know is a later kind, skipped; a
  // known form that does not read is damage.
  data::journal_entry read;
  // Cancel and opening lines take their kind from two items. An unknown second item makes an
  // unknown kind, although the first one is known.
  EXPECT_EQ(data::parse_entry(origin + "cancel taxi 3 x", read), data::outcome::unknown_kind);
  EXPECT_EQ(data::parse_entry(origin + "opening rooms.txt 3 x", read), data::outcome::unknown_kind);
  EXPECT_EQ(data::parse_entry(origin + "cancel room 101 John", read), data::outcome::damaged);
  // Every salon item is there but the reason is not, and a cancellation without its reason does
  // not read.
  EXPECT_EQ(data::parse_entry(origin + "cancel salon 4 50 24/12", read), data::outcome::damaged);
  // With no second item there is no form to look up, so this is damage and not a later kind.
  EXPECT_EQ(data::parse_entry(origin + "cancel", read), data::outcome::damaged);
}

// Declared ahead because the next test uses it, while its definition stands further down beside
// the helper for data file lines.
data::entry_body read_back_from_the_journal(const data::entry_body& body);

TEST(JournalLine, AReasonReadsBackExactlyAsTyped) {
  // A reason must be one item, so blanks become underscores. A typed underscore then needs an
  // escape of its own, or room_205 would come back as "room 205", and the percent sign that starts
  // an escape needs one too. Leading, trailing and doubled blanks survive, and the bytes of ü pass
  // through unescaped.
  struct {
    std::string_view typed;
    std::string_view item;
  } const cases[] = {
      {"wrong room", "wrong_room"},         {"room_205", "room%5F205"},
      {"100% off", "100%25_off"},           {"tab\there", "tab%09here"},
      {"line\nbreak\r", "line%0Abreak%0D"}, {"  two  blanks  ", "__two__blanks__"},
      {"Zürich \x7f", "Zürich_%7F"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(data::encode_reason(c.typed), c.item) << c.typed;
    EXPECT_EQ(data::decode_reason(c.item), std::string(c.typed)) << c.item;
    // The reason also goes through a whole line, which shows that its encoded form is not split
    // into several items.
    const data::entry_body body = data::reverse_entry{1, {"Taxi", -1, -0.1}, {std::string(c.typed)}};
    const data::entry_body back = read_back_from_the_journal(body);
    EXPECT_EQ(std::get<data::reverse_entry>(back).reason.text, c.typed);
  }
  // What no reason is written as does not read.
  for (const std::string_view item : {"%", "%4", "%4G", "%g0", "a%"}) {
    // An escape is a percent sign and two hex digits: one cut short or holding a G is refused, and
    // not taken as plain text.
    EXPECT_EQ(data::decode_reason(item), std::nullopt) << item;
  }
  // The longest reason is stored; one byte more is not.
  const auto with_reason = [](std::size_t length) {
    return data::entry_body{data::reverse_entry{1, {"Taxi", -1, -0.1}, {std::string(length, 'x')}}};
  };
  EXPECT_TRUE(data::is_storable(with_reason(data::max_reason_length)));
  EXPECT_FALSE(data::is_storable(with_reason(data::max_reason_length + 1)));
  // An empty reason is refused too, so the allowed length runs from 1 to max_reason_length.
  EXPECT_FALSE(data::is_storable(data::entry_body{data::reverse_entry{1, {"Taxi", -1, -0.1}, {""}}}));
}

TEST(JournalLine, RealsInTheStoredFormOfTheDataFiles) {
  // Typed numbers read back exactly; a formula's result keeps 15 digits.
  const double typed[] = {0.35, 1e-7, 123456789.125, 10000.25, 150.1234};
  // These values carry more digits than a form with two decimals, or with six significant digits,
  // would keep, and 1e-7 is very small. The comparison below is exact, with no tolerance.
  for (const double a : typed) {
    const std::string line = data::format_entry(entry_of(data::charge_entry{{"Taxi", a, a}}));
    data::journal_entry read;
    ASSERT_EQ(data::parse_entry(line, read), data::outcome::done) << line;
    EXPECT_EQ(std::get<data::charge_entry>(read.body).charge.amount, a) << line;
  }
  // In binary, 0.1 + 0.2 is 0.30000000000000004. Fifteen digits round that back to 0.3.
  EXPECT_EQ(data::format_entry(entry_of(data::charge_entry{{"Taxi", 0.1 + 0.2, 1}})),
            "2026-12-24T15:04:05+01:00 clerk pts/3 charge Taxi 0.3 1\n");
  // The factor is the double just below 1.1, so the product falls short of 825.1375 by about
  // 1e-13, which is less than fifteen digits can show.
  EXPECT_EQ(data::format_entry(entry_of(data::charge_entry{{"Taxi", 1, 750.125 * 1.0999999999999999}})),
            "2026-12-24T15:04:05+01:00 clerk pts/3 charge Taxi 1 825.1375\n");
}

TEST(JournalLine, BlanksInNamesBecomeUnderscoresAndEmptyNamesADash) {
  data::journal_entry e = entry_of(data::void_entry{1});
  // A blank left in the name would split it in two and push Desk into the terminal's place. An
  // empty terminal would drop an item and make the kind look like the terminal, hence the dash.
  e.user = "Front Desk";
  e.terminal = "";
  EXPECT_EQ(data::format_entry(e), "2026-12-24T15:04:05+01:00 Front_Desk - void 1\n");
}

TEST(JournalLine, UnknownKindAndDamagedLinesAreTold) {
  // Too many items are damage just as too few are, as void 12 13 shows. In the last two cases the
  // first number after the receipt is the room count: with 0 the five amounts follow and the line
  // is whole, while with 1 the line would need 13 more items and has five.
  struct {
    std::string_view line;
    data::outcome expected;
  } const cases[] = {
      {"2026-12-24T15:04:05+01:00 clerk pts/3 transfer 3 12.5", data::outcome::unknown_kind},
      {"2026-12-24T15:04:05+01:00 clerk pts/3 void 12", data::outcome::done},
      {"2026-12-24T15:04:05+01:00 clerk pts/3 void", data::outcome::damaged},
      {"2026-12-24T15:04:05+01:00 clerk pts/3 void 12 13", data::outcome::damaged},
      {"2026-12-24T15:04:05+01:00 clerk pts/3 void x", data::outcome::damaged},
      {"2026-12-24T15:04:05+01:00 clerk pts/3", data::outcome::damaged},
      {"", data::outcome::damaged},
      {"2026-12-24T15:04:05+01:00 clerk pts/3 booking 101 John Smith Paris 5550 S 150",
       data::outcome::damaged},
      // A room count beyond what the line holds is refused before any room is read.
      {"2026-12-24T15:04:05+01:00 clerk pts/3 checkout 7 2000000000 1 2 3", data::outcome::damaged},
      {"2026-12-24T15:04:05+01:00 clerk pts/3 checkout 7 -1 0 0 0 0 0", data::outcome::damaged},
      {"2026-12-24T15:04:05+01:00 clerk pts/3 checkout 7 0 0 0 0 0 0", data::outcome::done},
      {"2026-12-24T15:04:05+01:00 clerk pts/3 checkout 7 1 0 0 0 0 0", data::outcome::damaged},
  };
  for (const auto& c : cases) {
    data::journal_entry read;
    EXPECT_EQ(data::parse_entry(c.line, read), c.expected) << c.line;
  }
}

/// The record as it reads back from its line in a data file.
template <data::record R>
R read_back_from_its_line(const R& r) {
  const std::string line = data::format_record(r);
  R back{};
  // An EXPECT, because the ASSERT macros return without a value and cannot stand in a function
  // that returns one. After a failure the caller goes on with whatever was filled in.
  EXPECT_TRUE(data::parse_line(std::string_view(line).substr(0, line.size() - 1), back).whole()) << line;
  return back;
}

/// The body as it reads back from its journal line.
data::entry_body read_back_from_the_journal(const data::entry_body& body) {
  data::journal_entry back;
  const std::string line = data::format_entry(entry_of(body));
  // Not fatal, for the same reason as in the helper above. If the line reads back as another kind,
  // the std::get in the caller throws.
  EXPECT_EQ(data::parse_entry(std::string_view(line).substr(0, line.size() - 1), back), data::outcome::done)
      << line;
  return back.body;
}

// A record is journalled as the screen has it: its line in a data file and
// its journal line both keep every digit typed or meant, in the same form,
// so the two hold the same record.
TEST(JournalLine, StoredFormKeepsEveryDigitAsTheDataFilesDo) {
  // Four decimals, so a form that rounds to cents would change the rate.
  const data::guest_record typed{101, "John", "Smith", "Paris", "5550", 'S', 150.1234, 3};
  EXPECT_EQ(read_back_from_its_line(typed).charge_per_day, 150.1234);
  const auto booked = read_back_from_the_journal(data::booking_entry{typed});
  EXPECT_EQ(std::get<data::booking_entry>(booked).guest.charge_per_day, 150.1234);

  // Each amount needs seven digits or more, so the six that a stream prints by default would lose
  // part of it.
  const data::payroll_record computed{'M', 10000.25, 123456.7, 1e6 + 0.125};
  const data::payroll_record stored = read_back_from_its_line(computed);
  EXPECT_EQ(data::fields(stored), data::fields(computed));
  const auto paid = read_back_from_the_journal(data::payroll_entry{computed, computed});
  EXPECT_EQ(data::fields(std::get<data::payroll_entry>(paid).totals), data::fields(computed));
  EXPECT_EQ(data::fields(std::get<data::payroll_entry>(paid).entry), data::fields(computed));

  // The binary noise of a formula is in neither.
  const data::charge_record noisy{"Shipper", 100, 100 * 1.1};
  // 100 * 1.1 is 110.00000000000001 in binary, and the data file must hold 110.
  EXPECT_EQ(data::format_record(noisy), "Shipper 100 110\n");
  EXPECT_NE(data::format_entry(entry_of(data::charge_entry{noisy})).find(" Shipper 100 110"),
            std::string::npos);

  EXPECT_EQ(read_back_from_its_line(john).charge_per_day, 150);
}

TEST_F(journal_file, PassHandsOverEveryWholeEntryAndSkipsTheRest) {
  std::string text;
  for (const auto& body : one_of_each()) text += data::format_entry(entry_of(body));
  // Three lines follow the good ones: a kind the parser does not know, a whole charge that ends in
  // a carriage return and a line feed, and a charge that lacks its fee and its line break. Just
  // the middle one may reach the callback.
  text += "2026-12-24T15:04:06+01:00 clerk pts/3 transfer 3\n";
  text += "2026-12-24T15:04:07+01:00 clerk pts/3 charge Taxi 30 4.5\r\n";
  text += "2026-12-24T15:04:08+01:00 clerk pts/3 charge Taxi 3";  // cut by a crash
  write_file(journal_name, text);
  data::journal_pass pass;
  const auto read = read_all(journal_name, pass);
  EXPECT_EQ(pass.ended, data::outcome::damaged);
  // One more than was written, for the charge with the carriage return. This must stop the test on
  // a mismatch, since the loop below indexes both lists together.
  ASSERT_EQ(read.size(), one_of_each().size() + 1);
  const auto written = one_of_each();
  for (std::size_t i = 0; i < written.size(); ++i) {
    EXPECT_TRUE(same_body(read[i].body, written[i]));
  }
  EXPECT_EQ(std::get<data::charge_entry>(read.back().body).charge.fee, 4.5);
  // Entries, unknown and damaged lines are counted apart, and a line adds to one of them: 23
  // entries, one unknown and one damaged here.
  EXPECT_EQ(pass.entries, static_cast<std::int64_t>(read.size()));
  EXPECT_EQ(pass.unknown, 1);
  EXPECT_EQ(pass.damaged, 1);
}

TEST_F(journal_file, LastLineWithoutItsBreakIsReadAsAnyOther) {
  // A crash's cut line is settled away before any read; one left is a hand
  // edit's, whole or not, and read as such.
  write_file(journal_name, "2026-12-24T15:04:08+01:00 clerk pts/3 charge Taxi 30 4");
  data::journal_pass pass;
  const auto read = read_all(journal_name, pass);
  ASSERT_EQ(read.size(), 1U);
  EXPECT_EQ(std::get<data::charge_entry>(read[0].body).charge.fee, 4);
  EXPECT_EQ(pass.damaged, 0);
  // The same line without its fee. The missing break is no fault in itself; what decides is
  // whether the items are complete.
  write_file(journal_name, "2026-12-24T15:04:08+01:00 clerk pts/3 charge Taxi 30");
  EXPECT_TRUE(read_all(journal_name, pass).empty());
  EXPECT_EQ(pass.damaged, 1);
}

TEST_F(journal_file, MissingJournalHoldsNothing) {
  data::journal_pass pass;
  EXPECT_TRUE(read_all(journal_name, pass).empty());
  EXPECT_EQ(pass.ended, data::outcome::missing);
  // No file gives 0, the same as an empty journal or one without any numbered line.
  EXPECT_EQ(data::last_receipt(journal_name), 0);
}

TEST_F(journal_file, PassStopsWhenTheCallbackSaysSo) {
  std::string text;
  for (int i = 0; i < 3; ++i) text += data::format_entry(entry_of(data::void_entry{i + 1}));
  write_file(journal_name, text);
  int seen = 0;
  // This callback returns a bool, and false ends the pass. The first call gives 1 < 2 and goes on,
  // the second gives 2 < 2 and stops, so the third line is not handed over.
  data::read_journal(journal_name, [&](const data::journal_entry&) { return ++seen < 2; });
  EXPECT_EQ(seen, 2);
}

// The line comes with its break, which cases below cut off or keep on purpose.
std::string checkout_line(std::int32_t receipt) {
  return data::format_entry(entry_of(data::checkout_entry{receipt, {john}, {450, 0, 67.5, 22.5, 540}}));
}

TEST_F(journal_file, LastReceiptIsTheNumberOfTheLastCheckoutOrVoid) {
  const std::string booking = data::format_entry(entry_of(data::booking_entry{john}));
  // The break decides how an unreadable last checkout counts. Cut at 60 characters, the line ends
  // after "John " and its number 2 is ignored, so the answer is 1. The line "checkout 2 x" has its
  // break, so its number counts as taken although the entry does not read, and the next receipt
  // cannot repeat it.
  struct {
    std::string text;
    std::int32_t expected;
  } const cases[] = {
      {"", 0},
      {booking + booking, 0},
      {checkout_line(1), 1},
      {checkout_line(1) + booking + booking, 1},
      {checkout_line(1) + checkout_line(2) + booking, 2},
      {checkout_line(1) + data::format_entry(entry_of(data::void_entry{2})) + booking, 2},
      // A credit note takes a number of its own.
      {checkout_line(1) +
           data::format_entry(
               entry_of(data::refund_entry{2, 1, {john}, {-450, 0, -67.5, -22.5, -540}, {"x"}})) +
           booking,
       2},
      // A last line without its break counts as the reader reads it; one that
      // does not read whole does not.
      {checkout_line(1) + checkout_line(2).substr(0, checkout_line(2).size() - 1), 2},
      {checkout_line(1) + checkout_line(2).substr(0, 60), 1},
      // A whole line that does not read has taken the number in its head.
      {checkout_line(1) + "2026-12-24T15:04:05+01:00 clerk pts/3 checkout 2 x\n", 2},
      // Nor a line of an unknown kind.
      {checkout_line(3) + "2026-12-24T15:04:05+01:00 clerk pts/3 transfer 4\n", 3},
      {"\n\n" + checkout_line(5) + "\n\n", 5},
  };
  for (const auto& c : cases) {
    write_file(journal_name, c.text);
    EXPECT_EQ(data::last_receipt(journal_name), c.expected) << c.text;
  }
}

TEST_F(journal_file, LastReceiptFindsACheckoutFarBehindTheEnd) {
  // Many chunks of the backward read, and lines that straddle their borders.
  std::string text = checkout_line(41);
  const std::string booking = data::format_entry(entry_of(data::booking_entry{john}));
  // Each booking line is 80 bytes, so the checkout stands 400,000 bytes before the end of the
  // file.
  for (int i = 0; i < 5000; ++i) text += booking;
  write_file(journal_name, text);
  EXPECT_EQ(data::last_receipt(journal_name), 41);
  // The last copy of the text begins with checkout 41, which is nearer the end than 42. The place
  // in the file decides, not the larger number.
  write_file(journal_name, text + checkout_line(42) + text);
  EXPECT_EQ(data::last_receipt(journal_name), 41);
  write_file(journal_name, text + text + checkout_line(43));
  EXPECT_EQ(data::last_receipt(journal_name), 43);
}

TEST_F(journal_file, ReceiptHeaderLinesAsTheOwnerTypedThem) {
  // No header file is a normal state: the result is an empty list, not an empty optional.
  EXPECT_EQ(data::read_receipt_header("receipt-header.txt"), std::vector<std::string>{});
  // The carriage return must not stay in the header line, and the last line counts without a
  // break.
  write_file("receipt-header.txt", "Hotel Miramar\r\n12 Harbour Road\nSeaside");
  EXPECT_EQ(data::read_receipt_header("receipt-header.txt"),
            (std::vector<std::string>{"Hotel Miramar", "12 Harbour Road", "Seaside"}));
  std::string many;
  // The loop runs to max_header_lines inclusive, so it writes one line too many, and an overlong
  // one follows. The first lines are kept, so the last one kept carries the number
  // max_header_lines - 1.
  for (std::size_t i = 0; i <= data::max_header_lines; ++i) many += std::to_string(i) + '\n';
  write_file("receipt-header.txt", many + std::string(data::max_header_line_length + 1, 'x'));
  const auto header = data::read_receipt_header("receipt-header.txt");
  ASSERT_TRUE(header);
  EXPECT_EQ(header->size(), data::max_header_lines);
  EXPECT_EQ(header->back(), std::to_string(data::max_header_lines - 1));
  // A line over the limit is shortened to it and not dropped, and one of exactly that length stays
  // whole.
  write_file("receipt-header.txt", std::string(data::max_header_line_length + 1, 'x'));
  EXPECT_EQ(data::read_receipt_header("receipt-header.txt")->front().size(), data::max_header_line_length);
  write_file("receipt-header.txt", std::string(data::max_header_line_length, 'x'));
  EXPECT_EQ(data::read_receipt_header("receipt-header.txt")->front().size(), data::max_header_line_length);
}

}  // namespace

namespace {

// Lines found in blocks: one that runs over a block's end reads whole, a cut
// last line is damaged, and a reader's choice by head leaves the rest unread.
TEST(JournalReading, LinesAcrossBlocksAndChosenByHead) {
  // Bookings and salons take turns and differ in length, 73 and 54 bytes, so line ends fall at
  // shifting places in the text.
  const std::string booking = "2026-12-24T09:00:00+01:00 ann pts/1 booking 101 Ann Lee Rome 555 S 150 3\n";
  const std::string salon = "2026-12-24T09:30:00+01:00 ann pts/1 salon 3 100 12/05\n";
  std::string text;
  std::int64_t lines = 0;
  // Runs until the text is past 131,172 bytes, which takes 2066 lines. Bookings come first, so
  // lines / 2 of them, 1033, are salons.
  while (text.size() < (std::size_t{1} << 17) + 100) {
    text += lines % 2 == 0 ? booking : salon;
    ++lines;
  }
  // Its head says salon, so the choice below picks it and it is parsed. It has no date and
  // therefore counts as damaged, not as passed over.
  text += "2026-12-24T10:00:00+01:00 ann pts/1 salon 3 1";  // cut short
  std::istringstream in(text);
  std::int64_t salons = 0;
  // The first callback sees just the head and decides whether the line is parsed; the second gets
  // the parsed entry.
  const data::journal_pass pass = data::read_journal(
      in, [](const data::line_head& head) { return head.kind == "salon"; },
      [&](const data::journal_entry& e) {
        EXPECT_EQ(std::get<data::salon_entry>(e.body).party.date, "12/05");
        ++salons;
      });
  EXPECT_EQ(salons, lines / 2);
  EXPECT_EQ(pass.entries, lines / 2);
  // The bookings are counted as passed over, not as entries, so a caller can still account for
  // each line.
  EXPECT_EQ(pass.passed_over, lines - lines / 2);
  EXPECT_EQ(pass.damaged, 1);
  EXPECT_EQ(pass.ended, data::outcome::damaged);
}

TEST(JournalReading, HeadOfALine) {
  data::line_head head;
  // Two blanks in a row, a tab and a trailing blank must neither make empty items nor end up in
  // the field.
  ASSERT_TRUE(data::read_head("2026-12-24T09:00:00+01:00  ann\tpts/1 void 7 ", head));
  EXPECT_EQ(head.date(), "2026-12-24");
  EXPECT_EQ(head.user, "ann");
  EXPECT_EQ(head.kind, "void");
  EXPECT_EQ(head.first_field(), "7");
  // Three items without a kind are no head, so this is refused.
  EXPECT_FALSE(data::read_head("2026-12-24T09:00:00+01:00 ann pts/1", head));
  // A kind with nothing after it is still a head. Such a void line turns out damaged when its body
  // is parsed.
  ASSERT_TRUE(data::read_head("2026-12-24T09:00:00+01:00 ann pts/1 void", head));
  EXPECT_EQ(head.first_field(), "");
}

TEST(JournalReading, HeadItemsAsTheLineSplits) {
  // The head is found eight bytes at a time: each item ends where the line's
  // own splitting ends it, whichever byte of a word its blank falls on, with
  // control characters, '!' (the byte after the blank) and bytes from 0x80
  // on inside the items, and every kind of blank between them.
  const std::array<std::string, 8> fillers{"a", "!", "\x01", "\x1f", "\x7f", "\x80", "\xff", "~"};
  // The line feed is left out, since it ends a line and cannot stand within one.
  const std::array<std::string, 6> blanks{" ", "\t", "\r", "\v", "\f", " \t "};
  int lines = 0;
  // Lengths from 1 to 26 put the first blank on each of the eight byte positions at least three
  // times. The second item takes 1, 4, 7, 10, 13 and 16 bytes and shifts the later blanks as well.
  for (std::size_t first = 1; first <= 26; ++first) {
    for (std::size_t second = 1; second <= 17; second += 3) {
      for (std::size_t f = 0; f < fillers.size(); ++f) {
        for (std::size_t b = 0; b < blanks.size(); ++b) {
          std::string line;
          for (std::size_t i = 0; i < first; ++i) line += fillers[(f + i) % fillers.size()];
          line += blanks[b];
          // A step of 3 through eight fillers still reaches all of them, in another order than the
          // first item, so different bytes meet around the blanks.
          for (std::size_t i = 0; i < second; ++i) line += fillers[(f + i * 3) % fillers.size()];
          line += blanks[(b + 1) % blanks.size()] + "pts/1" + blanks[b] + "charge" + " Taxi 12 13.2";
          // Takes 0 to 3 characters off the end, at most the "3.2" of the fee, so the four head
          // items stay complete.
          line.resize(line.size() - (first + second) % 4);  // lines of every length near the head
          std::size_t pos = 0;
          // Items in a braced list are evaluated from left to right, so each call moves pos on
          // before the next one reads. Afterwards pos stands just behind the kind.
          const std::array<std::string_view, 4> items{
              data::detail::next_item(line, pos), data::detail::next_item(line, pos),
              data::detail::next_item(line, pos), data::detail::next_item(line, pos)};
          data::line_head head;
          ASSERT_TRUE(data::read_head(line, head)) << line;
          EXPECT_EQ(head.time, items[0]) << line;
          EXPECT_EQ(head.user, items[1]) << line;
          EXPECT_EQ(head.terminal, items[2]) << line;
          EXPECT_EQ(head.kind, items[3]) << line;
          // The fields start right behind the kind, with the blank before Taxi still included.
          EXPECT_EQ(head.fields, std::string_view(line).substr(pos)) << line;
          // Equal text could come from a copy, so the addresses are compared too. The head is
          // therefore usable just as long as the line it was read from.
          EXPECT_EQ(head.time.data(), items[0].data()) << line;  // views into the line itself
          ++lines;
        }
      }
    }
  }
  // 26 first lengths, 6 second ones, 8 fillers and 6 blanks make 7488 lines, which shows that no
  // loop was skipped.
  EXPECT_EQ(lines, 26 * 6 * 8 * 6);
}

}  // namespace
