#include <QTest>
#include <QTextBlock>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "Concurrency/ManualClock.hpp"
#include "InterpreterKit/SpokenTextView.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "Kit/Text/TextCap.hpp"
#include "SpeechOutput/SpeechTextShownWords.hpp"
#include "Tolvex/Kit/KitFixture.hpp"
#include "support/RepeatedText.hpp"
#include "support/ThreadTime.hpp"

namespace tolvex::test {
namespace {

using namespace std::chrono_literals;

std::string joinedTokens(const std::vector<std::string>& tokens) {
    std::string text;
    for (const auto& token : tokens) text += token;
    return text;
}

// A view 600 wide over a manual clock; the sentence starts now and lasts `durationMs`.
class SpokenTextViewTest : public KitFixture {
protected:
    SpokenTextViewTest() { view.resize(600, 100); }

    void speak(std::string text, std::string lang, double durationMs = 2000, std::string before = {},
               std::string after = {}, bool soft = false) {
        view.setSpoken({.text = std::move(text),
                        .speaking = {.id = 7, .startedAt = clock.date(), .durationMs = durationMs, .lang = lang},
                        .font = kit::font(18),
                        .before = std::move(before),
                        .after = std::move(after),
                        .soft = soft});
    }

    // The lit token after the clock moved by `elapsed` from the start, none when nothing is lit.
    std::optional<std::string> litAt(Clock::Duration elapsed) {
        const auto start = view.spoken().speaking.startedAt;
        clock.setDate(start + elapsed);
        view.tick();
        if (view.index() < 0) return std::nullopt;
        return view.tokens()[view.index()];
    }

    ManualClock clock;
    SpokenTextView view{clock};
};

TEST_F(SpokenTextViewTest, LightsOnlyWordsAndOnlyWhileTheSentenceIsSpoken) {
    speak("Hello brave new world", "en", 2000);
    struct Row {
        Clock::Duration elapsed;
        std::optional<std::string> lit;
    };
    for (const Row& row : std::vector<Row>{{-1ms, std::nullopt},
                                           {0ms, "Hello"},
                                           {100ms, "Hello"},
                                           {2000ms, "world"},
                                           {2001ms, std::nullopt},
                                           {5000ms, std::nullopt}})
        EXPECT_EQ(litAt(row.elapsed), row.lit) << std::chrono::duration_cast<std::chrono::milliseconds>(row.elapsed);

    // Through the sentence the light walks forward over every word, never onto the white space between.
    std::vector<std::string> seen;
    for (auto at = 0ms; at <= 2000ms; at += 10ms) {
        const auto lit = litAt(at);
        ASSERT_TRUE(lit);
        ASSERT_TRUE(SpeechText::isWordToken(*lit)) << at;
        if (seen.empty() || seen.back() != *lit) seen.push_back(*lit);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"Hello", "brave", "new", "world"}));
}

TEST_F(SpokenTextViewTest, TheTimelineRunsUntilTheSentenceIsOver) {
    speak("Hello world", "en", 1000);
    EXPECT_TRUE(view.ticking());
    EXPECT_TRUE(litAt(500ms));
    EXPECT_TRUE(view.ticking());
    EXPECT_FALSE(litAt(1001ms));
    EXPECT_FALSE(view.ticking());
}

