// The interpreter page's live screen in a window on a private X desktop of 1366 × 768 with a window manager
// (openbox), looked at as the X server shows it: Cyrillic and CJK lines, a lit word, a draft, a warning and a lag.
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

#include "InterpreterPage/LiveScreen.hpp"
#include "InterpreterPage/LiveTranscript.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Look.hpp"
#include "Tolvex/InterpreterPage/LiveLook.hpp"
#include "Tolvex/InterpreterPage/desktop/PageDesktop.hpp"
#include "support/qt/OpenboxTestMain.hpp"

namespace tolvex::test {

namespace {

using namespace std::chrono_literals;

class LiveScreenDesktop : public PageDesktop {};

TEST_F(LiveScreenDesktop, TheScreenShowsOnTheDesktopInTwoSkins) {
    ASSERT_TRUE(state->save({{"interpreterTtsEnabled", true}}));
    service->setSentences(
        {{.id = 1, .source = "Good morning, everyone.", .translation = "Доброе утро всем.", .done = true, .joins = {}},
         {.id = 2,
          .source = "Today we talk about the new plan.",
          .translation = "今日は新しい計画について話します。",
          .done = true,
          .joins = {}},
         {.id = 3, .source = "It matters.", .translation = "Это важно.", .done = true, .joins = {}}});
    service->speech().setSpeakingSentence(InterpreterSpeech::SpeakingSentence{
        .id = 2, .startedAt = service->clock().date(), .durationMs = 6000, .lang = "ja"});
    service->setDraft("и бюджет на");
    service->setMessage("Сервер перевода не отвечает.");
    service->setLag(1.5);
    service->setStatus(InterpreterService::Status::listening);

    makePage();
    auto* screenWidget = new LiveScreen(*state, *service, *view);
    (new QVBoxLayout(page.get()))->addWidget(screenWidget);

    for (const Skin skin : {Skin::aurora, Skin::graphite}) {
        // The window manager frames it and the lit word moves on.
        const QImage shot = shown(skin, std::nullopt, 500ms, "live-screen-desktop-" + std::string(rawValue(skin)));
        ASSERT_FALSE(shot.isNull());
        EXPECT_EQ(shot.size(), QSize(1366, 768));

        // The read line's soft ground over the page's, as the X server shows them.
        const LiveTranscriptLine* line = screenWidget->transcript().line(2);
        ASSERT_TRUE(line && line->current());
        const QPoint inside = line->mapToGlobal(QPoint(line->width() / 2, 3));
        const QColor ground = kit::resolve(A::bg, page.get());
        EXPECT_TRUE(near(shot.pixelColor(inside), over(kit::resolve(A::soft, line), ground), 3))
            << rawValue(skin) << " " << shot.pixelColor(inside).name().toStdString();
        hidePage();
    }
}

}  // namespace

}  // namespace tolvex::test
