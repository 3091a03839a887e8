// The inline assistant's three windows (the ghost, the grammar card and the proofread pill) on a private X desktop
// with a window manager (openbox) and another application in front whose field has the focus: what only a real
// display shows. One desktop, window manager and QApplication (on xcb) for the whole run.
#include <QAbstractButton>
#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Concurrency/MainQueue.hpp"
#include "Dictation/X11PanelWindow.hpp"
#include "InlineAssist/CaretRect.hpp"
#include "InlineAssist/GhostOverlay.hpp"
#include "InlineAssist/GrammarCardOverlay.hpp"
#include "InlineAssist/GrammarCardView.hpp"
#include "InlineAssist/ProofreadIndicator.hpp"
#include "State/QtMainQueue.hpp"
#include "Tolvex/OtherApps/desktop/DesktopTests.hpp"
#include "Tolvex/State/AppStateFixture.hpp"
#include "support/TextApp.hpp"
#include "support/qt/OpenboxDesktop.hpp"
#include "support/qt/XView.hpp"

// Last: Xlib's macros (Status, Bool) would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace tolvex::test {

namespace {

using namespace std::chrono_literals;

OpenboxDesktop* openbox = nullptr;  // made in main

// Twelve lines in the application's multi-line field, which fills most of its window; the caret at their end.
const std::string fieldText = "one\ntwo\nthree\nfour\nfive\nsix\nseven\neight\nnine\nten\neleven\ntwelve";

// The three windows over the test application, whose multi-line field has the focus; their work is served by Qt's
// loop.
class InlineAssistDesktop : public AppStateFixture {
protected:
    InlineAssistDesktop() {
        MainQueue::install(std::make_shared<QtMainQueue>());
        remake();
        app = std::make_unique<TextApp>(openbox->desktop(),
                                        std::vector<std::string>{"--field", "text", "--text", fieldText});
        EXPECT_TRUE(servedUntil([&] { return display.inputFocus() == app->window(); })) << app->log();
    }
    ~InlineAssistDesktop() override {
        ghost.reset();
        card.reset();
        pill.reset();
        app.reset();
    }

    // A new app state on the same files, and new windows for it (made as the compositor selection now says).
    void remake() {
        ghost.reset();
        card.reset();
        pill.reset();
        state = make();
        ghost = std::make_unique<GhostOverlay>();
        card = std::make_unique<GrammarCardOverlay>(state->ui(), state->settings(), state->models());
        card->defaultsFile = dir / "tolvex.conf";
        card->frontApplication = [] { return std::optional<std::string>("text test"); };
        pill = std::make_unique<ProofreadIndicator>(state->ui(), state->settings());
    }

    // A point well inside the application's multi-line field, in the root window's coordinates.
    QPoint insideTheField() const { return display.origin(app->window()) + QPoint(120, 130); }

    // The ghost's inline form with its text starting just left of `at`, on a line of 18 (the line of 15-pixel text)
    // centred on it.
    void showGhost(QPoint at) {
        CaretRect caret;
        caret.x = at.x() - 20;
        caret.y = at.y() - 9;
        caret.h = 18;
        caret.source = "char";
        ghost->show("ab", false, caret);
    }
    // The pill's busy state just below a caret of `at`'s height above it.
    void showPill(QPoint at) {
        pill->show(ProofreadIndicator::State::busy,
                   {QPointF(at.x(), at.y() - 40), 20, QGuiApplication::primaryScreen()->availableGeometry()});
    }
    void showCard() {
        card->show(
            "I has a apple.", "I have an apple.", nullptr, [this] { ++applied; }, [this] { ++dismissed; });
    }
    // Shows all three and waits until they are up and the window manager has handled their maps.
    void showAll() {
        showGhost(insideTheField());
        showPill(insideTheField());
        showCard();
        ASSERT_TRUE(servedUntil([&] {
            return X11PanelWindow::viewable(ghost->panel()) && X11PanelWindow::viewable(pill->panel()) &&
                   X11PanelWindow::viewable(card->panel());
        }));
        serveFor(300ms);
    }

    struct Named {
        const char* name;
        QWidget* window;
    };
    std::vector<Named> windows() const {
        return {{"ghost", ghost->panel()}, {"card", card->panel()}, {"pill", pill->panel()}};
    }

