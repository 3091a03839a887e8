// A saved interpreter session in the main window on the private 1366 × 768 desktop with a window manager (openbox):
// its transcript's lines, long or not, stay inside what the page shows. The desktop's picture is kept in the build's
// looks folder for a person to look at.
#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QTextBlock>
#include <QTextLayout>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Concurrency/MainQueue.hpp"
#include "Kit/Text/KitText.hpp"
#include "MainWindow/MainView.hpp"
#include "MainWindow/MainWindowController.hpp"
#include "Pages/SessionPage.hpp"
#include "Pages/SessionTranscript.hpp"
#include "Pages/SessionsPage.hpp"
#include "State/QtMainQueue.hpp"
#include "Storage/InterpreterSessionStore.hpp"
#include "Tolvex/OtherApps/desktop/DesktopTests.hpp"
#include "Tolvex/State/AppStateFixture.hpp"
#include "support/TestPaths.hpp"

namespace tolvex::test {
namespace {

using namespace std::chrono_literals;

class SessionPageDesktop : public AppStateFixture {
protected:
    SessionPageDesktop() {
        MainQueue::install(std::make_shared<QtMainQueue>());
        state = make();
        controller = std::make_unique<MainWindowController>(*state);
        controller->defaultsFile = dir / "defaults.ini";
    }
    ~SessionPageDesktop() override {
        if (controller->window()) controller->window()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    SessionPage* page() const {
        auto* view = controller->host() ? qobject_cast<MainView*>(controller->host()->rootView()) : nullptr;
        auto* sessions = view ? qobject_cast<SessionsPage*>(view->content()) : nullptr;
        return sessions ? qobject_cast<SessionPage*>(sessions->shown()) : nullptr;
    }

    std::unique_ptr<CountingState> state;
    std::unique_ptr<MainWindowController> controller;
};

// Where a text's laid-out lines are drawn, in its own coordinates, and how many there are.
QRectF inked(const KitText& text, int& lines) {
    auto& document = const_cast<QTextDocument&>(text.document());
    document.setTextWidth(text.width());
    QRectF ink;
    lines = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QPointF at = document.documentLayout()->blockBoundingRect(block).topLeft();
        const QTextLayout* layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            ink |= QRectF(at.x() + line.x(), at.y() + line.y(), line.naturalTextWidth(), line.height());
            ++lines;
        }
    }
    return ink;
}

TEST_F(SessionPageDesktop, LongTranscriptLinesWrapInsideTheVisibleArea) {
    std::string longSentence;
    for (int i = 0; i < 14; ++i) longSentence += "Квартальный отчёт показывает устойчивый рост выручки. ";
    std::string longSource;
    for (int i = 0; i < 14; ++i) longSource += "The quarterly report shows a steady growth of revenue. ";
    auto session = state->records().sessions().create("en", "ru");
    session.title = "Quarterly review";
    session.sentences = {{1, longSource, longSentence, std::nullopt, std::nullopt},
                         {2, "See https://example.com/" + std::string(300, 'a'),
                          "См. https://example.com/" + std::string(300, 'a'), std::nullopt, std::nullopt}};
    state->records().sessions().save(session);
    state->workspace().go(WorkspacePage::sessions);
    state->workspace().setOpenSessionId(session.id);

    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().width(), 1366);
    controller->show();
    QWidget* window = controller->window();
    ASSERT_TRUE(servedUntil([&] { return window->isActiveWindow(); }));
    window->setGeometry(available.adjusted(0, 0, 0, -40));
    ASSERT_TRUE(servedUntil([&] { return page() && page()->loaded(); }));
    serveFor(500ms);

    auto* transcript = qobject_cast<SessionTranscript*>(page()->transcriptArea());
    ASSERT_TRUE(transcript);
    ASSERT_EQ(transcript->rowTexts().size(), 2u);
    // Each row's translation and its original.
    const auto texts = transcript->scrollArea()->widget()->findChildren<KitText*>();
    ASSERT_EQ(texts.size(), 4);
    QWidget* viewport = transcript->scrollArea()->viewport();
    const int visibleRight = std::min(viewport->mapTo(window, QPoint(viewport->width(), 0)).x(), window->width());
    for (const KitText* row : texts) {
        const std::string name = row->document().toPlainText().left(30).toStdString();
        // The text paints inside its own frame only: every line must fit in it, across and down.
        int lines = 0;
        const QRectF ink = inked(*row, lines);
        EXPECT_GT(lines, 1) << name << ": the line wraps";
        EXPECT_TRUE(QRectF(row->rect()).adjusted(-1, -1, 1, 1).contains(ink))
            << name << ": lines to " << ink.right() << "," << ink.bottom() << " in " << row->width() << "x"
            << row->height();
        EXPECT_LE(row->mapTo(window, QPoint(int(std::ceil(ink.right())), 0)).x(), visibleRight) << name;
    }
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    EXPECT_TRUE(shot.save(QString::fromStdString((looksDir() / "session-page-1366.png").string())));
}

}  // namespace
}  // namespace tolvex::test
