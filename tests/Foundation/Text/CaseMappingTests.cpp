/*
 * Checks lower, upper and title casing by locale, and two foldings that make texts comparable
 * whatever their case. The locale matters where languages disagree, above all for the Turkish
 * dotted and dotless i; an empty one gives the general rules. folded drops accents too, for
 * search, while caseFolded keeps them. Mapping can change a text's length, and ill-formed UTF-8
 * comes out as U+FFFD instead of failing.
 */
#include <gtest/gtest.h>

#include "Text/CaseMapping.hpp"

namespace tolvex::text {
namespace {

TEST(CaseMapping, MapsByLocale) {
    struct Case {
        const char* text;
        const char* locale;
        const char* lower;
        const char* upper;
    };
    for (auto [text, locale, lower, upper] :
         {Case{"Istanbul İzmir", "", "istanbul i\u0307zmir", "ISTANBUL İZMIR"},
          Case{"Istanbul İzmir", "tr", "ıstanbul izmir", "ISTANBUL İZMİR"},
          Case{"istanbul", "tr", "istanbul", "İSTANBUL"}, Case{"istanbul", "tr_TR", "istanbul", "İSTANBUL"},
          Case{"istanbul", "tr-TR", "istanbul", "İSTANBUL"}, Case{"istanbul", "en", "istanbul", "ISTANBUL"},
          Case{"straße", "", "straße", "STRASSE"},
          Case{"ΟΔΟΣ ΟΔΟΣ", "", "\u03BF\u03B4\u03BF\u03C2 \u03BF\u03B4\u03BF\u03C2", "ΟΔΟΣ ΟΔΟΣ"},  // final sigma
          Case{"Привіт Ї", "uk", "привіт ї", "ПРИВІТ Ї"}, Case{"", "", "", ""}}) {
        EXPECT_EQ(lowercased(text, locale), lower) << text << " in " << locale;
        EXPECT_EQ(uppercased(text, locale), upper) << text << " in " << locale;
    }
}

TEST(CaseMapping, CapitalizesEachWord) {
    struct Case {
        const char* text;
        const char* locale;
        const char* expected;
    };
    // The rest of each word is lowered, so "wORLD" gives "World", while runs of spaces stay as
    // they are.
    for (auto [text, locale, expected] :
         {Case{"hello wORLD", "", "Hello World"}, Case{"привіт, світе!", "", "Привіт, Світе!"},
          Case{"istanbul", "tr", "İstanbul"}, Case{"istanbul", "", "Istanbul"},
          Case{"  two  spaces", "", "  Two  Spaces"},
          Case{"ǆungla", "", "ǅungla"}}) {  // the title-case form of a digraph
        EXPECT_EQ(capitalized(text, locale), expected) << text;
    }
}

TEST(CaseMapping, MapsTheFirstCharacterAlone) {
    struct Case {
        const char* text;
        const char* locale;
        const char* upper;
        const char* lower;
    };
    // The remainder is left alone: "Today AT" lowers to "today AT", keeping its last capitals. ß
    // grows into two letters, and a text that is empty or starts with a digit comes back
    // unchanged.
    const Case cases[] = {
        {"июнь 2026 г.", "ru", "Июнь 2026 г.", "июнь 2026 г."},
        {"Today AT", "en", "Today AT", "today AT"},
        {"istanbul", "tr", "\u0130stanbul", "istanbul"},
        {"e\u0301t\u00e9", "fr", "E\u0301t\u00e9", "e\u0301t\u00e9"},  // a character of two code points
        {"ß", "de", "SS", "ß"},
        {"", "en", "", ""},
        {"6月", "ja", "6月", "6月"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(withFirstUppercased(c.text, c.locale), c.upper) << c.text;
        EXPECT_EQ(withFirstLowercased(c.text, c.locale), c.lower) << c.text;
    }
}

TEST(CaseMapping, FoldsCaseAndDiacriticsForSearch) {
    struct Case {
        const char* a;
        const char* b;
    };
    // Both texts must fold to the same one, so ß meets "SS" and a composed é meets e with a
    // combining accent. The Japanese voicing mark is dropped like an accent, which makes ガ match
    // カ.
    for (auto [a, b] : {Case{"Ärger", "arger"}, Case{"straße", "STRASSE"}, Case{"Crème Brûlée", "creme brulee"},
                        Case{"ÉCOLE", "ecole"}, Case{"e\u0301cole", "\u00e9cole"}, Case{"Ёлка", "елка"},
                        Case{"ĄŻUOLAS", "azuolas"}, Case{"İstanbul", "istanbul"}, Case{"ガイド", "カイド"}}) {
        EXPECT_EQ(folded(a), folded(b)) << a << " vs " << b;
    }
    EXPECT_EQ(folded("Crème Brûlée"), "creme brulee");
    EXPECT_EQ(folded("STRASSE"), "strasse");
    EXPECT_NE(folded("cafe"), folded("cafes"));
    EXPECT_NE(folded("ø"), folded("o"));  // a letter of its own, not o with a mark
}

TEST(CaseMapping, FoldingWithALocaleLowerCasesByItsRules) {
    EXPECT_EQ(folded("ISPARTA", "tr"), "ısparta");
    EXPECT_EQ(folded("ISPARTA"), "isparta");
    EXPECT_EQ(folded("İZMİR", "tr"), folded("izmir"));
}

TEST(CaseMapping, CaseOnlyFoldingKeepsAccents) {
    struct Case {
        const char* a;
        const char* b;
        const char* locale;
        bool alike;
    };
    for (auto [a, b, locale, alike] : {
             Case{"ÉTÉ", "été", "", true},
             Case{"Été", "ete", "", false},
             Case{"STRASSE", "straße", "", true},
             Case{"МОСКВА", "москва", "ru", true},
             Case{"ёлка", "елка", "ru", false},
             Case{"ISPARTA", "ısparta", "tr", true},
             Case{"ISPARTA", "isparta", "tr", false},
             Case{"ISPARTA", "isparta", "en", true},
             Case{"e\u0301", "\u00C9", "", true},  // decomposed and composed are one text
             Case{"東京", "東京", "ja", true},
             Case{"😀 OK", "😀 ok", "", true},
         }) {
        EXPECT_EQ(caseFolded(a, locale) == caseFolded(b, locale), alike) << a << " vs " << b << " in " << locale;
    }
}

TEST(CaseMapping, IllFormedUtf8BecomesReplacementCharacters) {
    // The literal is split because a hex escape takes in every hex digit after it, so "\xFFB"
    // would be read as one number.
    EXPECT_EQ(lowercased("A\xFF"
                         "B"),
              "a\uFFFDb");
    // These are the first two bytes of a three-byte sequence; together they become one replacement
    // character, not two.
    EXPECT_EQ(uppercased("\xE2\x82"), "\uFFFD");
    // C3 needs a continuation byte and "A" is none, so C3 alone is replaced and the letter is
    // still read and lowered.
    EXPECT_EQ(folded("\xC3"
                     "A"),
              "\uFFFDa");
    EXPECT_EQ(caseFolded("\xC3"
                         "A"),
              "\uFFFDa");
}

}  // namespace
}  // namespace tolvex::text