TEST_F(SpokenTextViewTest, ContextIsShownBeforeAndAfterThePieceAndNeverLit) {
    struct Case {
        const char* name;
        std::string lang, before, text, after;
        std::vector<std::string> beforeTokens;
        std::string whole;
    };
    const std::vector<Case> cases{
        {"Latin", "en", "Good morning", "dear friends", "", {"Good", " ", "morning", " "}, "Good morning dear friends"},
        {"Chinese, no space between", "zh", "你好", "世界", "", {"你", "好"}, "你好世界"},
        {"Cyrillic",
         "ru",
         "Доброе утро",
         "дорогие друзья",
         "",
         {"Доброе", " ", "утро", " "},
         "Доброе утро дорогие друзья"},
        {"emoji context", "en", "Hi 👋🏽", "there", "", {"Hi", " ", "👋🏽", " "}, "Hi 👋🏽 there"},
        // A combining mark is part of its letter: the piece's characters are counted whole.
        {"combining mark in the piece", "fr", "Voilà", "un cafe\u0301", "", {"Voilà", " "}, "Voilà un cafe\u0301"},
        {"emoji in the piece, context after", "en", "", "Bye 👋🏽", "see you", {}, "Bye 👋🏽 see you"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        speak(c.text, c.lang, 2000, c.before, c.after);
        const auto& tokens = view.tokens();
        ASSERT_GE(tokens.size(), c.beforeTokens.size());
        EXPECT_EQ(std::vector<std::string>(tokens.begin(), tokens.begin() + long(c.beforeTokens.size())),
                  c.beforeTokens);
        EXPECT_EQ(joinedTokens(tokens), c.whole);
        EXPECT_EQ(view.document().toPlainText().toStdString(), c.whole);
        // The piece's own words are lit, shifted past the context before it.
        const auto pieceWords = SpeechText::splitShownWords(c.text, c.lang);
        for (auto at = 0ms; at <= 2000ms; at += 50ms) {
            litAt(at);
            ASSERT_GE(view.index(), int(c.beforeTokens.size())) << at;
            ASSERT_LT(view.index(), int(c.beforeTokens.size() + pieceWords.size())) << at;
        }
        litAt(0ms);
        EXPECT_EQ(view.index(), int(c.beforeTokens.size()));
    }
}

TEST_F(SpokenTextViewTest, MarkupLikeTextShowsAsWritten) {
    const std::string text = "<b>bold</b> &amp; <img src=\"x.png\">";
    speak(text, "en");
    EXPECT_EQ(view.document().toPlainText().toStdString(), text);
}

// The lit word: painted on the skin's mark colours, or in soft mode in the accent colour underlined and on no
// ground, over the word and nothing else.
TEST_F(SpokenTextViewTest, SoftModeLightsWithTheAccentUnderlinedInsteadOfTheMark) {
    const auto colour = [this](const DynColor& c) { return kit::resolve(c, &view); };
    const SkinColors& skin = SkinColors::current();
    // A point inside the lit word, and one inside the word before it, half-way down the first line.
    const auto inWord = [this](int token) {
        int start = 0;
        for (int i = 0; i < token; ++i) start += QString::fromStdString(view.tokens()[i]).size();
        view.heightForWidth(view.width());
        const QTextLine line = view.document().firstBlock().layout()->lineAt(0);
        return QPoint(int(line.cursorToX(start)) + 2, 1);
    };

    speak("Hello brave world", "en");
    litAt(1000ms);
    ASSERT_TRUE(view.mark());
    EXPECT_EQ(view.document().toPlainText().mid(view.mark()->start, view.mark()->length), "brave");
    EXPECT_EQ(view.mark()->background, skin.mark);
    EXPECT_EQ(view.mark()->foreground, skin.markText);
    EXPECT_FALSE(view.mark()->underline);
    QImage image = painted(view);
    EXPECT_TRUE(near(image.pixelColor(inWord(view.index())), colour(skin.mark), 3))
        << image.pixelColor(inWord(view.index())).name(QColor::HexArgb).toStdString();
    EXPECT_FALSE(near(image.pixelColor(inWord(view.index() - 2)), colour(skin.mark), 3));

    speak("Hello brave world", "en", 2000, {}, {}, true);
    litAt(1000ms);
    ASSERT_TRUE(view.mark());
    EXPECT_FALSE(view.mark()->background);
    EXPECT_EQ(view.mark()->foreground, skin.accent);
    EXPECT_TRUE(view.mark()->underline);
    image = painted(view);
    EXPECT_FALSE(near(image.pixelColor(inWord(view.index())), colour(skin.mark), 3));
}

// A text longer than the cap: the page that holds the lit word is shown, and a word lit on that page writes nothing
// again. The words are cut once, not again for a new timing of the same text.
TEST_F(SpokenTextViewTest, ALongTextShowsThePageOfTheLitWordAndIsCutOnce) {
    const std::string text = repeated("Das ist ein sehr langer Satz. ", 2'000);
    speak(text, "de", 60'000);
    for (int i = 0; i < 400 && view.cutting(); ++i) QTest::qWait(10);
    const std::vector<std::string>* tokens = &view.tokens();
    EXPECT_EQ(joinedTokens(view.tokens()), text);
    int revision = -1;
    int lastPage = 0;
    for (auto at = 0ms; at <= 60'000ms; at += 250ms) {
        const auto lit = litAt(at);
        ASSERT_TRUE(lit) << at;
        const auto [first, last] = view.shownTokens();
        ASSERT_GE(view.index(), first) << at;
        ASSERT_LT(view.index(), last) << at;
        ASSERT_LT(view.document().characterCount(), TextCap::limit + 100);
        ASSERT_EQ(view.document().toPlainText().mid(view.mark()->start, view.mark()->length).toStdString(), *lit);
        if (first == lastPage && revision >= 0) {
            ASSERT_EQ(view.document().revision(), revision) << at;
        }
        lastPage = first;
        revision = view.document().revision();
    }
    EXPECT_GT(lastPage, 0) << "the pages went on with the voice";
    EXPECT_TRUE(view.isCut());
    EXPECT_EQ(view.wholeText(), text);
    // The voice's next piece of the same text: a new start, the same words.
    speak(text, "de", 30'000);
    EXPECT_EQ(&view.tokens(), tokens);
}

// A megabyte's words are cut on a worker: meanwhile the text shows unlit, and the main thread goes on.
TEST_F(SpokenTextViewTest, AMegabytesWordsAreCutAside) {
    const std::string text = repeated("Das ist ein sehr langer Satz. ", 35'000);
    const auto started = threadTime();
    speak(text, "de", 600'000);
    EXPECT_LT(threadTime() - started, 50ms) << "of the main thread's processor time";
    EXPECT_TRUE(view.cutting());
    EXPECT_EQ(view.index(), -1);
    EXPECT_LT(view.document().characterCount(), TextCap::limit + 100);
    for (int i = 0; i < 400 && view.cutting(); ++i) QTest::qWait(50);
    ASSERT_FALSE(view.cutting());
    EXPECT_EQ(joinedTokens(view.tokens()), text);
    EXPECT_TRUE(litAt(300'000ms));
    EXPECT_GT(view.shownTokens().first, 0);
}

// Words of a long sentence at 18 points in 200 pixels: the lit word goes from the first line to the second.
class SpokenWordsLines : public KitFixture {
protected:
    SpokenWordsLines() {
        words.onLine = [this] { ++lines; };
        for (int i = 0; i < 12; ++i) {
            if (i > 0) tokens.push_back(" ");
            tokens.push_back("word" + std::to_string(i));
        }
    }

    SpokenWords words;
    std::vector<std::string> tokens;
    int lines = 0;
};

TEST_F(SpokenWordsLines, TheSecondLineHasATopAndTellsOnceWhenTheLightReachesIt) {
    words.resize(200, 200);
    words.show();
    words.setWords(tokens, -1, kit::font(18), false);
    EXPECT_EQ(lines, 0);
    words.setWords(tokens, 0, kit::font(18), false);
    EXPECT_EQ(words.lineTop(), 0);
    EXPECT_EQ(lines, 1);  // a lit word came up

    int index = 2;
    for (; index < int(tokens.size()) && words.lineTop() == 0; index += 2) {
        EXPECT_EQ(lines, 1) << index;
        words.setWords(tokens, index, kit::font(18), false);
    }
    ASSERT_GT(words.lineTop(), 0);
    EXPECT_EQ(lines, 2);
    // The next word on the same line tells nothing.
    words.setWords(tokens, index, kit::font(18), false);
    EXPECT_EQ(lines, 2);
}

TEST_F(SpokenWordsLines, AViewLaidOutAtWidthZeroHasNoLineTopUntilItsWidthIsKnown) {
    words.setWords(tokens, int(tokens.size()) - 1, kit::font(18), false);
    EXPECT_EQ(words.lineTop(), 0);
    words.resize(0, 200);
    words.show();
    EXPECT_EQ(words.lineTop(), 0);
    EXPECT_EQ(SpokenWords::lineTop(tokens, int(tokens.size()) - 1, kit::font(18), 0), 0);
    EXPECT_GT(SpokenWords::lineTop(tokens, int(tokens.size()) - 1, kit::font(18), 200), 0);
    // Laid out at last, the width brings the line's top and tells it.
    const int before = lines;
    words.resize(200, 200);
    EXPECT_GT(words.lineTop(), 0);
    EXPECT_EQ(lines, before + 1);
}

TEST_F(SpokenWordsLines, ShownWithAWordLitItTells) {
    words.resize(200, 200);
    words.setWords(tokens, 0, kit::font(18), false);
    const int before = lines;
    words.show();
    EXPECT_EQ(lines, before + 1);
}

}  // namespace
}  // namespace tolvex::test
