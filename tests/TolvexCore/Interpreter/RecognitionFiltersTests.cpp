/*
 * Checks two yes-or-no filters on recognised text: one for phrases that recognisers produce on
 * silence, one for listener noises. Each test walks a table of texts with the expected answer, and
 * near misses stand beside the hits to fix where a filter stops. The filters disagree on blank
 * text: it counts as a hallucination but not as a backchannel.
 */
#include <gtest/gtest.h>

#include <string>

#include "Interpreter/RecognitionFilters.hpp"

namespace tolvex {
namespace {

struct Case {
    std::string text;
    bool expected;
};

// The stock phrase has to reach the end of the text: "You." is caught, "you know" is not. Other
// words may come before it, as in "We'll be right back. See you in the next video."
TEST(RecognitionFilters, KnowsWhatRecognisersInventOnSilence) {
    for (const auto& [text, expected] : {
             Case{"", true},
             Case{"   ", true},
             Case{"Thank you for watching!", true},
             Case{"  thanks for watching…  ", true},
             Case{"THANK YOU SO MUCH FOR WATCHING", true},
             Case{"You.", true},
             Case{"you know", false},
             Case{"...", true},
             Case{"?!", true},
             Case{"- -", true},
             Case{"Спасибо за просмотр!", true},
             Case{"Субтитры сделал DimaTorzok", true},
             Case{"Дякую за перегляд.", true},
             Case{"Dziękuję za uwagę", true},
             Case{"Napisy wykonane przez społeczność", true},
             Case{"Subtitles by the community", true},
             Case{"We'll be right back. See you in the next video.", true},
             Case{"Увидимся в следующем видео! Мы вернёмся в следующем видео.", true},
             Case{"Thanks for watching the match", false},
             Case{"Thank you for watching.\nAnd now the news", false},  // "." stops at the line break
             Case{"I see you", false},
         }) {
        EXPECT_EQ(Interpreter::isLikelyHallucination(text), expected) << text;
    }
    // Pins the size of the list, so adding or removing an entry means changing this number too.
    EXPECT_EQ(Interpreter::hallucinations().size(), 6u);
}

TEST(RecognitionFilters, KnowsListenerNoisesInAtMostSixWords) {
    // One ordinary word spoils the whole text, as "yes" does in "Hmm, yes". Six times "hmm" passes
    // and seven times fails.
    for (const auto& [text, expected] : {
             Case{"Mm-hmm.", true}, Case{"Uh, huh", true}, Case{"Hmm, yes", false}, Case{"[laughs]", true},
             Case{"(coughs) *sighs* ♪", true}, Case{"", false}, Case{"  ", false}, Case{"hmm 2", true},
             Case{"hmm hmm hmm hmm hmm hmm", true}, Case{"hmm hmm hmm hmm hmm hmm hmm", false}, Case{"えーと", true},
             Case{"うーんえっと", true}, Case{"음", true}, Case{"Угу, ага", true}, Case{"ÄHM", true}, Case{"Ok", false},
             Case{"[laughs] well", false}, Case{"हम्म", true},  // the virama is a mark, so the word stays whole
         }) {
        EXPECT_EQ(Interpreter::isBackchannel(text), expected) << text;
    }
}

}  // namespace
}  // namespace tolvex
