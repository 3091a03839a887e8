/*
 * Checks where a floating panel is put when the app is on another screen, or when the panel has
 * been left out of sight. appsScreen() picks the target from the windows, the pointer and the
 * primary screen; onAppsScreen() decides whether the panel has to move at all, and moved() works
 * out its new frame. All but the last test use plain rectangles and indices into the screen list;
 * the last one runs the same steps on a real widget and QScreen.
 */
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

#include "Teleprompter/PanelPlacement.hpp"

namespace tolvex {
namespace {

using PanelPlacement::Screen;
using PanelPlacement::Window;

// A large screen with a top bar and a smaller one to its right with a bottom panel, y growing downwards.
const Screen large{{0, 0, 2560, 1440}, {0, 25, 2560, 1415}};
// It starts at x 2560, where the large screen ends. Its panel takes the lowest 40 rows, which
// leaves 760 usable.
const Screen small{{2560, 0, 1280, 800}, {2560, 0, 1280, 760}};

// The expected places are quotients such as 1900 / 1960 * 680, so they are compared within a
// hundredth of a pixel.
void expectNear(const QRectF& got, const QRectF& expected) {
    EXPECT_NEAR(got.x(), expected.x(), 0.01);
    EXPECT_NEAR(got.y(), expected.y(), 0.01);
    EXPECT_NEAR(got.width(), expected.width(), 0.01);
    EXPECT_NEAR(got.height(), expected.height(), 0.01);
}

TEST(PanelPlacement, APanelMovedToASmallerScreenKeepsItsRelativePlaceInsideTheTarget) {
    const QRectF panel(1900, 500, 600, 300);
    // The room is the usable size less the panel: 2560 - 600 = 1960 across and 1415 - 300 = 1115
    // down on the large screen, 680 and 460 on the small one. The panel lands at about x 3219, y
    // 196.
    const auto frame = PanelPlacement::onAppsScreen(panel, {large, small}, 1);
    ASSERT_TRUE(frame);
    // Its left edge stood at 1900 / 1960 of the room across, its top at 475 / 1115 of the room down.
    expectNear(*frame, {2560 + 1900.0 / 1960 * 680, 475.0 / 1115 * 460, 600, 300});
    EXPECT_TRUE(small.visible.contains(*frame));
    EXPECT_GT(frame->center().x(), small.visible.center().x()) << "still on the right";
}

TEST(PanelPlacement, APanelWiderThanTheTargetBecomesSixteenNarrowerThanIt) {
    const auto frame = PanelPlacement::onAppsScreen({100, 100, 1500, 300}, {large, small}, 1);
    ASSERT_TRUE(frame);
    // The width of 1500 does not fit into 1280 and becomes 1264; the height of 300 fits into 760
    // and is kept.
    EXPECT_DOUBLE_EQ(frame->width(), 1280 - 16);
    EXPECT_DOUBLE_EQ(frame->height(), 300);
    EXPECT_TRUE(small.visible.contains(*frame));
}

TEST(PanelPlacement, APanelStaysOnlyWithMoreThanHalfOfItInsideTheUsableArea) {
    const Screen one{{0, 0, 1000, 800}, {0, 0, 1000, 760}};
    // 200 of its 400 rows lie inside the usable area: exactly half goes.
    const auto half = PanelPlacement::onAppsScreen({0, 560, 400, 400}, {one}, 0);
    ASSERT_TRUE(half);
    // The panel is placed again on its own screen. Its top at 560 lies beyond the 360 rows of
    // room, so it is held at 760 - 400 = 360.
    expectNear(*half, {0, 360, 400, 400});
    // From 500 to the usable end at 760 there are 260 of 400 rows, more than half. An empty result
    // means the panel stays where it is.
    EXPECT_FALSE(PanelPlacement::onAppsScreen({0, 500, 400, 400}, {one}, 0));
    EXPECT_FALSE(PanelPlacement::onAppsScreen({0, 500, 400, 400}, {one}, std::nullopt)) << "no target";
}

TEST(PanelPlacement, APanelMostlyOnAnotherScreenIsMovedOntoTheTarget) {
    // 160 of its 400 columns lie on the large screen, the rest on the small one: it counts as on the small one.
    const auto frame = PanelPlacement::onAppsScreen({2400, 100, 400, 300}, {large, small}, 0);
    // Its left edge, 2400, lies 160 to the left of the small screen, so the share across is held
    // at 0 and the panel starts at the target's left edge.
    ASSERT_TRUE(frame);
    // Its place is read against the small screen's usable area: at its left edge, 100 / 460 of the way down.
    expectNear(*frame, {0, 25 + 100.0 / 460 * 1115, 400, 300});
}

TEST(PanelPlacement, WithoutALargerSourceThePanelIsCentredAndSixtyAboveTheBottom) {
    // The target ends at y 750. A panel of 400 by 300 is centred at 100 + (1000 - 400) / 2 = 400,
    // with its top at 750 - 60 - 300 = 390.
    const QRectF target(100, 50, 1000, 700);
    struct Case {
        const char* name;
        QRectF frame;
        std::optional<QRectF> source;
        QRectF expected;
    };
    // A source just as wide or as tall as the panel leaves no room to measure a share of, so it is
    // treated like no source. The tallest panel is first cut to 700 - 16 = 684 and then held at
    // the target's top.
    for (const Case& c : {
             Case{"no source", {0, 0, 400, 300}, std::nullopt, {400, 390, 400, 300}},
             Case{"a source as wide as the panel", {0, 0, 400, 300}, QRectF(0, 0, 400, 900), {400, 390, 400, 300}},
             Case{"a source as tall as the panel", {0, 0, 400, 300}, QRectF(0, 0, 900, 300), {400, 390, 400, 300}},
             // Sixty above the bottom would reach above the top: its top is put at the target's top.
             Case{"a tall panel", {0, 0, 400, 660}, std::nullopt, {400, 50, 400, 660}},
             Case{"a taller panel than the target", {0, 0, 400, 900}, std::nullopt, {400, 50, 400, 684}},
         }) {
        SCOPED_TRACE(c.name);
        expectNear(PanelPlacement::moved(c.frame, c.source, target), c.expected);
    }
}

TEST(PanelPlacement, ARelativePlaceOutsideTheSourceIsClampedToTheTargetsEdges) {
    // Across, -500 of 600 is held at 0; down, 2000 of 700 is held at the full share, which gives
    // 600 - 300 = 300.
    expectNear(PanelPlacement::moved({-500, 2000, 400, 300}, QRectF(0, 0, 1000, 1000), {0, 0, 800, 600}),
               {0, 300, 400, 300});
}

TEST(PanelPlacement, TheAppsScreenIsTheMainWindowsElseTheActiveElseTheFirstElseThePointersElseThePrimary) {
    const std::vector<QRectF> frames{large.frame, small.frame};
    const QPointF onSmall(3000, 400);
    const Window main{.name = "MainWindow", .visible = true, .screen = 1};
    const Window other{.name = "Settings", .visible = true, .screen = 0};
    const Window activeOther{.name = "Settings", .visible = true, .active = true, .screen = 0};
    // The tool flag marks a panel, which must not decide the screen it is itself to be moved to.
    const Window activePanel{.name = "Teleprompter", .visible = true, .tool = true, .active = true, .screen = 1};
    const Window hiddenMain{.name = "MainWindow", .visible = false, .screen = 1};
    const Window floatingMain{.name = "MainWindow", .visible = true, .onTop = true, .screen = 1};
    struct Case {
        const char* name;
        std::vector<Window> windows;
        QPointF pointer;
        std::optional<int> expected;
    };
    // Where a window is passed over, the expected screen differs from that window's. With an
    // active panel on screen 1 and the pointer there too, the answer 0 can come only from the
    // ordinary window.
    for (const Case& c : {
             Case{"the main window wins over the active one", {activeOther, main}, {10, 10}, 1},
             Case{"the active window", {activeOther}, onSmall, 0},
             Case{"an active panel does not count", {activePanel, other}, onSmall, 0},
             Case{"a hidden main window does not count", {hiddenMain, other}, onSmall, 0},
             Case{"a main window kept on top does not count", {floatingMain, other}, onSmall, 0},
             Case{"only a panel: the pointer's screen", {activePanel, hiddenMain}, onSmall, 1},
             Case{"no window: the pointer's screen", {}, onSmall, 1},
             Case{"the pointer off every screen: the primary", {}, {-50, -50}, 0},
         }) {
        SCOPED_TRACE(c.name);
        // The last argument is the index of the primary screen, used when nothing before it gives
        // an answer.
        EXPECT_EQ(PanelPlacement::appsScreen(c.windows, frames, c.pointer, 0), c.expected);
    }
    EXPECT_EQ(PanelPlacement::appsScreen({}, {}, onSmall, std::nullopt), std::nullopt) << "no screens";
}

TEST(PanelPlacement, APanelLeftOffTheScreenComesBackOntoTheAppsScreen) {
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    EXPECT_EQ(PanelPlacement::appsScreen(), screen) << "no window: the screen under the pointer, else the primary";
    QWidget panel(nullptr, Qt::Tool);
    // Starts 500 beyond the right edge, so no part of the panel is on this screen.
    panel.setGeometry(QRect(screen->geometry().right() + 500, 100, 300, 200));
    PanelPlacement::onAppsScreen(&panel, screen);
    // The frame with its window border must fit, while the size checked next is that of the
    // contents.
    EXPECT_TRUE(QRectF(screen->availableGeometry()).contains(panel.frameGeometry()));
    EXPECT_EQ(panel.size(), QSize(300, 200));
    const QRect kept = panel.geometry();
    // A panel already in place is not moved again, and without a screen the call leaves it alone.
    PanelPlacement::onAppsScreen(&panel, screen);
    EXPECT_EQ(panel.geometry(), kept) << "already there";
    PanelPlacement::onAppsScreen(&panel, nullptr);
    EXPECT_EQ(panel.geometry(), kept);
}

}  // namespace
}  // namespace tolvex
