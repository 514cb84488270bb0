// The day report over a day of more lines than it holds of a section: the
// sections it reads again from the journal show what a day of a few lines
// shows, the bookings in journal order and the receipts in number order,
// one row a number, with the voids of an earlier day's receipts (which come
// late in the journal, and out of number order) merged in where their
// numbers fall.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "command_run.h"
#include "files.h"
#include "scoped_temp_dir.h"

namespace {

constexpr std::string_view checkout_fields = " 1 101 Ann Lee Rome 555 S 150 3 450 0 67.5 22.5 540\n";
constexpr int earlier_receipts = 10;  ///< the checkouts of the 23rd, receipts 1 to 10

std::string line_at(std::string_view time, std::string_view kind_and_fields) {
  return std::string(time) + " ann pts/1 " + std::string(kind_and_fields);
}

/// The 23rd's ten checkouts; then on the 24th `stays` bookings, each with its
/// checkout (receipts 11 on); the voids of receipts 7, then 2, then 7 again
/// among them, and of the day's receipt 13 after it; and on the 25th the
/// void of receipt 20.
std::string journal_of(int stays) {
  std::string text;
  for (int r = 1; r <= earlier_receipts; ++r) {
    text +=
        line_at("2026-12-23T09:00:00+01:00", "checkout " + std::to_string(r) + std::string(checkout_fields));
  }
  for (int i = 0; i < stays; ++i) {
    text +=
        line_at("2026-12-24T10:00:00+01:00", "booking 101 G" + std::to_string(i) + " Lee Rome 555 S 150 3\n");
    text += line_at("2026-12-24T10:30:00+01:00",
                    "checkout " + std::to_string(earlier_receipts + 1 + i) + std::string(checkout_fields));
    if (i == 3) text += line_at("2026-12-24T11:00:00+01:00", "void 13\n");
    if (i == stays / 3) text += line_at("2026-12-24T11:00:00+01:00", "void 7\n");
    if (i == stays / 2) text += line_at("2026-12-24T11:00:00+01:00", "void 2\n");
    if (i == stays - 2) text += line_at("2026-12-24T11:00:00+01:00", "void 7\n");
  }
  return text + line_at("2026-12-25T09:00:00+01:00", "void 20\n");
}

/// The rows of the CSV section whose header starts with `header`, each split
/// at its commas, the header first.
std::vector<std::vector<std::string>> section(const std::string& csv, std::string_view header) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(csv);
  std::string line;
  bool in_section = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!in_section && !line.starts_with(header)) continue;
    if (line.empty()) break;
    in_section = true;
    std::vector<std::string>& cells = rows.emplace_back();
    std::istringstream row(line);
    for (std::string cell; std::getline(row, cell, ',');) cells.push_back(cell);
  }
  return rows;
}

/// The cell of `column` (by its header's name) in each row after the header.
std::vector<std::string> column(const std::vector<std::vector<std::string>>& rows, std::string_view name) {
  std::vector<std::string> cells;
  if (rows.empty()) return cells;
  const auto at = static_cast<std::size_t>(std::find(rows[0].begin(), rows[0].end(), name) - rows[0].begin());
  for (std::size_t i = 1; i < rows.size(); ++i) cells.push_back(at < rows[i].size() ? rows[i][at] : "");
  return cells;
}

struct day_case {
  std::string_view name;
  int stays;
};

void PrintTo(const day_case& c, std::ostream* out) { *out << c.name; }

class DayOfManyLines : public ::testing::TestWithParam<day_case> {};

TEST_P(DayOfManyLines, ShowsTheBookingsInJournalOrderAndEachReceiptOnceInNumberOrder) {
  const int stays = GetParam().stays;
  const support::scoped_temp_dir dir{"hotel-day-lines-"};
  support::write_file(dir.path() / "journal.txt", journal_of(stays));
  const auto run = support::run_in(dir.path(), {"report", "day", "2026-12-24", "--csv"});
  ASSERT_EQ(run.status, 0) << run.err;

  std::vector<std::string> names;
  names.reserve(static_cast<std::size_t>(stays));
  for (int i = 0; i < stays; ++i) names.push_back("G" + std::to_string(i));
  EXPECT_EQ(column(section(run.out, "time,room,first_name"), "first_name"), names);

  const auto receipts = section(run.out, "receipt,");
  std::vector<std::string> numbers{"2", "7"};
  std::vector<std::string> voided{"true", "true"};
  numbers.reserve(numbers.size() + static_cast<std::size_t>(stays));
  voided.reserve(voided.size() + static_cast<std::size_t>(stays));
  for (int i = 0; i < stays; ++i) {
    const int number = earlier_receipts + 1 + i;
    numbers.push_back(std::to_string(number));
    voided.emplace_back(number == 13 || number == 20 ? "true" : "false");
  }
  EXPECT_EQ(column(receipts, "receipt"), numbers);
  EXPECT_EQ(column(receipts, "void"), voided);

  const auto sums = section(run.out, "checkouts,");
  EXPECT_EQ(column(sums, "checkouts"), std::vector<std::string>{std::to_string(stays - 2)});
  EXPECT_EQ(column(sums, "first_receipt"), std::vector<std::string>{"2"});
  EXPECT_EQ(column(sums, "last_receipt"), std::vector<std::string>{std::to_string(earlier_receipts + stays)});
}

// A booking line is some 70 bytes and a checkout's some 100: 40 stays are
// held, 4,000 are past what the report holds of either section.
INSTANTIATE_TEST_SUITE_P(Days, DayOfManyLines,
                         ::testing::Values(day_case{"Held", 40}, day_case{"ReadAgain", 4000}),
                         [](const auto& each) { return std::string(each.param.name); });

}  // namespace
