/*
 * Compares dictated words with their cleaned-up version and checks which differences pass and
 * which are reported as a loss. A result of nullopt accepts the clean-up; otherwise the message
 * names the number of words lost or added, measured against the dictated count.
 */
#include <gtest/gtest.h>

#include "TextEngine/Assist/DictationFidelity.hpp"

namespace tolvex {
namespace {

TEST(DictationFidelity, FreeChangesPassAndLostOrAddedWordsAreNamed) {
    struct Case {
        std::string name, dictated, cleaned;
        std::optional<std::string> loss;
    };
    // The sentence has 11 words. Keeping the first five loses 6 of them, and repeating the last
    // five adds 5, which are the numbers expected below.
    const std::string trip = "we are going home now and we will call you tomorrow";
    // Changes that dictation calls for pass even when the word count shrinks: fillers, repeats,
    // false starts and amounts written as digits. Digits don't excuse everything, though. "$25"
    // may stand for "twenty five dollars", but "42." in place of a sentence loses all 9 words.
    const std::vector<Case> cases{
        {"capitals and marks", "we are going home now are you coming", "We are going home now. Are you coming?",
         std::nullopt},
        {"fillers", "um so we are uh going home now", "We are going home now.", std::nullopt},
        {"a stumble and a repeat", "i i think we should we should go home", "I think we should go home.", std::nullopt},
        {"a misheard word", "i want to go their tomorrow", "I want to go there tomorrow.", std::nullopt},
        {"an amount in digits", "it costs twenty five dollars", "It costs $25.", std::nullopt},
        {"digits in words", "we have 3 cats", "We have three cats.", std::nullopt},
        {"a false start", "i want to i'd like to go home tonight", "I'd like to go home tonight.", std::nullopt},
        {"drawn-out sounds", "ммм ну мы поедем завтра ээээ на дачу", "Мы поедем завтра на дачу.", std::nullopt},
        {"CJK", "えーと明日は雨です", "明日は雨です。", std::nullopt},
        {"half dropped", trip, "We are going home now.", "it drops or replaces 6 of the 11 words"},
        {"replaced", "we are going home now", "You clean up dictated text.", "it drops or replaces 5 of the 5 words"},
        {"appended", "we are going home now", "We are going home now. Thank you for watching!",
         "it adds 4 words to the 5"},
        {"doubled", trip, "We are going home now, and we will call you tomorrow. We will call you tomorrow.",
         "it adds 5 words to the 11"},
        {"a number for a sentence", "we are going home now and then to bed", "42.",
         "it drops or replaces 9 of the 9 words"},
    };
    for (const auto& test : cases)
        EXPECT_EQ(DictationFidelity::loss(test.dictated, test.cleaned), test.loss) << test.name;
}

}  // namespace
}  // namespace tolvex
