// The teleprompter's panel on a private X desktop of 1366 x 768 with a window manager (openbox) and another
// application in front whose field has the focus: what only a real display shows. One desktop, window manager and
// QApplication (on xcb) for the whole run.
#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Concurrency/MainQueue.hpp"
#include "Dictation/X11PanelWindow.hpp"
#include "Kit/Base/ResizeGrip.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "Kit/Style/ThemeHub.hpp"
#include "State/QtMainQueue.hpp"
#include "Teleprompter/TeleprompterController.hpp"
#include "Teleprompter/TeleprompterToolbar.hpp"
#include "Teleprompter/TeleprompterView.hpp"
#include "Tolvex/InterpreterKit/ViewFixture.hpp"
#include "Tolvex/OtherApps/desktop/DesktopTests.hpp"
#include "support/TestPaths.hpp"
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

class TeleprompterDesktop : public ViewFixture {
protected:
    TeleprompterDesktop() {
        MainQueue::install(std::make_shared<QtMainQueue>());
        app = std::make_unique<TextApp>(openbox->desktop(), std::vector<std::string>{"--field", "text"});
        EXPECT_TRUE(servedUntil([&] { return display.inputFocus() == app->window(); })) << app->log();
        controller = std::make_unique<TeleprompterController>(*state, *service, *service, service->speech());
        controller->defaultsFile = dir / "tolvex.conf";
        state->links().teleprompter = controller.get();
        service->sentences.set(
            {{.id = 1, .source = "Hi", .translation = "Good morning, everyone.", .done = true},
             {.id = 2, .source = "Today", .translation = "Today we look at the plans.", .done = true}});
    }
    ~TeleprompterDesktop() override {
        state->links().teleprompter = nullptr;
        controller.reset();
        app.reset();
    }

    QWidget& panel() const { return *controller->panel; }
    Window id() const { return Window(panel().winId()); }
    QRect frame() const { return {display.origin(id()), panel().size()}; }

    void showPanel() {
        controller->show();
        ASSERT_TRUE(servedUntil([&] { return X11PanelWindow::viewable(&panel()); }));
        serveFor(300ms);
    }
    QWidget* part(const char* name) const { return controller->view()->findChild<QWidget*>(name); }

    // Presses at `from`, moves in five steps by `travel` and releases, as a user's drag.
    void dragBy(QPoint from, QPoint travel) {
        display.press(from);
        for (int step = 1; step <= 5; ++step) {
            display.moveTo(from + travel * step / 5);
            serveFor(30ms);
        }
        display.release();
        serveFor(300ms);
    }

    XView display;
    std::unique_ptr<TextApp> app;
    std::unique_ptr<TeleprompterController> controller;
};

TEST_F(TeleprompterDesktop, ThePanelStaysAboveOnEveryDesktopAndOutOfTheTaskbarAndPager) {
    showPanel();
    // Openbox keeps a window on every desktop through _NET_WM_DESKTOP alone and lists no sticky state.
    EXPECT_EQ(display.states(id()), (std::vector<std::string>{"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_PAGER",
                                                              "_NET_WM_STATE_SKIP_TASKBAR"}));
    EXPECT_EQ(display.items(id(), "_NET_WM_DESKTOP", XA_CARDINAL), std::vector<unsigned long>{0xFFFFFFFF});
    EXPECT_GT(display.stackingIndex(id()), display.stackingIndex(app->window()));
    EXPECT_EQ(display.inputFocus(), app->window()) << "showing takes no focus";

    display.switchDesktop(1);
    ASSERT_TRUE(servedUntil([&] { return display.currentDesktop() == 1; }));
    EXPECT_TRUE(servedUntil([&] { return X11PanelWindow::viewable(&panel()); }));
    EXPECT_TRUE(X11PanelWindow::onActiveDesktop(&panel()));
    display.switchDesktop(0);
    ASSERT_TRUE(servedUntil([&] { return display.currentDesktop() == 0; }));
}

