// The UTF-8 shapes the console reads: the length a lead byte announces and
// the continuation bytes, each range tested at its bounds and just past them,
// and whole characters at the end of a text.

#include "console/utf8.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace console {

namespace {

struct byte_case {
  const char* name;
  unsigned char byte;
  std::size_t lead_length;
  bool continuation;
};

class Utf8Byte : public ::testing::TestWithParam<byte_case> {};

TEST_P(Utf8Byte, AnnouncesItsLengthAndSaysWhetherItContinues) {
  EXPECT_EQ(utf8_lead_length(GetParam().byte), GetParam().lead_length);
  EXPECT_EQ(is_utf8_continuation(GetParam().byte), GetParam().continuation);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, Utf8Byte,
    ::testing::Values(
        byte_case{"Nul", 0x00, 0, false}, byte_case{"HighestAscii", 0x7F, 0, false},
        byte_case{"LowestContinuation", 0x80, 0, true}, byte_case{"HighestContinuation", 0xBF, 0, true},
        byte_case{"OverlongLeadC0", 0xC0, 0, false}, byte_case{"OverlongLeadC1", 0xC1, 0, false},
        byte_case{"LowestTwoByteLead", 0xC2, 2, false}, byte_case{"HighestTwoByteLead", 0xDF, 2, false},
        byte_case{"LowestThreeByteLead", 0xE0, 3, false}, byte_case{"HighestThreeByteLead", 0xEF, 3, false},
        byte_case{"LowestFourByteLead", 0xF0, 4, false}, byte_case{"HighestFourByteLead", 0xF4, 4, false},
        byte_case{"PastTheHighestLead", 0xF5, 0, false}, byte_case{"Highest", 0xFF, 0, false}),
    [](const auto& test) { return std::string(test.param.name); });

struct text_case {
  const char* name;
  std::string_view text;
  std::size_t at;
  std::size_t length;
};

class Utf8Length : public ::testing::TestWithParam<text_case> {};

TEST_P(Utf8Length, IsTheWholeCharacterAtItsPlaceOrNothing) {
  EXPECT_EQ(utf8_length(GetParam().text, GetParam().at), GetParam().length);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Utf8Length,
    ::testing::Values(text_case{"Ascii", "a", 0, 0}, text_case{"TwoBytesAfterAscii", "a\xc3\xab", 1, 2},
                      // A character that ends with the text, and one that the text cuts short.
                      text_case{"ThreeBytesAtTheEnd", "x\xe2\x82\xac", 1, 3},
                      text_case{"ThreeBytesCutByTheEnd", "x\xe2\x82", 1, 0},
                      text_case{"FourBytesAtTheEnd", "\xf0\x9f\x8f\xa8", 0, 4},
                      text_case{"FourBytesCutByTheEnd", "\xf0\x9f\x8f", 0, 0},
                      text_case{"TwoBytesCutByTheEnd", "\xc3", 0, 0},
                      text_case{"FromAContinuationByte", "\xc3\xab", 1, 0}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace

}  // namespace console
