// A receipt printed again says which credit note refunded it, whichever way
// it is asked for; a receipt never refunded, and the credit note itself, say
// nothing of the kind.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_run.h"
#include "files.h"
#include "scoped_temp_dir.h"

namespace {

// Receipt 1 refunded by credit note 3 (and by a second credit note 4 written
// by hand, which the first one outranks); receipt 2 never refunded.
constexpr const char* journal =
    "2026-12-24T09:00:00+01:00 bob pts/2 checkout 1 1 301 Di Eve Nice 778 D 100 2 200 0 30 10 240\n"
    "2026-12-24T10:00:00+01:00 bob pts/2 checkout 2 1 302 Al Fox Rome 779 S 100 1 100 0 15 5 120\n"
    "2026-12-25T12:00:00+01:00 ann pts/1 refund 3 1 1 301 Di Eve Nice 778 D 100 2 -200 0 -30 -10 -240 twice\n"
    "2026-12-25T12:05:00+01:00 ann pts/1 refund 4 1 1 301 Di Eve Nice 778 D 100 2 -200 0 -30 -10 -240 "
    "again\n";

struct printed_case {
  const char* name;
  std::vector<std::string> words;
  const char* last_line;  ///< the printed receipt's last line
};

class PrintedReceipt : public ::testing::TestWithParam<printed_case> {};

TEST_P(PrintedReceipt, EndsWithTheCreditNoteThatRefundedIt) {
  const printed_case& c = GetParam();
  const support::scoped_temp_dir dir{"hotel-receipt-refunded-"};
  support::write_file(dir.path() / "journal.txt", journal);
  const auto run = support::run_in(dir.path(), c.words);
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_TRUE(run.out.ends_with('\n')) << run.out;
  const std::string body = run.out.substr(0, run.out.size() - 1);
  EXPECT_EQ(body.substr(body.rfind('\n') + 1), c.last_line) << run.out;
}

INSTANTIATE_TEST_SUITE_P(
    Receipts, PrintedReceipt,
    ::testing::Values(printed_case{"Refunded", {"receipt", "1"}, "Refunded by credit note No. 3"},
                      printed_case{"NeverRefunded", {"receipt", "2"}, "Total : 120.00"},
                      printed_case{"TheCreditNoteItself", {"receipt", "3"}, "Total : -240.00"},
                      // No receipt was taken at this terminal: the newest
                      // checkout of any is receipt 2.
                      printed_case{"LastOfAnyTerminal", {"receipt", "last"}, "Total : 120.00"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(PrintedReceipt, TheNewestReceiptSaysItsCreditNoteToo) {
  const support::scoped_temp_dir dir{"hotel-receipt-refunded-"};
  support::write_file(
      dir.path() / "journal.txt",
      "2026-12-24T09:00:00+01:00 bob pts/2 checkout 1 1 301 Di Eve Nice 778 D 100 2 200 0 30 10 "
      "240\n"
      "2026-12-25T12:00:00+01:00 ann pts/1 refund 2 1 1 301 Di Eve Nice 778 D 100 2 -200 0 -30 "
      "-10 -240 twice\n");
  const auto run = support::run_in(dir.path(), {"receipt", "last"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.out.starts_with("Receipt No. 1 ")) << run.out;
  EXPECT_TRUE(run.out.ends_with("Total : 240.00\nRefunded by credit note No. 2\n")) << run.out;
}

}  // namespace
