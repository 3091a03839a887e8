/*
 * Checks that sentences() cuts a text after its sentence ends, in several scripts.
 */
#include <gtest/gtest.h>

#include "Text/Sentences.hpp"

namespace tolvex {
namespace {

TEST(Sentences, BreakAfterSentenceEndsKeepingTheSpaces) {
    using Sentences = std::vector<std::string>;
    struct Case {
        std::string text;
        Sentences sentences;
    };
    // In each case the pieces joined together give the text back, as the spaces stay with the
    // sentence before them. The dot in "2.5" ends nothing, and an empty text has no sentence.
    for (const auto& [text, sentences] : {
             Case{"Hello there. How are you?", {"Hello there. ", "How are you?"}},
             Case{"Привет! Как дела?\nХорошо.", {"Привет! ", "Как дела?\n", "Хорошо."}},
             Case{"東京です。大阪です。", {"東京です。", "大阪です。"}},
             Case{"Version 2.5 is out", {"Version 2.5 is out"}},
             Case{"Done 😀. Next 👍", {"Done 😀. ", "Next 👍"}},
             Case{"", {}},
         }) {
        EXPECT_EQ(text::sentences(text), sentences) << text;
    }
}

}  // namespace
}  // namespace tolvex
