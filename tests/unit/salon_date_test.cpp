// The salon's dates: which typed forms name a day of the calendar, which are
// refused, how a date without a year or with two digits of it is read, and
// when two bookings hold one evening.

#include "data/rules/salon_date.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace {

using data::calendar_date;
using data::date_form;

// Names each case by its `name` field; without it GoogleTest would number them. The generic
// parameter lets form_case, evening_case and line_case share it, so each must keep a field called
// `name`. GoogleTest accepts only letters, digits and underscores there and refuses a duplicate
// within one instantiation, so a new case needs a name of its own without spaces.
constexpr auto case_name = [](const auto& test) { return std::string(test.param.name); };

// A fixed today keeps the results independent of the clock. Cases lean on its exact day: 12/05 is
// still an evening of 2026, while 11/05 has passed and means 2027. Moving it changes what they
// expect.
constexpr calendar_date mid_may{2026, 5, 12};

// One typed text with the form it must be read as. `today` supplies the year where the text has
// none, and `evening` stays {} in the cases that name no day.
struct form_case {
  const char* name;
  std::string_view typed;
  calendar_date today;
  date_form form;
  calendar_date evening;  ///< for date_form::evening
};

class SalonDateForms : public ::testing::TestWithParam<form_case> {};

TEST_P(SalonDateForms, ReadAsTheirDayOfTheCalendar) {
  const auto& c = GetParam();
  const data::salon_evening read = data::read_salon_date(c.typed, c.today);
  EXPECT_EQ(read.form, c.form);
  // The day is compared only when the text should name one. For off_calendar and text the test
  // leaves open what read.evening holds, so callers have to look at the form first.
  if (c.form == date_form::evening) {
    EXPECT_EQ(read.evening, c.evening);
  }
}

// The first field is the day, unless the date starts with a four-digit year as in 2027-06-20. Two
// digits of a year count from 2000, so 27 gives 2027 and 00 gives 2000. Without a year, the day
// and month are taken in today's year if not yet past, else in the next: 29/02 typed on 2027-12-01
// has passed in 2027 and lands on 2028-02-29.
INSTANTIATE_TEST_SUITE_P(
    Accepted, SalonDateForms,
    ::testing::Values(
        form_case{"DayMonth", "20/06", mid_may, date_form::evening, {2026, 6, 20}},
        form_case{"DayMonthWithoutZeros", "3/7", mid_may, date_form::evening, {2026, 7, 3}},
        form_case{"DayMonthYear", "20/06/2027", mid_may, date_form::evening, {2027, 6, 20}},
        form_case{"TwoDigitYear", "20/06/27", mid_may, date_form::evening, {2027, 6, 20}},
        form_case{"TwoDigitYearZero", "1/1/00", mid_may, date_form::evening, {2000, 1, 1}},
        form_case{"Dots", "20.06", mid_may, date_form::evening, {2026, 6, 20}},
        form_case{"DotsWithYear", "20.06.2027", mid_may, date_form::evening, {2027, 6, 20}},
        form_case{"Dashes", "20-06", mid_may, date_form::evening, {2026, 6, 20}},
        form_case{"DashesWithYear", "20-06-2027", mid_may, date_form::evening, {2027, 6, 20}},
        form_case{"YearFirst", "2027-06-20", mid_may, date_form::evening, {2027, 6, 20}},
        form_case{"LastOfApril", "30/04/2027", mid_may, date_form::evening, {2027, 4, 30}},
        form_case{"LeapDayOfALeapYear", "29/02/2028", mid_may, date_form::evening, {2028, 2, 29}},
        form_case{"LeapDayOfACenturyLeapYear", "29/02/2000", mid_may, date_form::evening, {2000, 2, 29}},
        // Today counts; yesterday's day and month are next year's.
        form_case{"TodayIsThisYear", "12/05", mid_may, date_form::evening, {2026, 5, 12}},
        form_case{"YesterdayIsNextYear", "11/05", mid_may, date_form::evening, {2027, 5, 11}},
        form_case{"NewYearsEveIsThisYear", "31/12", {2026, 12, 31}, date_form::evening, {2026, 12, 31}},
        form_case{"NewYearsDayAfterItIsNextYear", "1/1", {2026, 12, 31}, date_form::evening, {2027, 1, 1}},
        form_case{"NewYearsDayOnItIsThisYear", "1/1", {2027, 1, 1}, date_form::evening, {2027, 1, 1}},
        form_case{"LeapDayAheadInALeapYear", "29/02", {2027, 12, 1}, date_form::evening, {2028, 2, 29}},
        form_case{"LeapDayOnItself", "29/02", {2028, 2, 29}, date_form::evening, {2028, 2, 29}}),
    case_name);

