#include <gtest/gtest.h>

#include "Text/Normalization.hpp"

namespace tolvex {
namespace {

TEST(Normalization, CanonicallyEquivalentTextsComposeAlike) {
    struct Case {
        std::string text, composed;
    };
    for (const auto& [input, expected] : {
             Case{"e\u0301", "\u00E9"},
             Case{"\u212B", "\u00C5"},
             Case{"\u0415\u0308", "\u0401"},  // Cyrillic Е with diaeresis is Ё
             Case{"\u304B\u3099", "\u304C"},  // か with the voicing mark is が
             Case{"ﬁ 👍🏽 日本",
                  "ﬁ 👍🏽 日本"},  // a ligature is only compatibility-equivalent: it stays
             Case{"", ""},
         }) {
        EXPECT_EQ(text::composed(input), expected) << input;
    }
}

}  // namespace
}  // namespace tolvex
