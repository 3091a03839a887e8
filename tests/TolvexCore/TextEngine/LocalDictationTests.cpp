/*
 * Tests the hints added for cleaning up dictated text and the repair of emphasis lost in that
 * cleanup. Hints are built from the spoken part, its language code and two lists in the shared
 * data: languages whose numbers stay in words, and words that mark an amount. Repeated words add a
 * further line. Once the cleaned text is back, keepEmphasis compares it with the part and puts
 * dropped doublings back.
 */
#include <gtest/gtest.h>

#include <set>

#include "Settings/SharedData.hpp"
#include "Text/CaseMapping.hpp"
#include "Text/Trim.hpp"
#include "TextEngine/Assist/LocalDictation.hpp"
#include "support/ModelFileFixtures.hpp"

namespace tolvex {
namespace {

using json = nlohmann::json;
using Code = std::optional<std::string>;

// Each line brings its own leading newline, so hints can be joined directly, numbers first and
// repeats after.
const std::string wordsLine = "\nLeave every number written in words exactly as it is, in words.";
const std::string digitsLine = "\nWrite every amount of money, percentage and date of this text in digits.";

// The argument already holds the quotation marks and the commas between several repeats.
std::string repeatsLine(const std::string& quoted) {
    return "\nIf " + quoted + " is repeated for emphasis, keep it as it is; a stumble is written once.";
}

// Takes raw JSON instead of string vectors so that tests can also pass lists of the wrong shape.
SharedData listing(const json& asSaid, const json& amounts) {
    return test::sharedDataWith(
        {{"presets", {{"DICTATION_NUMBERS_AS_SAID", asSaid}, {"DICTATION_AMOUNT_WORDS", amounts}}}});
}

// Entries work as word beginnings: "рубл" finds both "рублей" and "рубли".
const SharedData shared = listing({"ru", "uk"}, {"рубл", "dollar", "元", "per cent", "Euro"});

// The language is looked up first, and a listed one settles the matter without regard to amounts.
// Otherwise an amount word must begin a word to count, except that it may directly follow a CJK
// character, as in "一百元", where words are not spaced.
TEST(LocalDictation, NumbersAreKeptInWordsForListedLanguagesElseAmountsGoToDigits) {
    struct Case {
        std::string part;
        Code language;
        std::string hints;
    };
    const std::vector<Case> cases{
        {"двести рублей за билет", "ru", wordsLine},  // listed: words, even with an amount
        {"двести рублей за билет", std::nullopt, digitsLine},
        {"двести рублей за билет", "r", digitsLine},  // listed codes match exactly
        {"it costs ten dollars", "en", digitsLine},
        {"it costs ten", "uk", wordsLine},
        {"it costs ten", "en", ""},
        {"Двести РУБЛЕЙ", "en", digitsLine},   // the part is lower-cased
        {"рубли в начале", "en", digitsLine},  // at the start of the part
        {"трубли и дудки", "en", ""},          // the tail of a Cyrillic word
        {"tendollars", "en", ""},              // the tail of a Latin word
        {"трубли и рубли", "en", digitsLine},  // a later hit counts after one that does not
        {"一百元", "zh", digitsLine},          // after a CJK character
        {"ten per cent", "en", digitsLine},    // words may hold spaces
        {"ten Euro", "en", ""},                // an upper-case entry never matches
        {"ten dollarama", "en", digitsLine},   // nothing is asked of the character after a hit
    };
    for (const auto& test : cases)
        EXPECT_EQ(LocalDictation::hints(test.part, test.language, shared), test.hints) << test.part;
}

TEST(LocalDictation, ListsThatAreMissingOrNotTextsCountAsEmpty) {
    // One entry that is not a string voids its whole list: "ru" is present in the first case, yet
    // the words line does not appear.
    for (const auto& broken :
         {listing({"ru", 5}, {"рубл", nullptr}), listing("ru", "рубл"), test::sharedDataWith(json::object())}) {
        EXPECT_EQ(LocalDictation::hints("двести рублей", "ru", broken), "");
    }
    // The lists are judged separately: an empty or broken one leaves the other in force.
    EXPECT_EQ(LocalDictation::hints("двести рублей", "ru", listing(json::array(), {"рубл"})), digitsLine);
    EXPECT_EQ(LocalDictation::hints("двести рублей", "ru", listing({"ru"}, "рубл")), wordsLine);
    // In nlohmann::json a bare {} becomes null, not an empty array, and it counts as an empty list
    // too. The empty word is skipped while "dollar" beside it still works.
    EXPECT_EQ(LocalDictation::hints("ten dollars", "en", listing({}, {"", "dollar"})), digitsLine);
    EXPECT_EQ(LocalDictation::hints("ten", "en", listing({}, {""})), "");  // an empty word names nothing
}

// A repeat is a word, then a comma or a joining word such as "and" or "и", then the same word.
// Case is ignored when comparing, so "Очень, очень" and a later "очень, очень" are quoted once, in
// the first spelling. In the third case "ja und ja" is a fourth repeat and is left out.
TEST(LocalDictation, RepeatsAreQuotedOnceEachAndAtMostThree) {
    struct Case {
        std::string part;
        std::string hints;
    };
    const std::vector<Case> cases{
        {"Очень, очень важно и очень, очень нужно", repeatsLine("\"Очень, очень\"")},
        {"it is very and very good", repeatsLine("\"very and very\"")},
        {"да, да и нет, нет, так и так, ja und ja", repeatsLine("\"да, да\", \"нет, нет\", \"так и так\"")},
        {"это очень, очень важно", repeatsLine("\"очень, очень\"")},
        {"сто, сто рублей", digitsLine + repeatsLine("\"сто, сто\"")},
        {"это оченьочень важно", ""},
        {"very, veryfine", ""},  // the second copy must stand alone
        {"avery, very", ""},     // and so must the first
        {"it is very  very good", ""},
    };
    for (const auto& test : cases)
        EXPECT_EQ(LocalDictation::hints(test.part, std::nullopt, shared), test.hints) << test.part;
}

// The doubling is put back when the cleaned text has exactly as many copies fewer as the part has
// doublings. "очень, очень важно, очень" has three copies and one doubling, so two left means it
// collapsed and is restored; one left means something else changed, and the text stays as it is.
// Just whole words count, so "everything" is no copy of "very".
TEST(LocalDictation, CollapsedEmphasisIsRestoredWhereTheCountsFit) {
    struct Case {
        std::string name, part, cleaned, result;
    };
    const std::vector<Case> cases{
        {"collapsed", "это очень, очень важно", "Это очень важно.", "Это очень, очень важно."},
        {"kept by the model", "это очень, очень важно", "Это очень, очень важно.", "Это очень, очень важно."},
        {"a capital copy", "Очень, очень хорошо", "Очень хорошо.", "Очень, очень хорошо."},
        {"two of one word", "это очень, очень важно и очень, очень срочно", "Это очень важно и очень срочно.",
         "Это очень, очень важно и очень, очень срочно."},
        // Four in the part and three left: the counts fit neither doubling being dropped, so nothing changes.
        {"one of two collapsed", "очень, очень важно и очень, очень срочно", "Очень, очень важно и очень срочно.",
         "Очень, очень важно и очень срочно."},
        {"two words", "very, very good and never, never bad", "Very good and never bad.",
         "Very, very good and never, never bad."},
        {"a single copy beside", "очень, очень важно, очень", "Очень важно, очень.", "Очень, очень важно, очень."},
        {"changed elsewhere", "очень, очень важно, очень", "Очень важно.", "Очень важно."},
        {"not emphasis", "да, да, конечно", "Да, конечно.", "Да, конечно."},
        {"a joining word is no pair", "it is very and very good", "It is very good.", "It is very good."},
        {"inside other words", "very, very everything", "Very everything.", "Very, very everything."},
        {"an accented word", "très, très bien", "Très bien.", "Très, très bien."},
        {"Korean", "정말, 정말 좋아요", "정말 좋아요.", "정말, 정말 좋아요."},
    };
    for (const auto& test : cases)
        EXPECT_EQ(LocalDictation::keepEmphasis(test.part, test.cleaned), test.result) << test.name;
}

// Both lists ship in lower case, the codes among the offered languages, with amount words for each of them.
TEST(LocalDictation, TheShippedListsAreLowerCaseAndForTheOfferedLanguages) {
    // Kept as a copy because the SharedData it is read from is a temporary that ends with this
    // statement.
    const json presets = SharedData(SharedData::resourceFile()).presets();
    std::set<std::string> offered;
    for (const auto& language : presets.at("SUPPORTED_LANGUAGES")) offered.insert(language.at("code"));
    // Guards the loop below: with no offered languages read, each listed code would fail for the
    // wrong reason.
    ASSERT_EQ(offered.size(), 30u);

    const json& asSaid = presets.at("DICTATION_NUMBERS_AS_SAID");
    const json& amounts = presets.at("DICTATION_AMOUNT_WORDS");
    ASSERT_TRUE(asSaid.is_array() && !asSaid.empty());
    ASSERT_TRUE(amounts.is_array() && !amounts.empty());
    for (const auto& code : asSaid) EXPECT_TRUE(offered.contains(code.get<std::string>())) << code;
    for (const auto& word : amounts) {
        const std::string text = word.get<std::string>();
        EXPECT_FALSE(text::isBlank(text));
        // The spoken part is lower-cased before the search, so an entry with a capital could never
        // match.
        EXPECT_EQ(text, text::lowercased(text)) << text;
    }

    const SharedData shipped(SharedData::resourceFile());
    struct Case {
        std::string part;
        Code language;
        std::string hints;
    };
    // Runs the shipped lists through the same hints. "zwanzig Euro" gets the digits line here,
    // while "ten Euro" finds nothing with the capitalised entry of the test list.
    for (const auto& [part, language, hints] : {
             Case{"двадцать пять процентов", "ru", wordsLine},
             Case{"двадцать пять процентов", std::nullopt, digitsLine},
             Case{"twenty five percent on the third of march", "en", digitsLine},
             Case{"zwanzig Euro", "de", digitsLine},
             Case{"百分之二十", "zh", digitsLine},
             Case{"nothing to count here", "en", ""},
         }) {
        EXPECT_EQ(LocalDictation::hints(part, language, shipped), hints) << part;
    }
}

}  // namespace
}  // namespace tolvex
