// The reports read from the journal, through the built program: the journal
// of one room keeps every line that names it and no other, however many of
// its numbers equal the room's; the receipts come in number order, a credit
// note among the checkouts, whatever order the journal holds them in.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "command_run.h"
#include "files.h"
#include "scoped_temp_dir.h"

namespace {

using nlohmann::json;

constexpr std::string_view at = "2026-12-24T10:00:00+01:00 ann pts/1 ";

std::string journal_of(const std::vector<std::string_view>& lines) {
  std::string text;
  for (const auto line : lines) text += std::string(at) + std::string(line) + '\n';
  return text;
}

/// The report's JSON over a folder holding only `journal`.
json report_over(const std::string& journal, const std::vector<std::string>& args) {
  const support::scoped_temp_dir dir{"hotel-journal-reports-"};
  support::write_file(dir.path() / "journal.txt", journal);
  const auto run = support::run_in(dir.path(), args);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  return json::parse(run.out);
}

TEST(RoomJournal, KeepsEachLineThatNamesTheRoomAndNoOther) {
  // Room 150's line has the room's number in every numeric field; room
  // 151's has it in all but its room number.
  const std::string journal = journal_of({
      "booking 150 Ann Lee Rome 150 S 150 150",
      "booking 151 Bo Kay Rome 150 S 150 150",
      "charge Taxi 150 15",
  });
  const json lines = report_over(journal, {"report", "journal", "--json", "--room", "150"}).at("journal");
  ASSERT_EQ(lines.size(), 1U) << lines.dump();
  EXPECT_EQ(lines.at(0).at("kind"), "booking");
  EXPECT_EQ(lines.at(0).at("rooms"), "150");

  const json other = report_over(journal, {"report", "journal", "--json", "--room", "151"}).at("journal");
  ASSERT_EQ(other.size(), 1U) << other.dump();
  EXPECT_EQ(other.at(0).at("rooms"), "151");
}

struct receipts_case {
  const char* name;
  std::vector<std::string_view> lines;
};

class ReceiptsReport : public ::testing::TestWithParam<receipts_case> {};

TEST_P(ReceiptsReport, ListsTheReceiptsInNumberOrder) {
  const json receipts =
      report_over(journal_of(GetParam().lines), {"report", "receipts", "--json"}).at("receipts");
  std::vector<int> numbers;
  for (const json& r : receipts) numbers.push_back(r.at("receipt").get<int>());
  EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3})) << receipts.dump();
}

constexpr std::string_view checkout_1 = "checkout 1 1 101 Ann Lee Rome 555 S 150 3 450 0 67.5 22.5 540";
constexpr std::string_view credit_2 =
    "refund 2 1 1 101 Ann Lee Rome 555 S 150 3 -450 0 -67.5 -22.5 -540 charged_twice";
constexpr std::string_view checkout_3 = "checkout 3 1 102 Bo Kay Rome 555 S 100 1 100 0 15 5 120";

INSTANTIATE_TEST_SUITE_P(
    JournalOrders, ReceiptsReport,
    ::testing::Values(receipts_case{"AsNumbered", {checkout_1, credit_2, checkout_3}},
                      receipts_case{"CreditNoteLast", {checkout_1, checkout_3, credit_2}},
                      receipts_case{"CreditNoteFirst", {credit_2, checkout_1, checkout_3}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
