// How the screens show a stored word: each control character as one '?',
// every other character, UTF-8 ones included, as it is stored.

#include "console/shown_word.h"

#include <gtest/gtest.h>

#include <string>

namespace console {

namespace {

struct word_case {
  const char* name;
  std::string stored;
  std::string shown;
};

class ShownWord : public ::testing::TestWithParam<word_case> {};

TEST_P(ShownWord, ShowsEachControlCharacterAsOneQuestionMark) {
  EXPECT_EQ(shown_word(GetParam().stored), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Words, ShownWord,
    ::testing::Values(word_case{"Plain", "Anna", "Anna"}, word_case{"Empty", "", ""},
                      // C0 from its first to its last, and DEL; a blank and a tilde stay.
                      word_case{"C0AndDel",
                                std::string("a\x00"
                                            "b\x1f"
                                            "c\x7f"
                                            "d",
                                            7),
                                "a?b?c?d"},
                      word_case{"AroundTheC0Bounds", "\x20~\x7e", " ~~"},
                      word_case{"WindowTitle", "\x1b]2;Owned\x07", "?]2;Owned?"},
                      word_case{"CursorMove", "\x1b[2J\x1b[H", "?[2J?[H"},
                      // Raw C1 bytes, as an 8-bit terminal reads them: 0x9B is CSI.
                      word_case{"RawC1",
                                "\x80x\x9b"
                                "2J\x9f",
                                "?x?2J?"},
                      word_case{"JustPastRawC1", "\xa0", "\xa0"},
                      // U+0080 to U+009F in UTF-8 are control characters too; U+00A0 is not.
                      word_case{"Utf8C1",
                                "\xc2\x80\xc2\x9b"
                                "2J\xc2\x9f",
                                "??2J?"},
                      word_case{"Utf8JustPastC1", "\xc2\xa0", "\xc2\xa0"},
                      word_case{"Utf8Letters", "Zo\xc3\xab-\xe2\x82\xac-\xf0\x9f\x8f\xa8",
                                "Zo\xc3\xab-\xe2\x82\xac-\xf0\x9f\x8f\xa8"},
                      // Continuation bytes 0x80 to 0x9F outside a whole character are raw C1.
                      word_case{"TruncatedCharacter", "\xe2\x82", "\xe2?"},
                      word_case{"OverlongForm", "\xc0\x80", "\xc0?"},
                      word_case{"Surrogate", "\xed\xa0\x80", "\xed\xa0?"},
                      word_case{"PastU10FFFF", "\xf4\x90\x80\x80", "\xf4???"},
                      word_case{"LoneContinuation", "\x85", "?"},
                      // Each bound of the lead bytes and of the later bytes' ranges, a character at
                      // it and the bytes just past it. Whether bytes make a character shows in
                      // those of 0x80 to 0x9F, which alone are raw C1. Thai and Devanagari
                      // letters start with E0.
                      word_case{"LowestTwoByteLead", "\xc2\xa9", "\xc2\xa9"},
                      word_case{"BelowTheLowestTwoByteLead", "\xc1\x81", "\xc1?"},
                      word_case{"HighestTwoByteLead", "\xdf\x80", "\xdf\x80"},
                      word_case{"SecondByteBelowItsRange", "\xc3\x7f", "\xc3?"},
                      word_case{"SecondByteAboveItsRange", "\xe2\xc0\x80", "\xe2\xc0?"},
                      word_case{"Thai", "\xe0\xb8\x81\xe0\xb8\xb2", "\xe0\xb8\x81\xe0\xb8\xb2"},
                      word_case{"Devanagari", "\xe0\xa4\x85", "\xe0\xa4\x85"},
                      word_case{"LowestThreeByteCharacter", "\xe0\xa0\x80", "\xe0\xa0\x80"},
                      word_case{"OverlongThreeByteForm", "\xe0\x9f\xbf", "\xe0?\xbf"},
                      word_case{"LastBeforeTheSurrogates", "\xed\x9f\xbf", "\xed\x9f\xbf"},
                      word_case{"HighestThreeByteLeadAndSecondByte", "\xef\xbf\x80", "\xef\xbf\x80"},
                      word_case{"ThirdByteAboveItsRange", "\xe2\x82\xc0", "\xe2?\xc0"},
                      word_case{"LowestFourByteCharacter", "\xf0\x90\x80\x80", "\xf0\x90\x80\x80"},
                      word_case{"OverlongFourByteForm", "\xf0\x8f\xbf\xbf", "\xf0?\xbf\xbf"},
                      word_case{"HighestCharacter", "\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"},
                      word_case{"PastTheHighestLead", "\xf5\x80\x80\x80", "\xf5???"},
                      word_case{"FourthByteBelowItsRange", "\xf0\x9f\x8f\x7f", "\xf0???"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace

}  // namespace console
