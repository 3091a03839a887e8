#include "TextEngine/AssistEngine.hpp"

#include <gtest/gtest.h>

#include "support/FakeLanguageRecognizer.hpp"

namespace tolvex {
namespace {

using test::FakeLanguageRecognizer;
using Codes = std::vector<std::string>;

const AssistEngine::LanguageNames names{{"en", "English"}, {"ru", "Russian"}, {"de", "German"}, {"el", "Greek"},
                                        {"ja", "Japanese"}};

TEST(AssistEngine, SureLanguageNeedsTenLettersAndAProbabilityOfPointSeven) {
    const FakeLanguageRecognizer recognizer({
        {"abcdefghi!!", {{"en", 0.99}}},                    // nine letters
        {"abcdefghij", {{"en", 0.7}}},
        {"abcdefghik", {{"en", 0.69}}},
        {"Привет, как твои дела?", {{"ru", 0.97}}},
        {"Zhōngwén hànzì wénběn", {{"zh-Hans", 0.9}}},
        {"Das ist ein Test", {{"nl", 0.9}, {"de", 0.75}}},  // the first hypothesis lies outside the codes
        {"Das ist kein Test", {{"nl", 0.9}}},
    });
    const Codes codes{"en", "ru", "de", "zh"};
    struct Case { std::string text; std::optional<std::string> code; };
    for (const auto& [text, code] : {
             Case{"abcdefghi!!", std::nullopt}, Case{"abcdefghij", "en"}, Case{"abcdefghik", std::nullopt},
             Case{"Привет, как твои дела?", "ru"},
             Case{"Das ist ein Test", "de"}, Case{"Das ist kein Test", std::nullopt},
         }) {
        EXPECT_EQ(AssistEngine::sureLanguageCode(text, codes, recognizer), code) << text;
    }
    EXPECT_EQ(recognizer.lastCodes(), codes);
    EXPECT_EQ(AssistEngine::sureLanguageCode("Zhōngwén hànzì wénběn", {}, recognizer), "zh");  // cut to two

    const FakeLanguageRecognizer counting({{"abcdefghi", {{"en", 1.0}}}});
    EXPECT_EQ(AssistEngine::sureLanguageCode("abcdefghi 123 😀", {}, counting), std::nullopt);
    EXPECT_EQ(counting.calls(), 0);
}

TEST(AssistEngine, SureLanguageNamesTheCodeFromTheMap) {
    const FakeLanguageRecognizer recognizer({{"Привет, как твои дела?", {{"ru", 0.9}}},
                                             {"Bonjour mes amis", {{"fr", 0.9}}}});
    EXPECT_EQ(AssistEngine::sureLanguage("Привет, как твои дела?", names, recognizer), "Russian");
    EXPECT_EQ(AssistEngine::sureLanguage("Bonjour mes amis", names, recognizer), std::nullopt);
    EXPECT_EQ(recognizer.lastCodes(), (Codes{"de", "el", "en", "ja", "ru"}));
}

TEST(AssistEngine, NamedLanguageNeedsAScriptThatFitsAndNoSentenceInAnotherLanguage) {
    const FakeLanguageRecognizer recognizer({
        {"Вы это видели? Да.", {{"ru", 0.9}}},
        {"Вы это видели? ", {{"ru", 0.9}}},
        {"Привет как дела", {{"ru", 0.9}}},  // sure, but without ы, э, ё not written in Russian
        {"Hello my friend. Wie geht es dir heute?", {{"en", 0.8}}},
        {"Hello my friend. ", {{"en", 0.9}}},
        {"Wie geht es dir heute?", {{"de", 0.9}}},
        {"Hello my friend. Wie geht es?", {{"en", 0.75}}},
        {"Hello my friend. Вы это видели?", {{"en", 0.8}}},
        {"Hello my friend. Good.", {{"en", 0.9}}},
    });
    struct Case { std::string text; std::optional<std::string> name; };
    for (const auto& [text, name] : {
             Case{"Вы это видели? Да.", "Russian"},
             Case{"Привет как дела", std::nullopt},
             Case{"Γεια σου", "Greek"},             // too short to be sure: its script names it
             Case{"東京に行きます。", "Japanese"},
             Case{"Hola amigo mío", std::nullopt},  // Latin and unsure: no name
             Case{"Hello my friend. Wie geht es dir heute?", std::nullopt},  // sentences in two languages
             Case{"Hello my friend. Вы это видели?", std::nullopt},  // not all Latin: not written in English
             Case{"Hello my friend. Wie geht es?", "English"},  // an unsure sentence is ignored
             Case{"Hello my friend. Good.", "English"},
             Case{"", std::nullopt},
         }) {
        EXPECT_EQ(AssistEngine::namedLanguage(text, names, recognizer), name) << text;
    }
}

TEST(AssistEngine, LanguageRuleKeepsForeignWordsOnlyInMixedTexts) {
    const FakeLanguageRecognizer recognizer({
        {"Вы это видели в Berlin?", {{"ru", 0.9}}},
        {"Вы это видели в городе?", {{"ru", 0.9}}},
    });
    EXPECT_EQ(AssistEngine::languageRule("Вы это видели в Berlin?", names, recognizer),
              "\n- The text is in Russian: the corrected text must be in Russian too, and words of other languages "
              "in it stay as they are.");
    EXPECT_EQ(AssistEngine::languageRule("Вы это видели в городе?", names, recognizer),
              "\n- The text is in Russian: the corrected text must be in Russian too.");
    EXPECT_EQ(AssistEngine::languageRule("Hola", names, recognizer), "");
}

TEST(AssistEngine, DictationHintPrefersTheSpokenLanguageAmongTheCodes) {
    using Code = std::optional<std::string>;
    struct Case { Code spoken, sure; std::optional<std::string> hint; };
    for (const auto& [spoken, sure, hint] : {
             Case{"ru", "en", "ru"}, Case{"fr", "en", "en"}, Case{std::nullopt, "en", "en"},
             Case{"fr", std::nullopt, std::nullopt}, Case{std::nullopt, std::nullopt, std::nullopt},
         }) {
        EXPECT_EQ(AssistEngine::dictationHint(spoken, sure, {"en", "ru"}), hint);
    }
}

TEST(AssistEngine, LeavesSpokenLanguageWhenSurelyInAnotherOfTheCodes) {
    const FakeLanguageRecognizer recognizer({{"Hello my dear friend", {{"en", 0.9}}},
                                             {"Bonjour mes chers amis", {{"fr", 0.9}}}});
    using Code = std::optional<std::string>;
    struct Case { std::string text; Code spoken; bool leaves; };
    for (const auto& [text, spoken, leaves] : {
             Case{"Hello my dear friend", "ru", true},
             Case{"Hello my dear friend", "en", false},
             Case{"Hello my dear friend", std::nullopt, false},
             Case{"Hello my dear friend", "fr", false},     // the spoken language is not among the codes
             Case{"Bonjour mes chers amis", "ru", false},   // nothing sure among the codes
             Case{"Hello", "ru", false},
         }) {
        EXPECT_EQ(AssistEngine::leavesSpokenLanguage(text, spoken, {"en", "ru"}, recognizer), leaves) << text;
    }
}

TEST(AssistEngine, DetectLanguageNeedsOnlyAnEvenChance) {
    const FakeLanguageRecognizer recognizer({{"half", {{"de", 0.5}}}, {"less", {{"de", 0.49}}},
                                             {"Chinese", {{"zh-Hans", 0.8}}}});
    EXPECT_EQ(detectLanguage("half", recognizer), "de");
    EXPECT_EQ(detectLanguage("less", recognizer), std::nullopt);
    EXPECT_EQ(detectLanguage("Chinese", recognizer), "zh");
    EXPECT_EQ(detectLanguage("", recognizer), std::nullopt);
    EXPECT_EQ(recognizer.lastCodes(), Codes{});
}

}  // namespace
}  // namespace tolvex
