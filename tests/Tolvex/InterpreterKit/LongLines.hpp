#pragma once

#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "InterpreterKit/SpokenTextView.hpp"
#include "InterpreterService/InterpreterSpeech.hpp"
#include "Kit/Text/TextCap.hpp"
#include "support/RepeatedText.hpp"
#include "support/qt/EventLoopPing.hpp"

// Translations of one sentence that never ends, and the voice reading one of them along with its view.
namespace tolvex::test::longLines {

using namespace std::chrono_literals;

// 60,000 characters.
inline const std::string& sixtyThousand() {
    static const std::string text = repeated("Das ist ein sehr langer Satz. ", 2'000);
    return text;
}
// Over a megabyte.
inline const std::string& megabyte() {
    static const std::string text = repeated("Das ist ein sehr langer Satz. ", 35'000);
    return text;
}

// How long the voice takes over a long sentence, and how far it goes on a manual clock at each step of the reading
// below: a third of the way in 30 steps, a few pages at each step.
constexpr double durationMs = 9'000;
constexpr auto step = 100ms;

inline InterpreterSpeech::SpeakingSentence speaking(int id, Clock::Date startedAt) {
    return {.id = id, .startedAt = startedAt, .durationMs = durationMs, .lang = "de"};
}

// The spoken view shows the word lit, on the page shown, and no more of the text than the cap with its link.
inline void expectLitAndCapped(const SpokenTextView& view) {
    EXPECT_FALSE(view.cutting());
    ASSERT_GE(view.index(), 0);
    const auto [first, last] = view.shownTokens();
    EXPECT_GE(view.index(), first);
    EXPECT_LT(view.index(), last);
    EXPECT_TRUE(view.isCut());
    EXPECT_LT(view.document().characterCount(), TextCap::limit + 100);
    ASSERT_TRUE(view.mark());
    EXPECT_EQ(view.document().toPlainText().mid(view.mark()->start, view.mark()->length).toStdString(),
              view.tokens()[view.index()]);
}

// The voice reads on while the event loop runs: `advance` moves its clock (nothing on the real clock), then 80 ms
// go by, in which the view's timeline lights the word reached. First `setUp` brings the line and the voice to the
// view shown, and the long text's words are waited for. Answers the longest step the main thread took between two
// answers, from the start of `setUp` on.
inline std::chrono::milliseconds readAlong(const std::function<void()>& setUp,
                                           const std::function<SpokenTextView*()>& spoken,
                                           const std::function<void()>& advance, int steps = 30) {
    const EventLoopPing ping;
    setUp();
    for (int wait = 0; wait < 400 && (!spoken() || spoken()->cutting()); ++wait) QTest::qWait(50);
    for (int i = 0; i < steps; ++i) {
        advance();
        QTest::qWait(80);
        if (SpokenTextView* view = spoken())
            expectLitAndCapped(*view);
        else
            ADD_FAILURE() << "no spoken view at step " << i;
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(ping.longestStep());
}

}  // namespace tolvex::test::longLines
