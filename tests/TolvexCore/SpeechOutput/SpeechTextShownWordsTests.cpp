#include <gtest/gtest.h>

#include <cstdlib>

#include "SpeechOutput/SpeechTextLatin.hpp"
#include "SpeechOutput/SpeechTextShownWords.hpp"
#include "SpeechOutput/SpeechUnits.hpp"
#include "support/ThreadsAtOnce.hpp"

namespace tolvex {
namespace {

using ShownTokens = std::vector<std::string>;

struct ShownWordsCase {
    std::string language;
    std::string text;
    ShownTokens tokens;
};

std::string joinedShownTokens(const ShownTokens& tokens) {
    std::string joined;
    for (const auto& token : tokens) joined += token;
    return joined;
}

TEST(SpeechTextShownWords, TokensByLanguage) {
    const std::vector<ShownWordsCase> cases{
        // White-space runs are tokens of their own, so the tokens join back into the text.
        {"en", "Hello,  world!", {"Hello,", "  ", "world!"}},
        {"en-US", " a\tb\u00A0\u3000c \n", {" ", "a", "\t", "b", "\u00A0\u3000", "c", " \n"}},
        {"de", "zero\u200Bwidth", {"zero\u200Bwidth"}},
        {"en", "", {}},
        {"en", "   ", {"   "}},
        {"ja", "no kana, here", {"no", " ", "kana,", " ", "here"}},
        // Chinese: every character but white space.
        {"zh-Hans", "你好 世界", {"你", "好", "世", "界"}},
        {"ZH", "你好，\u3000世界！😀", {"你", "好", "，", "世", "界", "！", "😀"}},
        {"zh", "  ", {}},
    };
    for (const auto& [language, text, tokens] : cases)
        EXPECT_EQ(SpeechText::splitShownWords(text, language), tokens) << language << ": " << text;
}

TEST(SpeechTextShownWords, JapaneseIsCutByTheWordBreaker) {
    const std::string text = "今日は良い天気です。 OK";
    const ShownTokens tokens = SpeechText::splitShownWords(text, "ja-JP");
    EXPECT_EQ(tokens, (ShownTokens{"今日", "は", "良い", "天気", "です", "。 ", "OK"}));
    EXPECT_EQ(joinedShownTokens(tokens), text);
}

TEST(SpeechTextShownWords, WeightsFollowWhatIsSpoken) {
    struct WeightsCase {
        std::string language;
        ShownTokens tokens;
        std::vector<int> weights;
    };
    const std::vector<WeightsCase> cases{
        // Letters, 3 more after a clause mark, 5 more after a sentence end; white space weighs nothing.
        {"en", {"Hello,", "  ", "world!"}, {8, 0, 10}},
        {"en", {"said:»", "end.”)", "wait…", "a,b", "—", " "}, {7, 8, 9, 2, 4, 0}},
        // Digits count three times without speech rules, as their spoken words with them.
        {"en", {"2024"}, {12}},
        {"de", {"x2"}, {4}},
        {"ru", {"2024"}, {23}},
        {"uk-UA", {"2024"}, {23}},
        {"RU", {"2024."}, {28}},
        {"ru", {"iPhone,"}, {8}},  // "айфон"
        // Chinese ideographs count as a letter and once more; full-width marks end clauses and sentences.
        {"zh-Hans", {"你", "好", "，", "世", "界", "。"}, {2, 2, 4, 2, 2, 6}},
        {"ja", {"天気", "です", "。"}, {4, 2, 6}},
        {"ja", {"。 "}, {1}},  // the mark no longer ends the token
        {"en", {}, {}},
    };
    for (const auto& [language, tokens, weights] : cases)
        EXPECT_EQ(SpeechText::wordSpeechWeights(tokens, language), weights)
            << language << ": " << testing::PrintToString(tokens);
    const ShownTokens shown = SpeechText::splitShownWords("你好 世界", "zh");
    EXPECT_EQ(SpeechText::wordSpeechWeights(shown, "zh"), (std::vector<int>{2, 2, 2, 2}));
}

TEST(SpeechTextShownWords, WordTokensHoldSomethingButWhiteSpace) {
    const std::vector<std::pair<std::string, bool>> cases{
        {"", false},
        {" \t\n\v\f\r", false},
        {"\u00A0\u1680\u2000\u200A\u2028\u2029\u202F\u205F\u3000\uFEFF", false},
        {"\u200B", true},
        {"\u0085", true},
        {" — ", true},
        {"😀", true},
    };
    for (const auto& [token, word] : cases) EXPECT_EQ(SpeechText::isWordToken(token), word) << token;
}

TEST(SpeechTextShownWords, TheIndexFollowsTheTimeOverTheWeights) {
    struct IndexCase {
        std::vector<int> weights;
        double elapsed;
        double total;
        int index;
    };
    const std::vector<IndexCase> cases{
        // The first 150 ms stay on the first token; then 10 weights over 1000 ms.
        {{5, 0, 5}, 0, 1150, 0},
        {{5, 0, 5}, 150, 1150, 0},
        {{5, 0, 5}, 649.9, 1150, 0},
        {{5, 0, 5}, 650, 1150, 2},
        {{5, 0, 5}, 1150, 1150, 2},
        {{5, 0, 5}, 1151, 1150, -1},
        {{5, 0, 5}, -0.1, 1150, -1},
        {{5, 0, 5}, -1000, 1150, -1},
        // Tokens without weight are skipped, at the start and at the end.
        {{0, 3, 1, 0}, 0, 1150, 1},
        {{0, 3, 1, 0}, 1150, 1150, 2},
        {{0, 3, 1, 0}, 899, 1150, 1},
        {{0, 3, 1, 0}, 900, 1150, 2},
        // A sentence of 150 ms or less keeps its first weighed token.
        {{0, 2, 2}, 150, 150, 1},
        {{0, 2, 2}, 100, 100, 1},
        {{0, 2, 2}, 0, 0, 1},
        // Nothing to mark.
        {{0, 0}, 500, 1150, -1},
        {{}, 500, 1150, -1},
    };
    for (const auto& [weights, elapsed, total, index] : cases)
        EXPECT_EQ(SpeechText::wordIndexAt(weights, elapsed, total), index)
            << testing::PrintToString(weights) << " at " << elapsed << " of " << total;
}

// Runs in a fresh process of its own, so that these really are the first calls that build the tables and patterns.
TEST(SpeechTextShownWords, FirstCallsFromManyThreadsAtOnceAgree) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto speakAll = [] {
        const ShownTokens tokens = SpeechText::splitShownWords("Hello,  world 2024!", "en");
        std::string said = SpeechUnits::spellOut("2,5 kg", "pl");
        said += "|" + SpeechText::speakLatinWord("GitLab", SpeechLang::ru);
        for (const int weight : SpeechText::wordSpeechWeights(tokens, "en")) said += "|" + std::to_string(weight);
        return said;
    };
    EXPECT_EXIT(std::exit(test::threadsAtOnceAnswer(speakAll, "2,5 kilograma|гит лаб|8|0|5|0|17") ? 0 : 1),
                testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tolvex