TEST_F(TeleprompterDesktop, AClickOnTheToolbarActsAtOnceAndTheFocusStaysInTheField) {
    showPanel();
    auto* larger = qobject_cast<QAbstractButton*>(part("tp.larger"));
    ASSERT_TRUE(larger);
    display.click(larger->mapToGlobal(larger->rect().center()));
    EXPECT_TRUE(servedUntil([&] { return state->settings().store()["teleprompterFontSize"] == 30; }));
    EXPECT_EQ(display.inputFocus(), app->window());
    display.type(XK_a);
    EXPECT_TRUE(app->waitForText("text", "a")) << app->log();

    // The view menu opens with the first click; closed again, the field still has the keyboard.
    serveFor(300ms);
    QWidget* menu = part("tp.full");
    ASSERT_TRUE(menu);
    display.click(menu->mapToGlobal(menu->rect().center()));
    EXPECT_TRUE(servedUntil([] { return QApplication::activePopupWidget() != nullptr; }));
    QApplication::activePopupWidget()->close();
    serveFor(300ms);
    EXPECT_TRUE(servedUntil([&] { return display.inputFocus() == app->window(); }));
    display.type(XK_b);
    EXPECT_TRUE(app->waitForText("text", "ab")) << app->log();
}

TEST_F(TeleprompterDesktop, DraggingTheGroundMovesThePanelAndTheGripResizesIt) {
    showPanel();
    const QRect start = frame();
    // The lines area's empty left part lies on the ground.
    dragBy(start.topLeft() + QPoint(30, start.height() - 30), {-120, -90});
    EXPECT_TRUE(servedUntil([&] { return frame() == QRect(start.topLeft() + QPoint(-120, -90), start.size()); }))
        << "the point under the pointer stays under it";

    const QRect moved = frame();
    ResizeGrip& grip = *controller->view()->grip();
    dragBy(grip.mapToGlobal(grip.rect().center()), {60, 40});
    EXPECT_TRUE(servedUntil([&] { return frame() == QRect(moved.topLeft(), moved.size() + QSize(60, 40)); }))
        << "the top-left corner stays";
}

TEST_F(TeleprompterDesktop, ThePanelLooksRightInALightAndADarkAppearance) {
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        ThemeHub::shared().setSystemAppearance(appearance);
        controller->discardPanel();
        showPanel();
        const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage().copy(frame());
        // The toolbar's dark ground in either appearance, and the ground below it in the appearance's surface,
        // whole without a compositor.
        const QColor toolbar = shot.pixelColor(shot.width() / 2 + 60, 6);
        EXPECT_LT(toolbar.lightness(), 60);
        const QColor ground = shot.pixelColor(20, shot.height() - 30);
        const QColor surface = kit::resolve(SkinColors::current().glassTint, controller->view());
        EXPECT_NEAR(ground.red(), surface.red(), 4) << ground.name().toStdString();
        EXPECT_NEAR(ground.green(), surface.green(), 4) << ground.name().toStdString();
        EXPECT_NEAR(ground.blue(), surface.blue(), 4) << ground.name().toStdString();
    }
    ThemeHub::shared().setSystemAppearance(Appearance::light);
}

// The ground's slider where a compositor runs (the test holds its selection: openbox is none), and in its place the
// word that the ground stays solid where none does: each panel decides when it is made.
TEST_F(TeleprompterDesktop, TheGroundsSliderShowsOnlyWhereACompositorRuns) {
    for (const bool compositor : {true, false}) {
        SCOPED_TRACE(compositor ? "a compositor" : "no compositor");
        display.holdCompositorSelection(compositor);
        controller->discardPanel();
        showPanel();
        EXPECT_EQ(TeleprompterView::seeThrough(*controller->view()), compositor);
        for (const int width : {760, 520}) {
            SCOPED_TRACE(width);
            panel().resize(width, 210);
            serveFor(200ms);
            const QWidget* shown = controller->view()->toolbar()->shown();
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(shown->findChild<QWidget*>("tp.opacity") != nullptr, compositor);
            EXPECT_EQ(shown->findChild<QWidget*>("tp.groundSolid") != nullptr, !compositor && width > 520);
            const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
            EXPECT_TRUE(shot.save(QString::fromStdString(
                (looksDir() / ("teleprompter-ground-" + std::string(compositor ? "compositor-" : "solid-") +
                               std::to_string(width) + ".png"))
                    .string())));
        }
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
