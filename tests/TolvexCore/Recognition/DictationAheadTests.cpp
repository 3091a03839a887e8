#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Recognition/DictationAhead.hpp"

namespace tolvex {
namespace {

using Sentences = std::vector<std::string>;

struct SentenceCase {
    const char* text;
    Sentences sentences;
};

class DictationAheadSentences : public testing::TestWithParam<SentenceCase> {};

TEST_P(DictationAheadSentences, CutsAndJoinsBackExactly) {
    const auto& c = GetParam();
    const auto sentences = DictationAhead::sentences(c.text);
    EXPECT_EQ(sentences, c.sentences) << c.text;
    std::string joined;
    for (const auto& sentence : sentences) joined += sentence;
    EXPECT_EQ(joined, c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DictationAheadSentences,
    testing::Values(SentenceCase{"Hello there. How are you? Fine", {"Hello there. ", "How are you? ", "Fine"}},
                    SentenceCase{"It costs 3.5 euros.", {"It costs 3.5 euros."}},
                    SentenceCase{"\u4ED6\u6765\u4E86\u3002\u6211\u8D70\u4E86\u3002",
                                 {"\u4ED6\u6765\u4E86\u3002", "\u6211\u8D70\u4E86\u3002"}},
                    SentenceCase{"He said \u201CStop.\u201D Then left.", {"He said \u201CStop.\u201D ", "Then left."}},
                    // A closer after the end and a space opens the next sentence.
                    SentenceCase{"Done. \u00BBNext\u00AB", {"Done. ", "\u00BBNext\u00AB"}},
                    SentenceCase{"Wait! ) more", {"Wait! ", ") more"}},
                    SentenceCase{"see e.g.this one", {"see e.g.this one"}},
                    SentenceCase{"Line one.\n\nLine two", {"Line one.\n\n", "Line two"}}, SentenceCase{"   ", {"   "}},
                    SentenceCase{"", {}}));

// Sentences of `words` words each ("w w w."), repeated until the text has at least `least` characters.
std::string sentencesOf(int words, std::size_t least) {
    std::string sentence;
    for (int i = 0; i < words; ++i) sentence += i == 0 ? "Word" : " word";
    sentence += ". ";
    std::string text;
    while (text.size() < least) text += sentence;
    return text;
}

const std::optional<std::string> en = "en";
const std::optional<std::string> de = "de";
constexpr int least = DictationAhead::part;

TEST(DictationAheadTests, NextNeedsEnoughCharacters) {
    const auto body = sentencesOf(5, 770);
    const auto text = body + "And one more sentence here.";
    ASSERT_LT(body.size(), 800u);
    ASSERT_GE(text.size(), 800u);
    EXPECT_FALSE(DictationAhead{}.next(sentencesOf(5, 700), en, least));
    // Enough characters in all, but the latest qualifying cut leaves a piece that is too short.
    EXPECT_FALSE(DictationAhead{}.next(text, en, least));
}

TEST(DictationAheadTests, NextCutsAtTheLatestBoundaryBetweenLongSentences) {
    const auto body = sentencesOf(5, 900);
    const auto tail = std::string("Four words right here.");

    EXPECT_EQ(DictationAhead{}.next(body + tail, en, least), body);
    // A tail of three words or fewer is no side of a cut: the cut falls one sentence earlier.
    const auto shortTail = std::string("Just three words");
    const auto lastFive = std::string("Word word word word word. ");
    EXPECT_EQ(DictationAhead{}.next(body + shortTail, en, least), body.substr(0, body.size() - lastFive.size()));
}

TEST(DictationAheadTests, NextFindsNothingWithoutTwoLongNeighbours) {
    // Only the last sentence has four words or more.
    EXPECT_FALSE(DictationAhead{}.next(sentencesOf(3, 900) + "Now this has five words.", en, least));
    EXPECT_FALSE(DictationAhead{}.next(sentencesOf(3, 900), en, least));
    // One long sentence without an end.
    EXPECT_FALSE(DictationAhead{}.next(std::string(900, 'a'), en, least));
}

TEST(DictationAheadTests, CountsCJKWordsByTheWordBreaker) {
    // Chinese sentences of several words each, long enough in characters.
    std::string body;
    while (body.size() < 4000) body += "\u6211\u4EEC\u4ECA\u5929\u53BB\u5B66\u6821\u5B66\u4E60\u4E2D\u6587\u3002";
    const std::string tail = "\u6211\u4EEC\u660E\u5929\u53BB\u5317\u4EAC\u65C5\u6E38\u3002";

    EXPECT_EQ(DictationAhead{}.next(body + tail, std::nullopt, least), body);
}

TEST(DictationAheadTests, TakeKeepsThePieceAndTheTrailingWhiteSpace) {
    DictationAhead ahead;
    ahead.take("Um so this is it.  ", "  So this is it. ", en);
    EXPECT_EQ(ahead.taken, "Um so this is it.  ");
    EXPECT_EQ(ahead.cleaned, "So this is it.  ");
    EXPECT_TRUE(ahead.started);
    EXPECT_EQ(ahead.language, en);

    ahead.take("Then more.\n", std::nullopt, std::nullopt);
    EXPECT_EQ(ahead.taken, "Um so this is it.  Then more.\n");
    EXPECT_EQ(ahead.cleaned, "So this is it.  Then more.\n");
    EXPECT_EQ(ahead.language, std::nullopt);
}

TEST(DictationAheadTests, RestGivesWhatFollowsTheTakenPart) {
    EXPECT_FALSE(DictationAhead{}.rest("anything", en));
    DictationAhead ahead;
    ahead.take("First part. ", "First part.", en);
    EXPECT_EQ(ahead.rest("First part. ", en), "");
    EXPECT_EQ(ahead.rest("First part. And the rest", en), "And the rest");
}

TEST(DictationAheadTests, ChangedLanguageOrRevisedTextGivesNothing) {
    const auto body = sentencesOf(5, 900);
    const auto transcript = "Take this one piece here. " + body + "Four words right here.";
    DictationAhead ahead;
    ahead.take("Take this one piece here. ", std::nullopt, en);
    ASSERT_TRUE(ahead.next(transcript, en, least));

    for (const auto& language : {de, std::optional<std::string>{}}) {
        EXPECT_FALSE(ahead.next(transcript, language, least));
        EXPECT_FALSE(ahead.rest(transcript, language));
    }
    const auto revised = "Take this one peace here. " + body + "Four words right here.";
    EXPECT_FALSE(ahead.next(revised, en, least));
    EXPECT_FALSE(ahead.rest(revised, en));
    // Before the first take the language is not compared.
    EXPECT_TRUE(DictationAhead{}.next(body + "Four words right here.", std::nullopt, least));
    // A prefix that ends inside a character does not count as the taken text.
    DictationAhead accent;
    accent.take("Cafe", std::nullopt, en);
    EXPECT_FALSE(accent.rest("Cafe\u0301 ok", en));
}

}  // namespace
}  // namespace tolvex
