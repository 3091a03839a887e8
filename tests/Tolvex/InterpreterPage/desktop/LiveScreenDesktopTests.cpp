// The interpreter page's live screen in a window on a private X desktop of 1366 × 768 with a window manager
// (openbox), looked at as the X server shows it: Cyrillic and CJK lines, a lit word, a draft, a warning and a lag.
#include <QScrollArea>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

#include "InterpreterPage/LiveScreen.hpp"
#include "InterpreterPage/LiveTranscript.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Look.hpp"
#include "Tolvex/InterpreterKit/TranscriptSamples.hpp"
#include "Tolvex/InterpreterPage/LiveLook.hpp"
#include "Tolvex/InterpreterPage/desktop/PageDesktop.hpp"
#include "support/qt/OpenboxTestMain.hpp"

namespace tolvex::test {

namespace {

using namespace std::chrono_literals;

class LiveScreenDesktop : public PageDesktop {
protected:
    // Where the newest line of the transcript and the draft under it stand within the visible area, in the
    // desktop's coordinates; the draft's is empty without one.
    struct Newest {
        QRect line, draft, visible;
    };
    static QRect onDesktop(const QWidget* widget) {
        return widget ? QRect(widget->mapToGlobal(QPoint()), widget->size()) : QRect();
    }
    static Newest newest(const LiveTranscript& transcript) {
        return {onDesktop(transcript.lines().back()), onDesktop(transcript.draft()),
                onDesktop(transcript.scrollArea().viewport())};
    }
};

TEST_F(LiveScreenDesktop, TheScreenShowsOnTheDesktopInTwoSkins) {
    ASSERT_TRUE(state->settings().save({{"interpreterTtsEnabled", true}}));
    service->sentences.set(
        {{.id = 1, .source = "Good morning, everyone.", .translation = "Доброе утро всем.", .done = true, .joins = {}},
         {.id = 2,
          .source = "Today we talk about the new plan.",
          .translation = "今日は新しい計画について話します。",
          .done = true,
          .joins = {}},
         {.id = 3, .source = "It matters.", .translation = "Это важно.", .done = true, .joins = {}}});
    service->speech().setSpeakingSentence(InterpreterSpeech::SpeakingSentence{
        .id = 2, .startedAt = service->clock().date(), .durationMs = 6000, .lang = "ja"});
    service->draft.set("и бюджет на");
    service->message.set("Сервер перевода не отвечает.");
    service->lag.set(1.5);
    service->setStatus(InterpreterService::Status::listening);

    makePage();
    auto* screenWidget =
        new LiveScreen(state->ui(), state->settings(), state->models(), state->records().clock(), state->workspace(),
                       state->links(), state->account(), *service, *service, service->speech(), *view);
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
        EXPECT_TRUE(nearRgb(shot.pixelColor(inside), laidOver(kit::resolve(A::soft, line), ground), 3))
            << rawValue(skin) << " " << shot.pixelColor(inside).name().toStdString();
        hidePage();
    }
}

// A run of thirty lines with the newest still open and a draft under it, a warning over the transcript that grows
// and shrinks, then Stop: each time the newest line stands whole inside the transcript's visible area.
TEST_F(LiveScreenDesktop, TheNewestLineStaysWholeInViewWhenTheWarningChangesAndAfterStop) {
    auto sentences = transcript::numberedSentences(30);
    // The newest line is long: read, in its larger type, it wraps onto more rows than before.
    sentences.back().translation.clear();
    for (int i = 0; i < 6; ++i)
        sentences.back().translation += "The plan for next year keeps the budget and adds two more teams. ";
    sentences.back().done = false;
    service->sentences.set(sentences);
    service->draft.set("und dann noch");
    service->setStatus(InterpreterService::Status::listening);
    makePage();
    auto* screenWidget =
        new LiveScreen(state->ui(), state->settings(), state->models(), state->records().clock(), state->workspace(),
                       state->links(), state->account(), *service, *service, service->speech(), *view);
    (new QVBoxLayout(page.get()))->addWidget(screenWidget);
    ASSERT_FALSE(shown(Skin::aurora, Appearance::light, 300ms, "live-screen-newest-line").isNull());
    const LiveTranscript& transcript = screenWidget->transcript();
    const auto whole = [&](const char* when) {
        const Newest at = newest(transcript);
        EXPECT_TRUE(at.visible.contains(at.line)) << when << ": line " << at.line.top() << ".." << at.line.bottom()
                                                  << ", visible " << at.visible.top() << ".." << at.visible.bottom();
        EXPECT_TRUE(at.draft.isEmpty() || at.visible.contains(at.draft))
            << when << ": draft " << at.draft.top() << ".." << at.draft.bottom() << ", visible " << at.visible.top()
            << ".." << at.visible.bottom();
    };
    whole("listening");

    std::string longWarning;
    for (int i = 0; i < 3; ++i)
        longWarning +=
            "The translation server answers slowly, so the phrases wait for it; the run goes on and every "
            "phrase is translated once the server answers again, or marked when it does not. ";
    for (const std::string& warning : {longWarning, std::string("The server is slow."), longWarning}) {
        service->message.set(warning);
        serveFor(300ms);
        whole(warning.size() > 40 ? "a long warning" : "a short warning");
    }
    service->message.set(std::nullopt);
    serveFor(300ms);
    whole("no warning");

    // Stop as the service ends a run: finishing, the newest line closed, then idle with the draft gone and a
    // warning about the run's end over the transcript.
    service->setStatus(InterpreterService::Status::finishing);
    sentences.back().done = true;
    service->sentences.set(sentences);
    serveFor(600ms);
    service->setStatus(InterpreterService::Status::idle);
    service->draft.set("");
    service->message.set(longWarning);
    serveFor(300ms);
    whole("after Stop");
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    EXPECT_TRUE(shot.save(QString::fromStdString((looksDir() / "live-screen-after-stop.png").string())));
    // The newest line is the line being read: its soft ground shows just above its bottom edge.
    const Newest at = newest(transcript);
    const QPoint inside(at.line.center().x(), at.line.bottom() - 2);
    EXPECT_TRUE(nearRgb(shot.pixelColor(inside),
                        laidOver(kit::resolve(A::soft, transcript.lines().back()), kit::resolve(A::bg, page.get())), 3))
        << shot.pixelColor(inside).name().toStdString();
}

}  // namespace

}  // namespace tolvex::test
