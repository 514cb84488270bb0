// The calendar: which texts are days, the leap years and the months' last
// days, the day numbers from 1970-01-01 far out both ways, the day of a
// journal time, and today with its test hook, which the commands' default
// dates follow too.

#include "data/rules/calendar.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>

#include "report/command_line/command_line.h"
#include "temp_dir.h"

namespace data {

// For the failures' messages: a day as its numbers, year first.
void PrintTo(const calendar_date& d, std::ostream* out) { *out << d.year << '/' << d.month << '/' << d.day; }

}  // namespace data

namespace {

using data::calendar_date;

// The form is four digits, two and two, with dashes between. Some refused texts have the right
// length of ten and fail on a single character, such as the sign in 2026-+1-01 or the space at the
// end of "2026-12-2 "; others have the right form but name no day, such as 1900-02-29.
TEST(Calendar, ReadsItsTextFormOnly) {
  for (const char* date : {"2026-12-24", "2026-01-01", "2026-12-31", "2024-02-29", "2000-02-29", "2026-02-28",
                           "2026-04-30", "0001-01-01", "0000-02-29", "9999-12-31"}) {
    EXPECT_TRUE(data::parse_day(date)) << date;
  }
  for (const char* date : {"2026-02-29", "1900-02-29", "2026-04-31", "2026-12-32", "2026-13-01", "2026-00-10",
                           "2026-12-00", "2026-1-01", "2026-12-1", "26-12-24", "2026/12/24", "2026-12-24x",
                           "", "2026-+1-01", "-026-12-24", "2026-12-2 ", "2026-12-24T10:00:00"}) {
    EXPECT_FALSE(data::parse_day(date)) << date;
  }
  // Leading zeros do not make a number octal: 08 and 09 are read as 8 and 9.
  EXPECT_EQ(data::parse_day("2026-12-24"), (calendar_date{2026, 12, 24}));
  EXPECT_EQ(data::parse_day("0007-08-09"), (calendar_date{7, 8, 9}));
}

// A year is a leap year when 4 divides it, except a century that 400 does not divide: 2000 and 0
// have a 29 February, 1900 and 2100 do not. The rule goes on unchanged below year 0, where -4 is a
// leap year and -100 is not, and far above it: 400100 leaves 100 when divided by 400.
TEST(Calendar, KnowsTheLeapYearsAndTheMonthsLastDays) {
  struct month_case {
    int year;
    int month;
    int last;
  };
  // Each month's last day is on the calendar, and the day after it is not.
  for (const auto& [year, month, last] : std::array<month_case, 16>{{
           {2026, 1, 31},
           {2026, 2, 28},
           {2024, 2, 29},
           {2000, 2, 29},
           {1900, 2, 28},
           {2100, 2, 28},
           {0, 2, 29},
           {-4, 2, 29},
           {-100, 2, 28},
           {2026, 4, 30},
           {2026, 6, 30},
           {2026, 9, 30},
           {2026, 11, 30},
           {2026, 12, 31},
           // Past the standard library's last year, 32767: the calendar goes on.
           {32768, 2, 29},
           {400100, 2, 28},
       }}) {
    EXPECT_TRUE(data::on_calendar({year, month, last})) << year << '-' << month << '-' << last;
    EXPECT_FALSE(data::on_calendar({year, month, last + 1})) << year << '-' << month << '-' << last + 1;
  }
  for (const calendar_date& d :
       {calendar_date{2026, 0, 1}, calendar_date{2026, 13, 1}, calendar_date{2026, 1, 0},
        calendar_date{2026, 1, -1}, calendar_date{2026, 256 + 1, 1}, calendar_date{2026, 1, 256 + 1},
        calendar_date{2026, 99, 99}}) {
    // 256 + 1 becomes 1 when cut down to a byte, which would pass for January or the first of the
    // month, so the range has to be checked on the whole int.
    EXPECT_FALSE(data::on_calendar(d)) << d.year << '-' << d.month << '-' << d.day;
  }
  EXPECT_TRUE(data::on_calendar({2026, 1, 1}));
  EXPECT_TRUE(data::on_calendar({2026, 12, 1}));
}

// Joins both steps from a number to its text, so one comparison checks day_numbered and format_day
// together.
std::string day_text(std::int64_t number) { return data::format_day(data::day_numbered(number)); }

TEST(Calendar, CountsDaysFrom1970BothWays) {
  struct day_case {
    const char* date;
    std::int64_t day;
  };
  for (const auto& [date, day] :
       {day_case{"1970-01-01", 0}, day_case{"1969-12-31", -1}, day_case{"2000-02-29", 11016},
        day_case{"2000-03-01", 11017}, day_case{"2026-12-31", 20818}, day_case{"2027-01-01", 20819},
        day_case{"0000-01-01", -719528}, day_case{"9999-12-31", 2932896}}) {
    // The neighbours 11016 and 11017 show that 29 February 2000 is counted, though 2000 is a
    // century year.
    EXPECT_EQ(data::day_number(date), std::optional<std::int64_t>(day)) << date;
    EXPECT_EQ(day_text(day), date) << day;
  }
  // A text that names no day gives no number; it is not carried over to 1 March.
  EXPECT_EQ(data::day_number("2026-02-29"), std::nullopt);
  EXPECT_EQ(day_text(2932897), "10000-01-01");
  // Every day of four years, one of them a leap year, goes there and back.
  for (std::int64_t day = 20000; day < 20000 + 4 * 366; ++day) {
    // Day 20000 is 2024-10-04, so the range takes in the leap day 2028-02-29. ASSERT stops at the
    // first wrong day instead of reporting every one after it.
    ASSERT_EQ(data::day_number(day_text(day)), std::optional<std::int64_t>(day)) << day;
  }
}

TEST(Calendar, CountsDaysPastTheLibrarysYears) {
  struct far_case {
    std::int64_t day;
    const char* date;
    calendar_date numbers;
  };
  constexpr std::int64_t christmas_eve = 20811;  // 2026-12-24
  // 20811 + 2147483647 = 2147504458 is more than a signed 32-bit integer holds, so the day numbers
  // and this sum need 64 bits.
  constexpr std::int64_t most_nights = std::numeric_limits<std::int32_t>::max();
  for (const auto& [day, date, numbers] : std::array<far_case, 8>{{
           {11248737, "32767-12-31", {32767, 12, 31}},
           {11248738, "32768-01-01", {32768, 1, 1}},
           {christmas_eve + most_nights, "5881637-07-03", {5881637, 7, 3}},
           {christmas_eve - most_nights - 1, "-5877584-06-14", {-5877584, 6, 14}},
           {-719529, "-0001-12-31", {-1, 12, 31}},
           {-719528 - 365 - 365, "-0002-01-01", {-2, 1, 1}},
           {-865565, "-0400-03-01", {-400, 3, 1}},
           {-865566, "-0400-02-29", {-400, 2, 29}},
       }}) {
    // Year -1 comes directly before year 0: day -719528 is 0000-01-01 and day -719529 is
    // -0001-12-31.
    EXPECT_EQ(data::day_numbered(day), numbers) << day;
    EXPECT_EQ(day_text(day), date) << day;
    // The way back starts from the numbers here, not from the text, and gives a plain day number
    // instead of an optional.
    EXPECT_EQ(data::day_number(numbers), day) << date;
  }
  // Across the library's last year and across the 400-year cycles below 0.
  for (const std::int64_t from : {std::int64_t{11248737 - 800}, std::int64_t{-146097 * 3 - 800}}) {
    // The first range lies around 32767-12-31. The second lies around -438291, three cycles of
    // 146097 days before 1970-01-01, which is 0770-01-01: below 0 as a day number, not as a year.
    for (std::int64_t day = from; day < from + 1600; ++day) {
      ASSERT_EQ(data::day_number(data::day_numbered(day)), day) << day;
      ASSERT_TRUE(data::on_calendar(data::day_numbered(day))) << day;
      // The order of dates must follow the day numbers strictly, across the ends of months and
      // years too.
      ASSERT_TRUE(data::day_numbered(day) < data::day_numbered(day + 1)) << day;
    }
  }
}

TEST(Calendar, JournalTimeGivesItsDay) {
  // The first ten characters must be a day in the text form, and a time may follow them. Too few
  // characters, another order of the parts, slashes or a day such as 30 February give no day.
  EXPECT_EQ(data::day_of_time("2026-12-24T15:04:05+01:00"), (calendar_date{2026, 12, 24}));
  EXPECT_EQ(data::day_of_time("2026-12-24"), (calendar_date{2026, 12, 24}));
  EXPECT_EQ(data::day_of_time("0000-03-01T15:04:05+01:00"), (calendar_date{0, 3, 1}));
  EXPECT_EQ(data::day_of_time("2026-12-2"), std::nullopt);
  EXPECT_EQ(data::day_of_time(""), std::nullopt);
  EXPECT_EQ(data::day_of_time("24-12-2026T15:04:05"), std::nullopt);
  EXPECT_EQ(data::day_of_time("2026-02-30T15:04:05+01:00"), std::nullopt);
  EXPECT_EQ(data::day_of_time("2026/12/24T15:04:05+01:00"), std::nullopt);
}

TEST(Calendar, DayIsShownYearFirst) {
  EXPECT_EQ(data::format_day({2027, 1, 5}), "2027-01-05");
  EXPECT_EQ(data::format_day({2026, 12, 31}), "2026-12-31");
  EXPECT_EQ(data::format_day({7, 8, 9}), "0007-08-09");
  EXPECT_EQ(data::format_day({12026, 1, 5}), "12026-01-05");
  // The sign stands outside the padding: -7 still gets four digits, as -0007.
  EXPECT_EQ(data::format_day({-7, 8, 9}), "-0007-08-09");
}

TEST(Calendar, TodayCanBeFixedForATest) {
  const calendar_date real = data::today();
  {
    // The fixed day lasts as long as this object, so the inner block decides when the real clock
    // returns.
    const data::fixed_today fixed({2030, 2, 3});
    EXPECT_EQ(data::today(), (calendar_date{2030, 2, 3}));
  }
  // Not compared for equality, because midnight may pass between the two readings.
  EXPECT_FALSE(data::today() < real) << "the clock is back";
  EXPECT_GT(data::today().year, 2000);
  EXPECT_TRUE(data::on_calendar(data::today()));
}

class CalendarToday : public in_temp_dir {};

// The commands whose date is today by default read the one today there is.
TEST_F(CalendarToday, IsTheCommandsDefaultDay) {
  // Declared outside the loop, so that the same day holds for both commands.
  const data::fixed_today fixed({2031, 3, 4});
  struct default_case {
    std::array<std::string_view, 2> args;
    std::string_view title;
  };
  // Neither command is given a date, so the day in the title can come only from the default.
  for (const auto& [args, title] : {default_case{{"report", "day"}, "Rooms booked on 2031-03-04"},
                                    default_case{{"report", "departures"}, "Due out on 2031-03-04"}}) {
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_TRUE(report::handle_command_line(args, "1.0", out, err).has_value());
    EXPECT_NE(out.str().find(title), std::string::npos) << out.str() << err.str();
  }
}

}  // namespace
