#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "InlineAssist/GhostOverlay.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Text/KitLabel.hpp"

namespace tolvex::test {
namespace {

// A font size in points as the screen shows it, in whole pixels.
int pixelsOfPoints(double points) {
    return int(std::lround(points * QGuiApplication::primaryScreen()->logicalDotsPerInchY() / 72));
}

class GhostOverlayTest : public testing::Test {
protected:
    GhostOverlay ghost;

    KitLabel* text() { return ghost.panel()->findChild<KitLabel*>("ghost.text"); }
    QWidget* content(const char* form) { return ghost.panel()->findChild<QWidget*>(form); }
};

TEST_F(GhostOverlayTest, FormSizeTextAndFrameFollowTheCaret) {
    const struct {
        const char* name;
        double h;
        std::optional<double> fontSize;
        std::optional<std::string> fontFamily;
        std::optional<std::string> source;
        bool isCorrection;
        bool inlineForm;
        int line;
        int fontPixels;
        // None: the kit's font.
        std::optional<QString> family;
        const char* display;
        const char* text;
        // Where the text starts, from the caret.
        int textLeft;
    } cases[] = {
        {"no height", 0, {}, {}, "char", false, true, 20, 15, {}, "lo world", "lo world", 0},
        {"short", 10, {}, {}, "char", false, true, 14, 11, {}, "lo world", "lo world", 0},
        {"tall", 100, {}, {}, "char", false, true, 64, 28, {}, "lo world", "lo world", 0},
        {"half", 17.5, {}, {}, "char", false, true, 18, 13, {}, "lo world", "lo world", 0},
        {"not a number", NAN, {}, {}, "insertion", false, true, 20, 15, {}, "lo world", "lo world", 0},
        {"size 6", 20, 6.0, {}, "char", false, true, 20, 15, {}, "lo world", "lo world", 0},
        {"size 72", 20, 72.0, {}, "char", false, true, 20, 15, {}, "lo world", "lo world", 0},
        {"size 6.5", 20, 6.5, {}, "char", false, true, 20, pixelsOfPoints(6.5), {}, "lo world", "lo world", 0},
        {"size 71", 20, 71.0, {}, "char", false, true, 20, pixelsOfPoints(71), {}, "lo world", "lo world", 0},
        {"known family", 20, {}, "DejaVu Sans Mono", "marker", false, true, 20, 15, "DejaVu Sans Mono", "lo", "lo", 0},
        {"unknown family", 20, 12.0, "No Such Family", "char", false, true, 20, pixelsOfPoints(12), {}, "lo", "lo", 0},
        {"inline correction", 20, {}, {}, "char", true, true, 20, 15, {}, "world", "world", 6},
        {"inline correction, 28", 64, {}, {}, "char", true, true, 64, 28, {}, "world", "world", 11},
        {"chip completion", 20, {}, {}, "estimate", false, false, 20, 14, {}, "lo world", "…lo world", 8},
        {"chip correction", 20, {}, {}, "mouse", true, false, 20, 14, {}, "world", "world", 8},
        {"chip without a source", 10, {}, {}, {}, false, false, 14, 11, {}, "lo", "…lo", 8},
        {"chip, field size", 40, 9.0, "Serif", "estimate", true, false, 40, pixelsOfPoints(9), {}, "w", "w", 8},
    };
    const QPoint caret(120, 300);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ghost.show(c.display, c.isCorrection,
                   {double(caret.x()), double(caret.y()), c.h, c.fontSize, c.fontFamily, c.source});

        QWidget* shown = content(c.inlineForm ? "ghost.inline" : "ghost.chip");
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(content(c.inlineForm ? "ghost.chip" : "ghost.inline"), nullptr);
        ASSERT_NE(text(), nullptr);
        EXPECT_EQ(text()->text(), c.text);
        EXPECT_EQ(text()->font().pixelSize(), c.fontPixels);
        EXPECT_EQ(text()->font().italic(), !c.inlineForm);
        EXPECT_EQ(text()->font().families(), c.family ? QStringList{*c.family} : kit::font(12).families());
        EXPECT_EQ(text()->mapTo(ghost.panel(), QPoint()).x(), c.textLeft);

        const QRect frame = ghost.panel()->geometry();
        EXPECT_EQ(frame.topLeft(), c.inlineForm ? caret : caret + QPoint(0, c.line + 2));
        EXPECT_EQ(frame.width(), shown->sizeHint().width());
        EXPECT_EQ(frame.height(), c.inlineForm ? c.line : shown->sizeHint().height());
        // The inline text is centred on the caret's line.
        if (c.inlineForm) {
            EXPECT_LE(std::abs(2 * shown->y() + shown->height() - c.line), 1);
        }
        EXPECT_TRUE(ghost.panel()->isVisible());
    }
}

TEST_F(GhostOverlayTest, ShowingAgainMovesAndReplaces) {
    QWidget* panel = ghost.panel();
    ghost.show("first", false, {100, 100, 20, {}, {}, "char"});
    ghost.show("second", true, {400, 250, 20, {}, {}, "estimate"});

    EXPECT_EQ(ghost.panel(), panel);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->geometry().topLeft(), QPoint(400, 272));
    EXPECT_EQ(content("ghost.inline"), nullptr);
    ASSERT_EQ(panel->findChildren<KitLabel*>().size(), 1);
    EXPECT_EQ(text()->text(), "second");
    int ghosts = 0;
    for (const QWidget* window : QApplication::topLevelWidgets()) ghosts += window->windowTitle() == "Tolvex ghost";
    EXPECT_EQ(ghosts, 1);
}

// Offscreen there is no compositor: the window keeps only the pixels its content paints.
TEST_F(GhostOverlayTest, WithoutACompositorOnlyThePaintedPixelsShow) {
    ghost.show("lo world", false, {100, 100, 40, {}, {}, "char"});
    const QRegion inlineMask = ghost.panel()->mask();
    const QRect label = text()->geometry().translated(content("ghost.inline")->pos());
    const QWidget* key = ghost.panel()->findChild<QWidget*>("ghost.key");
    ASSERT_NE(key, nullptr);
    const QRect cap = key->geometry().translated(content("ghost.inline")->pos());
    EXPECT_TRUE(inlineMask.intersects(label));
    EXPECT_TRUE(inlineMask.contains(cap.center()));
    EXPECT_FALSE(inlineMask.contains(QPoint(label.right() + 3, label.center().y())));
    EXPECT_FALSE(inlineMask.contains(QPoint(cap.center().x(), 1)));

    ghost.show("lo world", false, {100, 100, 40, {}, {}, "estimate"});
    const QRegion chipMask = ghost.panel()->mask();
    EXPECT_TRUE(chipMask.contains(ghost.panel()->rect().center()));
    EXPECT_FALSE(chipMask.contains(QPoint(0, 0)));
}

}  // namespace
}  // namespace tolvex::test