    QAbstractButton* cardButton(const char* anchor) const {
        return card->view() ? card->view()->findChild<QAbstractButton*>(anchor) : nullptr;
    }

    // The caret of the application's multi-line field; -1 until it first moves (the field reports only changes).
    long caret() const {
        const auto field = app->field("text");
        return field ? field->cursor : -1;
    }

    XView display;
    std::unique_ptr<CountingState> state;
    std::unique_ptr<GhostOverlay> ghost;
    std::unique_ptr<GrammarCardOverlay> card;
    std::unique_ptr<ProofreadIndicator> pill;
    std::unique_ptr<TextApp> app;
    int applied = 0, dismissed = 0;
};

TEST_F(InlineAssistDesktop, AllThreeStayAboveTheApplicationOnEveryDesktopAndOutOfTheTaskbarAndPager) {
    showAll();
    for (const auto& [name, window] : windows()) {
        const Window id = Window(window->winId());
        // Openbox keeps a window on every desktop through _NET_WM_DESKTOP alone and lists no sticky state.
        EXPECT_EQ(display.states(id), (std::vector<std::string>{"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_PAGER",
                                                                "_NET_WM_STATE_SKIP_TASKBAR"}))
            << name;
        EXPECT_EQ(display.items(id, "_NET_WM_DESKTOP", XA_CARDINAL), std::vector<unsigned long>{0xFFFFFFFF}) << name;
        EXPECT_GT(display.stackingIndex(id), display.stackingIndex(app->window())) << name;
    }
    EXPECT_GE(display.stackingIndex(app->window()), 0);

    // The application comes forward with a click in its field: the three stay over it.
    display.click(insideTheField());
    serveFor(300ms);
    for (const auto& [name, window] : windows()) {
        const Window id = Window(window->winId());
        EXPECT_TRUE(servedUntil([&] { return display.stackingIndex(id) > display.stackingIndex(app->window()); }))
            << name;
    }

    // On the next desktop the three still show.
    display.switchDesktop(1);
    ASSERT_TRUE(servedUntil([&] { return display.currentDesktop() == 1; }));
    for (const auto& [name, window] : windows()) {
        EXPECT_TRUE(servedUntil([&] { return X11PanelWindow::viewable(window); })) << name;
        EXPECT_TRUE(X11PanelWindow::onActiveDesktop(window)) << name;
    }
    display.switchDesktop(0);
    ASSERT_TRUE(servedUntil([&] { return display.currentDesktop() == 0; }));
}

TEST_F(InlineAssistDesktop, EachCardButtonRunsItsActionOnceAndLeavesTheFocusInTheField) {
    struct Case {
        const char* anchor;
        int applied, dismissed;
    };
    std::string typed = fieldText;
    for (const Case c : {Case{"card.apply", 1, 0}, Case{"card.skip", 0, 1}, Case{"card.close", 0, 1}}) {
        applied = dismissed = 0;
        showCard();
        ASSERT_TRUE(servedUntil([&] { return X11PanelWindow::viewable(card->panel()); })) << c.anchor;
        serveFor(300ms);
        QAbstractButton* button = cardButton(c.anchor);
        ASSERT_NE(button, nullptr) << c.anchor;

        display.click(button->mapToGlobal(button->rect().center()));
        EXPECT_TRUE(servedUntil([&] { return applied + dismissed > 0; })) << c.anchor;
        serveFor(300ms);
        EXPECT_EQ(applied, c.applied) << c.anchor;
        EXPECT_EQ(dismissed, c.dismissed) << c.anchor;

        EXPECT_EQ(display.inputFocus(), app->window()) << c.anchor;
        display.type(XK_a);
        typed += "a";
        EXPECT_TRUE(app->waitForText("text", typed)) << c.anchor << "\n" << app->log();
    }
}

TEST_F(InlineAssistDesktop, AClickOnTheGhostOrThePillReachesTheFieldBeneath) {
    struct Case {
        const char* name;
        QPoint inField;  // from insideTheField(): each on another line, so that the caret moves each time
        std::function<void(QPoint)> show;
        std::function<QWidget*()> window;
    };
    const std::vector<Case> cases{
        {"ghost", {0, -40}, [this](QPoint at) { showGhost(at); }, [this] { return ghost->panel(); }},
        {"pill", {0, 40}, [this](QPoint at) { showPill(at); }, [this] { return pill->panel(); }},
    };
    for (const auto& c : cases) {
        c.show(insideTheField() + c.inField);
        ASSERT_TRUE(servedUntil([&] { return X11PanelWindow::viewable(c.window()); })) << c.name;
        serveFor(300ms);
        const long before = caret();

        display.click(c.window()->geometry().center());
        EXPECT_TRUE(servedUntil([&] { return caret() != before; })) << c.name << "\n" << app->log();
        EXPECT_EQ(display.inputFocus(), app->window()) << c.name;
    }
}

TEST_F(InlineAssistDesktop, WithoutACompositorTheGhostCoversTheFieldOnlyWithItsGlyphsAndKeyCap) {
    QScreen* screen = QGuiApplication::primaryScreen();
    const QImage before = screen->grabWindow(0).toImage();
    showGhost(insideTheField());
    ASSERT_TRUE(servedUntil([&] { return X11PanelWindow::viewable(ghost->panel()); }));
    serveFor(300ms);
    EXPECT_NE(display.depth(ghost->panel()->winId()), 32);

    const QImage after = screen->grabWindow(0).toImage();
    const QRect area = ghost->panel()->geometry();
    int kept = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) kept += before.pixel(x, y) == after.pixel(x, y);
    // Glyphs and the cap show; most of the window, around and between them, is the field's own pixels.
    EXPECT_LT(kept, area.width() * area.height());
    EXPECT_GT(kept, area.width() * area.height() / 2);
}

