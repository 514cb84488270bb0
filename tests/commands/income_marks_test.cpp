// `hotel report income` marks a reversal with the charge it reverses and the
// charge with its reversal, a reversal of a reversal both; the charges are
// numbered as the report lists them, past those of a file older than the
// journal, and a record that is not the one the journal's line appended is
// not marked.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "command_run.h"
#include "files.h"
#include "scoped_temp_dir.h"

namespace {

using nlohmann::json;
using support::run_in;

class IncomeMarks : public ::testing::Test {
 protected:
  support::run_result run(const std::vector<std::string>& args) { return run_in(dir.path(), args); }

  support::scoped_temp_dir dir{"hotel-income-"};
};

TEST_F(IncomeMarks, AReversalAndTheChargeItReversesInEachForm) {
  support::write_file(dir / "shipping.txt", "Taxi 100 10\nShipper 10 11\n");
  // Charge 3 reverses 2, charge 4 reverses that reversal, charge 5 reverses 1.
  for (const char* charge : {"2", "3", "1"}) {
    const auto reversed = run({"reverse", "charge", charge, "--reason", "x"});
    ASSERT_EQ(reversed.status, 0) << reversed.err;
  }
  const auto text = run({"report", "income"});
  EXPECT_EQ(text.status, 0) << text.err;
  EXPECT_NE(text.out.find("Branch           Amount    Hotel fee\n"
                          "------------------------------------\n"
                          "Taxi             100.00        10.00\n"
                          "     reversed by charge 5\n"
                          "Shipper           10.00        11.00\n"
                          "     reversed by charge 3\n"
                          "Shipper          -10.00       -11.00\n"
                          "     reverses charge 2  reversed by charge 4\n"
                          "Shipper           10.00        11.00\n"
                          "     reverses charge 3\n"
                          "Taxi            -100.00       -10.00\n"
                          "     reverses charge 1\n"
                          "\n"),
            std::string::npos)
      << text.out;
  const auto csv = run({"report", "income", "--csv"});
  EXPECT_EQ(csv.out.substr(0, csv.out.find("\r\n\r\n")),
            "branch,amount,fee,reverses,reversed_by\r\n"
            "Taxi,100,10,,5\r\n"
            "Shipper,10,11,,3\r\n"
            "Shipper,-10,-11,2,4\r\n"
            "Shipper,10,11,3,\r\n"
            "Taxi,-100,-10,1,");
  const json doc = json::parse(run({"report", "income", "--json"}).out);
  EXPECT_TRUE(doc.at("charges").at(0).at("reverses").is_null());
  EXPECT_EQ(doc.at("charges").at(0).at("reversed_by"), 5);
  EXPECT_EQ(doc.at("charges").at(2).at("reverses"), 2);
  EXPECT_EQ(doc.at("charges").at(2).at("reversed_by"), 4);
}

TEST_F(IncomeMarks, ChargesOlderThanTheJournalComeFirst) {
  // A journal without opening lines, begun after charge 1 was stored.
  support::write_file(dir / "shipping.txt", "Taxi 1 0.1\nTaxi 100 10\nTaxi -100 -10\n");
  support::write_file(dir / "journal.txt",
                      "2026-12-24T10:00:00+01:00 ann pts/1 charge Taxi 100 10\n"
                      "2026-12-24T10:05:00+01:00 ann pts/1 reverse 2 Taxi -100 -10 x\n");
  const auto csv = run({"report", "income", "--csv"});
  EXPECT_EQ(csv.status, 0) << csv.err;
  EXPECT_EQ(csv.out.substr(0, csv.out.find("\r\n\r\n")),
            "branch,amount,fee,reverses,reversed_by\r\n"
            "Taxi,1,0.1,,\r\n"
            "Taxi,100,10,,3\r\n"
            "Taxi,-100,-10,2,");
}

TEST_F(IncomeMarks, ARecordNotAsTheJournalHasItIsNotMarked) {
  // The reversed charge edited by hand, then the reversal itself.
  for (const char* shipping :
       {"Taxi 100 10\nTaxi 90 9\nTaxi -100 -10\n", "Taxi 100 10\nTaxi 100 10\nTaxi -90 -9\n"}) {
    support::write_file(dir / "shipping.txt", shipping);
    support::write_file(dir / "journal.txt",
                        "2026-12-24T10:00:00+01:00 ann pts/1 charge Taxi 100 10\n"
                        "2026-12-24T10:01:00+01:00 ann pts/1 charge Taxi 100 10\n"
                        "2026-12-24T10:05:00+01:00 ann pts/1 reverse 2 Taxi -100 -10 x\n");
    const auto csv = run({"report", "income", "--csv"});
    EXPECT_EQ(csv.out.find(",2,"), std::string::npos) << csv.out;
    EXPECT_EQ(csv.out.find(",3\r\n"), std::string::npos) << csv.out;
  }
}

}  // namespace
