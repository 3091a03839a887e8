/*
 * Feeds short texts to the backchannel check: noises in several scripts and bracketed sounds pass,
 * while empty text and ordinary words do not.
 */
#include <gtest/gtest.h>

#include <string>

#include "Interpreter/Backchannel.hpp"

namespace tolvex {
namespace {

struct Case {
    std::string text;
    bool expected;
};

TEST(Backchannel, KnowsListenerNoisesInAtMostSixWords) {
    // One ordinary word is enough to refuse a text, as in "Hmm, yes", but a bare number beside a
    // noise is not.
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
