// The day report's salon takings when a booking is cancelled: the evening's
// total stays with the day it was booked, and the day of the cancel takes it
// back, as a reversal takes back its fee.

#include <gtest/gtest.h>

#include <string>

#include "command_run.h"
#include "files.h"
#include "scoped_temp_dir.h"

namespace {

// Two evenings booked on the 24th: 4 h x 60 (252.00) and 4 h x 50 (210.00).
constexpr const char* booked =
    "2026-12-24T10:00:00+01:00 ann pts/1 salon 4 60 2026-12-30\n"
    "2026-12-24T10:05:00+01:00 ann pts/1 salon 4 50 2026-12-31\n";

struct takings_case {
  const char* name;
  const char* cancel_time;  ///< when the 252.00 evening is cancelled
  const char* day;          ///< the report's day
  const char* takings;      ///< its takings' salon and total rows, as CSV (CRLF)
  bool cancel_listed;       ///< whether the day's corrections list the cancel with its amount
};

class SalonCancelTakings : public ::testing::TestWithParam<takings_case> {};

TEST_P(SalonCancelTakings, TheCancelsDayTakesTheTotalBack) {
  const takings_case& c = GetParam();
  const support::scoped_temp_dir dir{"hotel-day-takings-"};
  support::write_file(dir.path() / "journal.txt", std::string(booked) + c.cancel_time +
                                                      " ann pts/1 cancel salon 4 60 2026-12-30 moved\n");
  const auto run = support::run_in(dir.path(), {"report", "day", c.day, "--csv"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find(c.takings), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("cancel,salon 2026-12-30,-252,ann,moved") != std::string::npos, c.cancel_listed)
      << run.out;
}

INSTANTIATE_TEST_SUITE_P(Days, SalonCancelTakings,
                         ::testing::Values(takings_case{"CancelledTheSameDay", "2026-12-24T11:00:00+01:00",
                                                        "2026-12-24", "salon,210\r\ntotal,210\r\n", true},
                                           takings_case{"BookingsDayKeepsWhatItTook",
                                                        "2026-12-25T09:00:00+01:00", "2026-12-24",
                                                        "salon,462\r\ntotal,462\r\n", false},
                                           takings_case{"CancelsDayTakesItBack", "2026-12-25T09:00:00+01:00",
                                                        "2026-12-25", "salon,-252\r\ntotal,-252\r\n", true}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
