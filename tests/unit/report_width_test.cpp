// The columns a report gives a word, as a terminal draws it: two for a letter
// of the scripts drawn wide (漢字), one for any other; a cut word keeps to its
// column with the marker, and a row of wide words keeps its columns aligned.

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "report/reads/document.h"

namespace {

using report::kind;
using report::row_value;
using report::section_column;

TEST(ReportWidth, WideLettersTakeTwoColumns) {
  struct width_case {
    const char* text;
    std::size_t columns;
  };
  const width_case cases[] = {
      {"abc", 3},
      {"\xc3\x85se", 3},                // Åse
      {"\xe6\xbc\xa2\xe5\xad\x97", 4},  // 漢字
      {"a\xe6\xbc\xa2", 3},             // a漢
      {"\xef\xbd\xb6", 1},              // ｶ, U+FF76, a halfwidth form
      {"\xed\x95\x9c", 2},              // 한
      {"\xf0\x9f\x98\x80", 2},          // U+1F600
      {"\xfc", 1},                      // a byte that starts no character
      // The bounds of the wide ranges, from both sides.
      {"\xe1\x85\x9f", 2},  // U+115F, the last wide Hangul initial
      {"\xe1\x85\xa0", 1},  // U+1160
      {"\xe3\x80\xbe", 2},  // U+303E
      {"\xe3\x80\xbf", 1},  // U+303F
      {"\xea\x93\x8f", 2},  // U+A4CF, the last of Yi
      {"\xea\x93\x90", 1},  // U+A4D0
      {"\xef\xbd\xa0", 2},  // U+FF60, the last fullwidth form
      {"\xef\xbd\xa1", 1},  // U+FF61, the first halfwidth one
  };
  for (const width_case& c : cases) EXPECT_EQ(report::columns_of(c.text), c.columns) << c.text;
}

TEST(ReportWidth, ACutWordKeepsToItsColumns) {
  const std::string kanji = "\xe6\xbc\xa2\xe5\xad\x97\xe6\xbc\xa2\xe5\xad\x97";  // 漢字漢字, 8 columns
  EXPECT_EQ(report::cut_to(kanji, 8), kanji);
  EXPECT_EQ(report::cut_to(kanji, 7), "\xe6\xbc\xa2\xe5\xad\x97\xe6\xbc\xa2~");  // 漢字漢~, 7 columns
  // The third letter would take the marker's column: a column is left empty.
  EXPECT_EQ(report::cut_to(kanji, 6), "\xe6\xbc\xa2\xe5\xad\x97~");
  EXPECT_EQ(report::cut_to(kanji, 1), "~");
  EXPECT_EQ(report::cut_to("ab\xe6\xbc\xa2", 3), "ab~");
  for (std::size_t room = 1; room <= 8; ++room) {
    EXPECT_LE(report::columns_of(report::cut_to(kanji, room)), room);
  }
}

TEST(ReportWidth, ARowOfWideWordsStaysAligned) {
  constexpr std::array<section_column, 3> columns{{
      {"name", "Name", kind::word, 6},
      {"city", "City", kind::word, 6},
      {"count", "Count", kind::count, 5},
  }};
  std::ostringstream out;
  report::document doc(out, report::form::text);
  doc.begin_section("rows", "Rows", columns);
  doc.row(std::array<row_value, 3>{std::string("\xe6\xbc\xa2\xe5\xad\x97"), std::string("abcdefgh"),
                                   std::int64_t{1}});
  doc.row(std::array<row_value, 3>{std::string("\xe6\xbc\xa2\xe5\xad\x97\xe6\xbc\xa2\xe5\xad\x97"),
                                   std::string("Oslo"), std::int64_t{2}});
  doc.finish();
  EXPECT_EQ(out.str(),
            "Rows\n\n"
            "Name   City   Count\n"
            "-------------------\n"
            "\xe6\xbc\xa2\xe5\xad\x97   abcde~     1\n"
            "\xe6\xbc\xa2\xe5\xad\x97~  Oslo       2\n");
}

}  // namespace
