// Letters compared without their case, by code point on UTF-8.

#include "data/records/text_fold.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

struct fold_case {
  std::string_view text;
  std::string_view folded;
};

TEST(Folded, GivesEachLetterOfTheRangesItsSmallForm) {
  for (const auto& [text, folded] : {
           fold_case{"ANN Lee 555-12", "ann lee 555-12"},
           fold_case{"@[`{", "@[`{"},                      // the neighbours of A-Z and a-z
           fold_case{"ÀÖØÞ", "àöøþ"},                      // Latin-1, the bounds of both runs
           fold_case{"×÷ß", "×÷ß"},                        // no case: times, divide, sharp s
           fold_case{"µ", "μ"},                            // micro sign: Greek mu
           fold_case{"ĀāĮįĲĳĹĺŇňŊŋŶŷ", "āāįįĳĳĺĺňňŋŋŷŷ"},  // Latin Extended-A pairs
           fold_case{"ŸŹżŽſ", "ÿźżžs"},
           fold_case{"İı", "İı"},  // the dotted and dotless i have no one-letter folding
           fold_case{"ΑΩΆΈΊΌΎΏ", "αωάέίόύώ"},
           fold_case{"ΣΟΦΟΣ ς", "σοφοσ σ"},  // final sigma compares as sigma
           fold_case{"ΪΫ", "ϊϋ"}, fold_case{"ϐϑϕϖϰϱϴϵ", "βθφπκρθε"},
           fold_case{"ЀЏАЯ", "ѐџая"},  // Cyrillic, the bounds of both runs
           fold_case{"ИВАНОВ Ёлкин", "иванов ёлкин"}, fold_case{"ѠѡҊӀӁӂӐӿ", "ѡѡҋӏӂӂӑӿ"},
           fold_case{"日本 Ω", "日本 ω"},                      // three-byte letters are kept
           fold_case{"\xC3\x28\xFF\xC3", "\xC3\x28\xFF\xC3"},  // bytes that are not UTF-8 are kept
       }) {
    EXPECT_EQ(data::folded(text), folded) << text;
  }
}

TEST(ContainsFolded, FindsTheTextWhateverTheCase) {
  struct contains_case {
    std::string_view text;
    std::string_view wanted;
    bool found;
  };
  for (const auto& [text, wanted, found] : {
           contains_case{"Müller", "MÜL", true},
           contains_case{"MÜLLER", "müller", true},
           contains_case{"Muller", "mül", false},  // a letter with a mark is another letter
           contains_case{"Петров", "ПЕТР", true},
           contains_case{"Kay", "", true},
           contains_case{"Kay", "kaye", false},
       }) {
    EXPECT_EQ(data::contains_folded(text, data::folded(wanted)), found) << text << " / " << wanted;
  }
}

}  // namespace
