// The output of the reports: CSV fields, reals in fixed notation, and the
// three forms of one document.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "report/reads/document.h"

namespace {

using report::kind;
using report::row_value;
using report::section_column;

// The helpers csv_field and fixed_real are checked on single values, and then whole documents are
// written to string streams. A document is given a section, then that section's rows, and is
// finished last. The function written does this once for a chosen form, so the text, CSV and JSON
// tests compare the same rows. Text and CSV are matched byte for byte, while JSON is parsed back.
TEST(CsvField, NeutralisesFormulasAndQuotesWhereNeeded) {
  struct csv_case {
    std::string_view text;
    std::string_view field;
  };
  // The 12 must follow the number of rows: a larger one would add empty rows that pass unseen.
  // "=a,b" needs both treatments, the apostrophe before the sign and then quotes around the whole
  // for its comma.
  for (const auto& [text, field] : std::array<csv_case, 12>{{
           {"Oslo", "Oslo"},
           {"", ""},
           {"=SUM(A1)", "'=SUM(A1)"},
           {"+47", "'+47"},
           {"-1", "'-1"},
           {"@home", "'@home"},
           {"\tx", "'\tx"},
           {"a=b", "a=b"},  // only a leading sign makes a formula
           {"a,b", "\"a,b\""},
           {"say \"hi\"", "\"say \"\"hi\"\"\""},
           {"two\r\nlines", "\"two\r\nlines\""},
           {"=a,b", "\"'=a,b\""},
       }}) {
    EXPECT_EQ(report::csv_field(text), field) << text;
  }
}

// Without a second argument a number shows no padding zeros; with 2 it gets exactly two decimals.
TEST(FixedReal, NeverAnExponent) {
  EXPECT_EQ(report::fixed_real(150), "150");
  EXPECT_EQ(report::fixed_real(0.1), "0.1");
  EXPECT_EQ(report::fixed_real(1234567.5), "1234567.5");
  EXPECT_EQ(report::fixed_real(1e20), "100000000000000000000");
  EXPECT_EQ(report::fixed_real(1e-7), "0.0000001");
  EXPECT_EQ(report::fixed_real(1e20, 2), "100000000000000000000.00");
  EXPECT_EQ(report::fixed_real(2.005, 2), "2.00");  // 2.005 is 2.00499999... as a double
  // The value rounds to zero, and the minus sign must go with it.
  EXPECT_EQ(report::fixed_real(-0.001, 2), "0.00");
  EXPECT_EQ(report::fixed_real(-1.5, 2), "-1.50");
  // The largest double still fits its buffer.
  EXPECT_EQ(report::fixed_real(std::numeric_limits<double>::max()).size(), 309U);
}

// The first name is the key in CSV and JSON, the second the heading in text. The true on note
// moves it below the row in text.
constexpr std::array<section_column, 4> columns{{
    {"name", "Name", kind::word, 6},
    {"count", "Count", kind::count, 5},
    {"amount", "Amount", kind::amount, 8},
    {"note", "note", kind::word, 0, true},
}};

std::string written(report::form how) {
  std::ostringstream out;
  report::document doc(out, how);
  doc.begin_section("rows", "Rows", columns);
  doc.row(std::array<row_value, 4>{std::string("=a,b"), std::int64_t{3}, 1e21, std::string("x")});
  // An empty row_value is a missing value, and the word begins with an escape byte a terminal
  // would act on.
  doc.row(std::array<row_value, 4>{std::string("\x1b[2J"), row_value{}, -2.5, row_value{}});
  // A section without rows must still appear in each form.
  doc.begin_section("empty", "Empty", columns);
  doc.finish();
  return out.str();
}

// The amount of 25 characters overruns its column of 8 and is printed whole. The escape byte turns
// into "?" and a missing value into "-".
TEST(Document, TextAlignsColumnsAndPutsTheRestBelow) {
  EXPECT_EQ(written(report::form::text),
            "Rows\n"
            "\n"
            "Name   Count   Amount\n"
            "---------------------\n"
            "=a,b       3 1000000000000000000000.00\n"
            "     note x\n"
            "?[2J       -    -2.50\n"
            "     note -\n"
            "\n"
            "Empty\n"
            "\n"
            "Name   Count   Amount\n"
            "---------------------\n");
}

// Here note is an ordinary field, a missing value is empty, and amounts are not padded to two
// decimals.
TEST(Document, CsvHasAHeaderPerSectionAndCrlf) {
  EXPECT_EQ(written(report::form::csv),
            "name,count,amount,note\r\n"
            "\"'=a,b\",3,1000000000000000000000,x\r\n"
            "\x1b[2J,,-2.5,\r\n"
            "\r\n"
            "name,count,amount,note\r\n");
}

TEST(Document, JsonIsOneDocumentWithNumbersAsNumbers) {
  const auto doc = nlohmann::json::parse(written(report::form::json));
  ASSERT_EQ(doc.at("rows").size(), 2U);
  EXPECT_EQ(doc.at("rows").at(0).at("name"), "=a,b");
  EXPECT_EQ(doc.at("rows").at(0).at("count"), 3);
  EXPECT_EQ(doc.at("rows").at(0).at("amount").get<double>(), 1e21);
  EXPECT_EQ(doc.at("rows").at(1).at("name"), "\x1b[2J");
  EXPECT_TRUE(doc.at("rows").at(1).at("count").is_null());
  EXPECT_EQ(doc.at("empty"), nlohmann::json::array());
  // Without any section the JSON must still be a complete object.
  std::ostringstream none;
  report::document(none, report::form::json).finish();
  EXPECT_EQ(none.str(), "{}\n");
}

TEST(Document, ValuesBelowARowKeepTo80Columns) {
  constexpr std::array<section_column, 4> wide{{
      {"room", "Room", kind::count, 4},
      {"a", "first", kind::word, 0, true},
      {"b", "second", kind::word, 0, true},
      {"c", "third", kind::word, 0, true},
  }};
  // "     first " is 11 bytes, "  second " 9: 11 + 30 + 9 + 30 is 80, and one byte more is 81.
  const std::string thirty(30, 'x');
  // With 31 letters the second value moves down and shares its line with the third, so there are
  // two lines below the row either way.
  for (const auto& [b, on_first_line] : {std::pair{thirty, true}, std::pair{thirty + "y", false}}) {
    std::ostringstream out;
    report::document doc(out, report::form::text);
    doc.begin_section("rows", "Rows", wide);
    doc.row(std::array<row_value, 4>{std::int64_t{1}, thirty, b, std::string("z")});
    doc.finish();
    const std::string text = out.str();
    // The row itself is "   1", and the 6 skips it with both its newlines.
    const std::string below = text.substr(text.find("\n   1\n") + 6);
    EXPECT_EQ(std::count(below.begin(), below.end(), '\n'), 2) << below;
    EXPECT_EQ(below.substr(0, below.find('\n')).find("second") != std::string::npos, on_first_line) << below;
    std::size_t start = 0;
    // The step moves start past the newline before it looks for the next one, so each turn sees
    // one line.
    for (std::size_t end = below.find('\n'); end != std::string::npos;
         end = below.find('\n', start = end + 1)) {
      EXPECT_LE(end - start, 80U) << below;
      EXPECT_TRUE(below.substr(start).starts_with("     ")) << below;
    }
  }
}

}  // namespace