// These have the shape of a date, numbers between separators, but name no day, so they are
// off_calendar rather than text. A year needs two or four digits, and 0000 is refused although 00
// is 2000. A yearless leap day does not look beyond the coming February: typed on 2028-03-01,
// 29/02 falls to 2029 and is refused, not moved on to 2032. Twenty digits in a field overflow a
// 64-bit integer and must still end up here.
INSTANTIATE_TEST_SUITE_P(
    Refused, SalonDateForms,
    ::testing::Values(
        form_case{"NinetyNines", "99/99", mid_may, date_form::off_calendar, {}},
        form_case{"ThirtyFirstOfApril", "31/04", mid_may, date_form::off_calendar, {}},
        form_case{"ThirtyFirstOfAprilWithYear", "31/04/2027", mid_may, date_form::off_calendar, {}},
        form_case{"LeapDayOfACommonYear", "29/02/2027", mid_may, date_form::off_calendar, {}},
        form_case{"LeapDayOfAHundredthYear", "29/02/2100", mid_may, date_form::off_calendar, {}},
        // The coming February has 28 days.
        form_case{"LeapDayAheadInACommonYear", "29/02", mid_may, date_form::off_calendar, {}},
        form_case{"LeapDayJustPassed", "29/02", {2028, 3, 1}, date_form::off_calendar, {}},
        form_case{"DayZero", "0/5", mid_may, date_form::off_calendar, {}},
        form_case{"MonthZero", "5/0", mid_may, date_form::off_calendar, {}},
        form_case{"MonthThirteen", "1/13", mid_may, date_form::off_calendar, {}},
        form_case{"YearZero", "1/1/0000", mid_may, date_form::off_calendar, {}},
        form_case{"ThreeDigitYear", "1/1/202", mid_may, date_form::off_calendar, {}},
        form_case{"OneDigitYear", "1/1/7", mid_may, date_form::off_calendar, {}},
        form_case{"YearFirstOffTheCalendar", "2027-02-30", mid_may, date_form::off_calendar, {}},
        form_case{"HugeNumbers", "99999999999999999999/1", mid_may, date_form::off_calendar, {}}),
    case_name);

// A date needs two or three fields, each made of ASCII digits alone. One number, four fields, an
// empty field, a sign or a letter makes the whole entry text, even where part of it, such as the
// 12/5 in 12/5/, would read as a date.
INSTANTIATE_TEST_SUITE_P(
    NoDate, SalonDateForms,
    ::testing::Values(form_case{"Word", "Christmas", mid_may, date_form::text, {}},
                      form_case{"OneNumber", "12", mid_may, date_form::text, {}},
                      form_case{"FourFields", "1/12/5/2027", mid_may, date_form::text, {}},
                      form_case{"EmptyField", "12//5", mid_may, date_form::text, {}},
                      form_case{"TrailingSeparator", "12/5/", mid_may, date_form::text, {}},
                      form_case{"MonthInLetters", "12/May", mid_may, date_form::text, {}},
                      form_case{"Sign", "+12/5", mid_may, date_form::text, {}},
                      form_case{"NonAsciiDigit", "12/\xd9\xa5", mid_may, date_form::text, {}}),
    case_name);

// Two bookings to compare, each with the day that fixes its year if it has none: stored_on for the
// stored date, today for the typed one.
struct evening_case {
  const char* name;
  std::string_view stored;
  calendar_date stored_on;  ///< the day it was booked
  std::string_view typed;
  calendar_date today;
  bool same;
};

// Dates on the calendar are compared as days. Others fall back on what was written: 31/04 equals
// 31/4 by its numbers, but 29/02/27 and 29/02/2027 differ because no century is added, and plain
// text must match exactly.
class SalonEvenings : public ::testing::TestWithParam<evening_case> {};

TEST_P(SalonEvenings, ConflictWhenTheyAreOneDayOfTheCalendar) {
  const auto& c = GetParam();
  // Each text is read against its own day. 12/05 booked on 2025-11-01 means 2026-05-12 and meets
  // 12/05 typed in mid_may; booked on 2025-01-10 it means 2025-05-12 and does not.
  EXPECT_EQ(data::same_evening(c.stored, c.stored_on, c.typed, c.today), c.same);
  // Text and day change sides together; swapping only the texts would read a yearless date against
  // the wrong day.
  EXPECT_EQ(data::same_evening(c.typed, c.today, c.stored, c.stored_on), c.same) << "the other way round";
}

// Both sides share one booking day here, so only the spelling and the year can make a difference.
// 12/5 reads as 2026-05-12 and so matches 12/5/2026 but not 12/5/2027.
INSTANTIATE_TEST_SUITE_P(
    Forms, SalonEvenings,
    ::testing::Values(
        evening_case{"SameText", "12/05", mid_may, "12/05", mid_may, true},
        evening_case{"LeadingZero", "12/05", mid_may, "12/5", mid_may, true},
        evening_case{"DotsAndSlashes", "12.5", mid_may, "12/05", mid_may, true},
        evening_case{"DashesAndSlashes", "12-5", mid_may, "12/05", mid_may, true},
        evening_case{"FullYearAndTwoDigits", "1/1/2027", mid_may, "01/01/27", mid_may, true},
        evening_case{"YearFirstAndDayFirst", "2027-01-01", mid_may, "1/1/2027", mid_may, true},
        evening_case{"YearFirstAndTwoDigits", "2027-01-01", mid_may, "01.01.27", mid_may, true},
        evening_case{"YearlessIsThisYear", "12/5/2026", mid_may, "12/5", mid_may, true},
        evening_case{"YearlessIsNotNextYear", "12/5/2027", mid_may, "12/5", mid_may, false},
        evening_case{"YearlessPassedIsNextYear", "11/5/2027", mid_may, "11/5", mid_may, true},
        evening_case{"YearlessPassedIsNotThisYear", "11/5/2026", mid_may, "11/5", mid_may, false},
        evening_case{"OtherDay", "12/5", mid_may, "13/5", mid_may, false},
        evening_case{"OtherMonth", "12/5", mid_may, "12/6", mid_may, false},
        evening_case{"DayAndMonthSwapped", "12/5", mid_may, "5/12", mid_may, false},
        evening_case{"OtherYear", "12/5/2027", mid_may, "12/5/2028", mid_may, false},
        evening_case{"TwoDigitsAreThisCentury", "12/5/27", mid_may, "12/5/1927", mid_may, false}),
    case_name);