TEST_F(InlineAssistDesktop, WhileACompositorRunsAllThreeHaveAnAlphaChannel) {
    display.holdCompositorSelection(true);
    remake();
    showAll();
    for (const auto& [name, window] : windows()) EXPECT_EQ(display.depth(window->winId()), 32) << name;
}

TEST_F(InlineAssistDesktop, ADragMovesTheCardAndItsGripOrEdgeResizesItForTheNextShowsToo) {
    struct Case {
        const char* name;
        std::function<QPoint(QSize)> pressAt;  // in the card, from its size
        QPoint travel;
        QPoint moved;  // of the card's top-left corner
        QSize grown;
    };
    const std::vector<Case> cases{
        {"drag on the card's empty middle",
         [](QSize s) { return QPoint(s.width() / 2, s.height() / 2 + 20); },
         {-100, -60},
         {-100, -60},
         {0, 0}},
        {"left edge", [](QSize s) { return QPoint(1, s.height() / 2); }, {-50, 10}, {-50, 0}, {50, 0}},
        {"grip", [](QSize) { return QPoint(10, 10); }, {-30, -40}, {-30, -40}, {30, 40}},
    };
    for (const auto& c : cases) {
        showCard();
        ASSERT_TRUE(servedUntil([&] { return X11PanelWindow::viewable(card->panel()); })) << c.name;
        serveFor(300ms);
        const QRect start(display.origin(card->panel()->winId()), card->panel()->size());

        const QPoint from = start.topLeft() + c.pressAt(start.size());
        display.press(from);
        for (int step = 1; step <= 5; ++step) {
            display.moveTo(from + c.travel * step / 5);
            serveFor(30ms);
        }
        display.release();
        serveFor(300ms);
        const QRect expected(start.topLeft() + c.moved, start.size() + c.grown);
        EXPECT_TRUE(servedUntil([&] {
            return QRect(display.origin(card->panel()->winId()), card->panel()->size()) == expected;
        })) << c.name;

        // A card of a new app state on the same files shows at that size.
        remake();
        showCard();
        ASSERT_TRUE(servedUntil([&] { return X11PanelWindow::viewable(card->panel()); })) << c.name;
        EXPECT_EQ(card->panel()->size(), expected.size()) << c.name;
    }
}

}  // namespace

DesktopFixture& desktop() { return openbox->desktop(); }

}  // namespace tolvex::test

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    tolvex::test::openbox = new tolvex::test::OpenboxDesktop;
    testing::AddGlobalTestEnvironment(tolvex::test::openbox);
    return RUN_ALL_TESTS();
}
