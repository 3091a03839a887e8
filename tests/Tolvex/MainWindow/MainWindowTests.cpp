/*
 * Checks the main window from its frame arithmetic up to keyboard focus, running real widgets over
 * an app state in a temporary folder. Two plain tests cover the frame sums without a window; the
 * rest either build a controller and call show(), or build a bare view and drive it through the
 * route. The route belongs to the state, so it outlives windows and views and carries page,
 * sidebar and palette from one to the next. Widgets may follow a route change on a later turn of
 * the event loop, which is why many steps call processEvents() before looking at them.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>

#include "InterpreterPage/InterpreterPage.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/ThemeHub.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "MainWindow/HistoryPalette.hpp"
#include "MainWindow/MainView.hpp"
#include "MainWindow/MainWindowController.hpp"
#include "MainWindow/SettingsPage.hpp"
#include "MainWindow/TranslatePage.hpp"
#include "MainWindow/WorkspaceSidebar.hpp"
#include "PageKit/AppWindow.hpp"
#include "PageKit/PageHeader.hpp"
#include "PageKit/RightPanel.hpp"
#include "Tolvex/State/AppStateFixture.hpp"

namespace tolvex::test {
namespace {

using Page = WorkspacePage;

// An app state over a temporary folder whose window states go to a defaults file of its own.
class MainWindowTest : public AppStateFixture {
protected:
    MainWindowTest() { state = make(); }

    std::filesystem::path defaultsFile() const { return dir / "config" / "tolvex.conf"; }
    // Opens the same file that controller() hands out, so a value stored here is in the place
    // where the window states are kept.
    QSettings defaults() const { return {QString::fromStdString(defaultsFile().string()), QSettings::IniFormat}; }

    // The defaults file is set before the controller is returned, so it is in place before a test
    // can call show(). No window exists until that call.
    std::unique_ptr<MainWindowController> controller() {
        auto made = std::make_unique<MainWindowController>(*state);
        made->defaultsFile = defaultsFile();
        return made;
    }

    // A main view shown at a size, laid out.
    std::unique_ptr<MainView> shownView(QSize size) {
        // The empty Opening asks for no page and no text, which leaves the choice of page to the
        // stored value.
        auto view = std::make_unique<MainView>(
            state->ui(), state->settings(), state->models(), state->records(), state->workspace(), state->links(),
            MainWindowPages::ofView(*state), [](SettingsTab) {}, MainView::Opening{});
        // The size is set before show(), so the first layout already happens at it, and the event
        // turn lets that layout finish before a caller measures or clicks.
        view->resize(size);
        view->show();
        QApplication::processEvents();
        return view;
    }

    WorkspaceRoute& route() { return state->workspace(); }

    // Goes after the controllers and views that test bodies hold as locals, since those are built
    // over it and end with the body.
    std::unique_ptr<CountingState> state;
};

TEST(MainWindowFrames, WideningStaysOnTheScreen) {
    struct Row {
        const char* name;
        QRect frame;
        QRect visible;
        QRect widened;
    };
    // Widening by 72 turns 900 into 972. At x 100 the right edge would be 1072 on a screen of
    // 1000, so the frame moves left by 72 to 28. On a screen of 950 the width stops at 950, which
    // fits at x 0 alone, wherever the frame was. A frame of 1200 is already past 950 and stays as
    // it is.
    const std::vector<Row> rows{
        {"grows in place", {0, 0, 900, 600}, {0, 0, 1000, 700}, {0, 0, 972, 600}},
        {"moves left to stay inside", {100, 0, 900, 600}, {0, 0, 1000, 700}, {28, 0, 972, 600}},
        {"stops at the visible width", {0, 0, 900, 600}, {0, 0, 950, 700}, {0, 0, 950, 600}},
        {"stops at the visible width wherever it sat", {40, 0, 900, 600}, {0, 0, 950, 700}, {0, 0, 950, 600}},
        {"never shrinks", {0, 0, 1200, 600}, {0, 0, 950, 700}, {0, 0, 1200, 600}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(MainWindowFrames::widened(row.frame, row.visible, 72), row.widened) << row.name;
}

TEST(MainWindowFrames, AFrameComesBackInsideTheArea) {
    const QRect area(0, 0, 1366, 740);
    struct Row {
        const char* name;
        QRect frame;
        QRect fitted;
    };
    // A frame that fits keeps its size and moves as little as needed: 1366 - 1200 puts the
    // furthest left edge at 166, and 740 - 600 puts the lowest top at 140. One larger than the
    // area is cut to the area's size and placed at its corner.
    const std::vector<Row> rows{
        {"inside stays", {100, 50, 1200, 600}, {100, 50, 1200, 600}},
        {"off every screen", {5000, -3000, 1200, 600}, {166, 0, 1200, 600}},
        {"larger than the screen", {-20, 10, 2000, 1500}, {0, 0, 1366, 740}},
        {"hanging off the bottom", {100, 500, 1200, 600}, {100, 140, 1200, 600}},
    };
    for (const Row& row : rows) EXPECT_EQ(MainWindowFrames::fitted(row.frame, area), row.fitted) << row.name;
}

TEST_F(MainWindowTest, ASecondShowBringsBackTheOneWindow) {
    auto main = controller();
    main->show();
    QWidget* first = main->window();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->objectName(), "MainWindow");
    // Minimising first makes the second show() do two things: reuse the same widget and bring it
    // back from the minimised state.
    first->showMinimized();
    main->show();
    EXPECT_EQ(main->window(), first);
    EXPECT_FALSE(first->isMinimized());
    // Comparing pointers would not notice a second window beside the first, so the visible
    // top-level widgets of that name are counted as well.
    int windows = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == "MainWindow" && widget->isVisible()) ++windows;
    EXPECT_EQ(windows, 1);
}

TEST_F(MainWindowTest, ClosingEndsTheContentAndKeepsTheRoute) {
    auto main = controller();
    main->show();
    route().go(Page::dictation);
    route().toggleSidebar();
    // A QPointer turns null when its object is destroyed, so the check after close() proves that
    // the content is really gone and not just hidden. No events run in between: the content has to
    // end within close() itself.
    QPointer<HeaderHostingView> host = main->host();
    ASSERT_TRUE(host);
    main->window()->close();
    EXPECT_FALSE(host);
    EXPECT_FALSE(main->window());
    EXPECT_EQ(route().page(), Page::dictation);
    EXPECT_TRUE(route().sidebarCollapsed());
    // The widen action of a closed window does nothing.
    route().widenWindow()(72);

    // The second show() builds a new view. It takes the folded sidebar from the route, which kept
    // it while there was no window.
    main->show();
    ASSERT_TRUE(main->host());
    auto* view = qobject_cast<MainView*>(main->host()->rootView());
    ASSERT_TRUE(view);
    EXPECT_EQ(view->sidebar()->width(), WorkspaceSidebar::railWidth);
}

TEST_F(MainWindowTest, TheMenuBarHoldsTheMenusTheShellGives) {
    auto main = controller();
    // Set before show(), so the callback is there when the window and its menu bar are made. The
    // count of 1 also shows that the bar gets no menus besides those from the callback.
    main->attachMenu = [](QMenuBar* bar) { bar->addMenu("Tolvex"); };
    main->show();
    auto* bar = main->window()->findChild<QMenuBar*>();
    ASSERT_TRUE(bar);
    ASSERT_EQ(bar->actions().size(), 1);
    EXPECT_EQ(bar->actions().front()->text(), "Tolvex");
}

// The menu names stand on the skin's ground: dark ground, light names, and back when the appearance changes.
TEST_F(MainWindowTest, TheMenuNamesTakeTheTextColourOfTheAppearance) {
    auto main = controller();
    main->show();
    auto* bar = main->window()->findChild<QMenuBar*>();
    ASSERT_TRUE(bar);
    // Both appearances are applied to the same bar after it is shown, so a palette set once at
    // creation would fail in one of the rounds.
    for (const Appearance appearance : {Appearance::dark, Appearance::light}) {
        ThemeHub::shared().setAppearance(appearance);
        EXPECT_EQ(bar->palette().color(QPalette::WindowText), resolve(A::fg, appearance, Skins::current()));
        EXPECT_EQ(bar->palette().color(QPalette::ButtonText), resolve(A::fg, appearance, Skins::current()));
    }
}

TEST_F(MainWindowTest, TheLevelGoesToTheMainWindowOnly) {
    state->links().mainWindowLevel(true);  // no window: nothing happens
    auto main = controller();
    main->show();
    // A second window of the app's own kind, to show that the level does not spread to it.
    AppWindow other;
    other.show();
    state->links().mainWindowLevel(true);
    // The flag is read from the native window's handle, not from the widget, so it has to have
    // reached the window itself.
    EXPECT_TRUE(main->window()->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(other.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    state->links().mainWindowLevel(false);
    EXPECT_FALSE(main->window()->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    // Qt hides a widget whose window flags are changed through setWindowFlags(), so the window has
    // to be still on screen after the level changes.
    EXPECT_TRUE(main->window()->isVisible());
}

TEST_F(MainWindowTest, TheNarrowRuleFollowsRealResizes) {
    struct Row {
        const char* name;
        bool collapsed;
        std::vector<int> workWidths;
        bool narrow;
    };
    // The outcome depends on the path as well as the width. With the full sidebar the limit is
    // 820. Folded, a first layout at 900 is narrow, yet 900 reached from 1200 stays wide, and a
    // narrow layout ends at 972. That is 820 plus 152, the difference between a sidebar of 232 and
    // a rail of 80.
    const std::vector<Row> rows{
        {"819 is narrow", false, {819}, true},
        {"820 is wide", false, {820}, false},
        {"900 first laid out collapsed", true, {900}, true},
        {"900 reached from wide", true, {1200, 900}, false},
        {"972 ends the collapsed narrow layout", true, {900, 972}, false},
    };
    for (const Row& row : rows) {
        route().setSidebarCollapsed(row.collapsed);
        const int sidebar = row.collapsed ? WorkspaceSidebar::railWidth : WorkspaceSidebar::fullWidth;
        auto view = std::make_unique<MainView>(
            state->ui(), state->settings(), state->models(), state->records(), state->workspace(), state->links(),
            MainWindowPages::ofView(*state), [](SettingsTab) {}, MainView::Opening{});
        // Lifts the view's floor of 900 by 600 so that it cannot change a width under test. The
        // smallest total here is the rail's 80 plus 900, so the floor would begin to matter with
        // narrower rows.
        view->setMinimumSize(0, 0);
        for (const int width : row.workWidths) {
            view->resize(sidebar + width, 700);
            // Shown after the first resize, so that the row's first width is also the first one
            // laid out. Another size before it would change the history that the folded rows
            // depend on.
            if (!view->isVisible()) view->show();
            QApplication::processEvents();
            // Stops here if the work area did not get the exact width, because the narrow check
            // would then say nothing about the row.
            ASSERT_EQ(view->workArea()->width(), width) << row.name;
        }
        EXPECT_EQ(route().narrow(), row.narrow) << row.name;
        EXPECT_EQ(route().workWidth(), row.workWidths.back()) << row.name;
    }
}

TEST_F(MainWindowTest, TheViewIsAtLeast900By600) {
    const MainView view(state->ui(), state->settings(), state->models(), state->records(), state->workspace(),
                        state->links(), MainWindowPages::ofView(*state), [](SettingsTab) {}, {});
    EXPECT_EQ(view.minimumSize(), QSize(900, 600));
}

TEST_F(MainWindowTest, EachPageShowsItsView) {
    struct Row {
        Page page;
        std::string title;  // the page header's title
    };
    // The titles are text keys, looked up in the current language when compared. The interpreter
    // stands last because the steps after the loop expect to start from it.
    const std::vector<Row> rows{{Page::translate, "ws.page.translate"},
                                {Page::correct, "ws.page.correct"},
                                {Page::dictation, "ws.page.dictation"},
                                {Page::sessions, "s.se.title"},
                                {Page::interpreter, "ws.page.interpreter"}};
    auto view = shownView({1200, 780});
    for (const Row& row : rows) {
        route().go(row.page);
        QApplication::processEvents();
        QWidget* content = view->content();
        ASSERT_TRUE(content);
        // Comparing two truths checks both directions: the page shows its own view, and the other
        // pages do not show it.
        EXPECT_EQ(row.page == Page::interpreter, qobject_cast<InterpreterPage*>(content) != nullptr);
        EXPECT_EQ(row.page == Page::translate, qobject_cast<TranslatePage*>(content) != nullptr);
        auto* title = content->findChild<KitLabel*>();
        ASSERT_TRUE(title) << row.title;
        EXPECT_EQ(title->text(), state->ui().t()(row.title));
    }
    // History is not a page of its own: going there opens the palette and leaves the route on the
    // interpreter.
    route().go(Page::history);
    QApplication::processEvents();
    EXPECT_EQ(route().page(), Page::interpreter);
    EXPECT_TRUE(view->palette() && view->palette()->isVisible());

    // Settings take the place of the page's content, hide the sidebar and close the palette that
    // the step before left open.
    route().openSettings(SettingsSection::privacy, std::nullopt);
    QApplication::processEvents();
    EXPECT_TRUE(qobject_cast<SettingsPage*>(view->content()));
    EXPECT_FALSE(view->sidebar()->isVisible());
    EXPECT_FALSE(view->palette());
    auto* back = view->content()->findChild<QAbstractButton*>("settings.back");
    ASSERT_TRUE(back);
    // Going back clears the settings from the route. The page underneath was kept, so the
    // interpreter returns.
    back->click();
    QApplication::processEvents();
    EXPECT_FALSE(route().settings());
    EXPECT_TRUE(view->sidebar()->isVisible());
    EXPECT_TRUE(qobject_cast<InterpreterPage*>(view->content()));
}

TEST_F(MainWindowTest, TheViewOpensOnTheStoredPage) {
    for (const auto& [stored, page] : std::vector<std::pair<QString, Page>>{
             {"grammar", Page::correct}, {"sessions", Page::sessions}, {"nonsense", Page::translate}}) {
        // Starts from a page that none of the rows expects, so a view that ignored the stored
        // value would fail in each of them. An unknown value falls back to the translate page.
        route().setPage(Page::dictation);
        defaults().setValue("mainWindowView", stored);
        auto view = shownView({1200, 780});
        EXPECT_EQ(route().page(), page) << stored.toStdString();
    }
    // A text to correct opens the correct page whatever was stored.
    defaults().setValue("mainWindowView", "dictation");
    MainView view(state->ui(), state->settings(), state->models(), state->records(), state->workspace(), state->links(),
                  MainWindowPages::ofView(*state), [](SettingsTab) {}, {"", std::nullopt, "Fix me"});
    view.show();
    EXPECT_EQ(route().page(), Page::correct);
}

// Ctrl+K from whatever has the keyboard on any page must leave the keyboard in the palette's field, so that typing
// searches at once.
TEST_F(MainWindowTest, CtrlKOnEveryPagePutsTheKeyboardInThePalettesField) {
    auto view = shownView({1200, 780});
    view->activateWindow();
    // Without an active window QApplication::focusWidget() is null, and the focus checks below
    // could not hold.
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    for (const Page page : {Page::translate, Page::correct, Page::dictation, Page::sessions, Page::interpreter}) {
        route().go(page);
        QApplication::processEvents();
        // The key goes to whatever the page has focused, or to the view where nothing is, as a
        // real key press would.
        QWidget* focused = QApplication::focusWidget() ? QApplication::focusWidget() : view.get();
        QTest::keyClick(focused, Qt::Key_K, Qt::ControlModifier);
        QApplication::processEvents();
        HistoryPalette* palette = view->palette();
        ASSERT_TRUE(palette) << static_cast<int>(page);
        EXPECT_EQ(QApplication::focusWidget(), palette->queryField()) << static_cast<int>(page);
        // Typed into the focused widget and not into the field directly, so the text arrives only
        // if the palette really took the keyboard.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("teh"));
        EXPECT_EQ(palette->queryField()->text(), QStringLiteral("teh")) << static_cast<int>(page);
        // Closes the palette, so the next page has to open it again.
        QTest::keyClick(palette, Qt::Key_Escape);
        QApplication::processEvents();
    }
}

TEST_F(MainWindowTest, ThePaletteClosesWithEscapeAndABackdropClick) {
    auto view = shownView({1200, 780});
    for (const bool byKey : {true, false}) {
        route().setPaletteOpen(true);
        QApplication::processEvents();
        HistoryPalette* palette = view->palette();
        ASSERT_TRUE(palette);
        // The click lands 5 pixels from the left and bottom edges, in the backdrop outside the
        // card. The route is read straight afterwards without an event turn, so both ways of
        // closing must change it at once.
        if (byKey)
            QTest::keyClick(palette, Qt::Key_Escape);
        else
            QTest::mouseClick(palette, Qt::LeftButton, {}, QPoint(5, palette->height() - 5));
        EXPECT_FALSE(route().paletteOpen()) << byKey;
    }
    route().setPaletteOpen(true);
    QApplication::processEvents();
    // This click also goes to the palette widget itself, at the card's centre, so the palette has
    // to tell card from backdrop by position.
    QTest::mouseClick(view->palette(), Qt::LeftButton, {}, view->palette()->card().center());
    EXPECT_TRUE(route().paletteOpen());
}

}  // namespace
}  // namespace tolvex::test