// A date without a year is the next such evening from the day it was booked.
INSTANTIATE_TEST_SUITE_P(
    BookedEarlier, SalonEvenings,
    ::testing::Values(
        evening_case{"BookedLastAutumnForThisMay", "12/05", {2025, 11, 1}, "12/05", mid_may, true},
        evening_case{"LastYearsEveningIsPast", "12/05", {2025, 1, 10}, "12/05", mid_may, false},
        evening_case{"LastYearsEveningAgainstItsYear", "12/05", {2025, 1, 10}, "12/05/2025", mid_may, true},
        evening_case{"BookedInDecemberForJanuary", "5/1", {2026, 12, 20}, "5/1/2027", {2026, 12, 30}, true},
        evening_case{"JanuaryAfterNewYear", "5/1", {2026, 12, 20}, "5/1", {2027, 1, 3}, true},
        evening_case{"JanuaryPassed", "5/1", {2026, 12, 20}, "5/1", {2027, 1, 6}, false},
        evening_case{"LeapDayBookedAhead", "29/02", {2027, 6, 1}, "29/02/2028", {2028, 1, 1}, true},
        evening_case{"BothYearlessBookedTheSameYear", "20/06", {2026, 1, 1}, "20/6", mid_may, true}),
    case_name);

// What was stored before the calendar was known compares as it always did.
INSTANTIATE_TEST_SUITE_P(
    NotOnTheCalendar, SalonEvenings,
    ::testing::Values(
        evening_case{"OffCalendarByItsNumbers", "31/04", mid_may, "31/4", mid_may, true},
        evening_case{"OffCalendarAgainstADate", "31/04", mid_may, "30/04", mid_may, false},
        evening_case{"OffCalendarYearsByTheirDigits", "29/02/27", mid_may, "29/02/2027", mid_may, false},
        evening_case{"DigitsBeyondAnyInteger", "1/99999999999999999999", mid_may, "01/099999999999999999999",
                     mid_may, true},
        evening_case{"WordSameText", "Christmas", mid_may, "Christmas", mid_may, true},
        evening_case{"WordCaseCounts", "Christmas", mid_may, "christmas", mid_may, false},
        evening_case{"FourFieldsSameText", "1/12/5/2027", mid_may, "1/12/5/2027", mid_may, true},
        evening_case{"FourFieldsAreText", "1/12/5/2027", mid_may, "01/12/5/2027", mid_may, false},
        evening_case{"TextAgainstADate", "12/5x", mid_may, "12/5", mid_may, false},
        evening_case{"TrailingSeparatorIsText", "12/5/", mid_may, "12/05/", mid_may, false}),
    case_name);

// `index` counts records from 0, while `records` and `lines` are totals. `line` is the journal
// line expected for that record, also from 0, or nullopt if it has none.
struct line_case {
  const char* name;
  std::size_t index, records, lines;
  std::optional<std::size_t> line;
};

class SalonJournalLines : public ::testing::TestWithParam<line_case> {};

TEST_P(SalonJournalLines, AreTheFilesLastRecords) {
  const auto& c = GetParam();
  EXPECT_EQ(data::salon_line_of(c.index, c.records, c.lines), c.line);
}

// The last line belongs to the last record, so the line is index + lines - records. Record 1 of 3
// with 2 lines gives 0, and record 0 of 2 with 3 lines gives 1. Record 0 of 3 with 2 lines would
// fall below zero, which std::size_t cannot hold, and has no line. An index equal to the number of
// records has none either, though the sum alone would give 2.
INSTANTIATE_TEST_SUITE_P(Cases, SalonJournalLines,
                         ::testing::Values(line_case{"AsManyLinesAsRecords", 0, 3, 3, 0},
                                           line_case{"LastOfAsMany", 2, 3, 3, 2},
                                           line_case{"OlderRecordHasNone", 0, 3, 2, std::nullopt},
                                           line_case{"FirstJournalledRecord", 1, 3, 2, 0},
                                           line_case{"MoreLinesThanRecords", 0, 2, 3, 1},
                                           line_case{"NoLines", 1, 2, 0, std::nullopt},
                                           line_case{"PastTheRecords", 2, 2, 2, std::nullopt}),
                         case_name);

}  // namespace
