// How the screens show a stored word: each control character as one '?',
// every other character, UTF-8 ones included, as it is stored.

#include <gtest/gtest.h>

#include <string>

#include "screens/common.h"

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
                      word_case{"LoneContinuation", "\x85", "?"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
