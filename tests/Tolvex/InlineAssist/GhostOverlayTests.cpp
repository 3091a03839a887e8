/*
 * Shows a GhostOverlay at made-up carets and inspects the resulting widgets: form, text, font,
 * position and window mask. A measured caret gives the inline form on the caret's own line; an
 * estimated one, or one without a source, gives a chip below it. Widgets are found by object name,
 * so those names are part of what the tests rely on. The expected sizes are computed from the
 * running screen and fonts where they depend on them.
 */
#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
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
    // A point is 1/72 inch, so at 96 dots per inch 12 points are 16 pixels, and 6.5 points are
    // 8.67, rounded to 9.
    return int(std::lround(points * QGuiApplication::primaryScreen()->logicalDotsPerInchY() / 72));
}

class GhostOverlayTest : public testing::Test {
protected:
    GhostOverlay ghost;

    // Looked up again on each call, because show replaces the content and a pointer kept from
    // before would be stale. Null when there is no such label.
    KitLabel* text() { return ghost.panel()->findChild<KitLabel*>("ghost.text"); }
    QWidget* content(const char* form) { return ghost.panel()->findChild<QWidget*>(form); }
};

// Whether no other whole pixel size of the font has a line (ascent and descent) nearer `line`.
bool fillsTheLine(QFont font, int line) {
    // Changes the function's own copy of the font, so the size under test has to be read before
    // the first call.
    const auto miss = [&](int pixels) {
        font.setPixelSize(pixels);
        return std::abs(QFontMetricsF(font).height() - line);
    };
    const int pixels = font.pixelSize();
    // Comparing with the two neighbouring sizes is enough, since a font's line grows with its
    // pixel size. On a tie either size passes.
    return miss(pixels) <= miss(pixels - 1) && miss(pixels) <= miss(pixels + 1);
}

TEST_F(GhostOverlayTest, FormSizeTextAndFrameFollowTheCaret) {
    // The size without the field's: the one whose line in the text's font is nearest the caret's line.
    constexpr int filling = 0;
    // In the rows, line is the caret height after rounding and limiting: 10 becomes 14, 100
    // becomes 64, 17.5 becomes 18, and zero or NaN becomes 20. Field sizes of 6 and 72 points are
    // ignored, while 6.5 and 71 are used. A chip without a field size has its own font size, 14
    // pixels for a line of 20 and 12 for a line of 14.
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
        // What is passed to show; the member after it is what the label must then read. They
        // differ for a chip completion alone, which gets a leading ellipsis.
        const char* display;
        const char* text;
    } cases[] = {
        {"no height", 0, {}, {}, "char", false, true, 20, filling, {}, "lo world", "lo world"},
        {"short", 10, {}, {}, "char", false, true, 14, filling, {}, "lo world", "lo world"},
        {"tall", 100, {}, {}, "char", false, true, 64, filling, {}, "lo world", "lo world"},
        {"half", 17.5, {}, {}, "char", false, true, 18, filling, {}, "lo world", "lo world"},
        {"not a number", NAN, {}, {}, "insertion", false, true, 20, filling, {}, "lo world", "lo world"},
        {"size 6", 20, 6.0, {}, "char", false, true, 20, filling, {}, "lo world", "lo world"},
        {"size 72", 20, 72.0, {}, "char", false, true, 20, filling, {}, "lo world", "lo world"},
        {"size 6.5", 20, 6.5, {}, "char", false, true, 20, pixelsOfPoints(6.5), {}, "lo world", "lo world"},
        {"size 71", 20, 71.0, {}, "char", false, true, 20, pixelsOfPoints(71), {}, "lo world", "lo world"},
        {"known family",
         20,
         {},
         "DejaVu Sans Mono",
         "marker",
         false,
         true,
         20,
         filling,
         "DejaVu Sans Mono",
         "lo",
         "lo"},
        {"unknown family", 20, 12.0, "No Such Family", "char", false, true, 20, pixelsOfPoints(12), {}, "lo", "lo"},
        {"inline correction", 20, {}, {}, "char", true, true, 20, filling, {}, "world", "world"},
        {"inline correction, tall", 64, {}, {}, "char", true, true, 64, filling, {}, "world", "world"},
        {"chip completion", 20, {}, {}, "estimate", false, false, 20, 14, {}, "lo world", "…lo world"},
        {"chip correction", 20, {}, {}, "mouse", true, false, 20, 14, {}, "world", "world"},
        {"chip without a source", 10, {}, {}, {}, false, false, 14, 12, {}, "lo", "…lo"},
        {"chip, field size", 40, 9.0, "Serif", "estimate", true, false, 40, pixelsOfPoints(9), {}, "w", "w"},
    };
    const QPoint caret(120, 300);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One overlay serves all rows, so a row also proves that nothing is left over from the
        // form, font or text of the row before it.
        ghost.show(c.display, c.isCorrection,
                   {double(caret.x()), double(caret.y()), c.h, c.fontSize, c.fontFamily, c.source});

        QWidget* shown = content(c.inlineForm ? "ghost.inline" : "ghost.chip");
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(content(c.inlineForm ? "ghost.chip" : "ghost.inline"), nullptr);
        ASSERT_NE(text(), nullptr);
        EXPECT_EQ(text()->text(), c.text);
        const QFont font = text()->font();
        if (c.fontPixels == filling) {
            EXPECT_TRUE(fillsTheLine(font, c.line)) << font.pixelSize();
        } else {
            EXPECT_EQ(font.pixelSize(), c.fontPixels);
        }
        EXPECT_EQ(font.italic(), !c.inlineForm);
        // An unknown family falls back to the kit's font. The 12 is arbitrary here, as only the
        // family list is compared.
        EXPECT_EQ(font.families(), c.family ? QStringList{*c.family} : kit::font(12).families());
        // A completion starts at the caret, a correction 0.4 of the font size to its right; the chip's text inside
        // its padding.
        const int textLeft = !c.inlineForm ? 8 : c.isCorrection ? int(std::lround(0.4 * font.pixelSize())) : 0;
        // Measured in the panel's coordinates, whatever widgets lie between. For an inline
        // correction in a 17-pixel font the offset is 0.4 × 17 = 6.8, so 7.
        EXPECT_EQ(text()->mapTo(ghost.panel(), QPoint()).x(), textLeft);

        const QRect frame = ghost.panel()->geometry();
        EXPECT_EQ(frame.size(), shown->sizeHint());
        if (c.inlineForm) {
            // The text's glyphs, ascent above the baseline and descent below, are centred on the caret's line.
            EXPECT_EQ(frame.x(), caret.x());
            // The middle of the glyphs lies half of ascent minus descent above the baseline. With
            // ascent 15, descent 5 and the baseline at 315, that is 310, the middle of a 20-pixel
            // line starting at 300. One pixel of tolerance covers the rounding to whole pixels.
            const QFontMetricsF metrics(font);
            const int baseline = frame.y() + text()->mapTo(ghost.panel(), QPoint()).y() + QFontMetrics(font).ascent();
            EXPECT_NEAR(baseline - (metrics.ascent() - metrics.descent()) / 2, caret.y() + c.line / 2.0, 1);
        } else {
            // The chip hangs 2 pixels below the line so as not to cover it: for a line of 20 at y
            // 300 its top is at 322.
            EXPECT_EQ(frame.topLeft(), caret + QPoint(0, c.line + 2));
        }
        EXPECT_TRUE(ghost.panel()->isVisible());
    }
}

// Generic family names, which fontconfig resolves but no font carries, give a font of their kind: Qt's fixed font
// for a monospaced one, never the kit's proportional font.
TEST_F(GhostOverlayTest, GenericFamiliesTakeAFontOfTheirKind) {
    const struct {
        const char* family;
        QFont::StyleHint hint;
        bool fixedPitch;
    } cases[] = {
        {"Monospace", QFont::Monospace, true}, {"monospace", QFont::Monospace, true},
        {"Sans", QFont::SansSerif, false},     {"sans-serif", QFont::SansSerif, false},
        {"Serif", QFont::Serif, false},        {"serif", QFont::Serif, false},
    };
    // The family actually in use, not the requested list, so that it can be compared with the
    // family each ghost ends up with.
    const QString kitFamily = QFontInfo(kit::font(13)).family();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.family);
        ghost.show("lo world", false, {120, 300, 20, 10.0, c.family, "char"});
        ASSERT_NE(text(), nullptr);
        const QFont font = text()->font();
        EXPECT_EQ(font.styleHint(), c.hint);
        EXPECT_EQ(font.pixelSize(), pixelsOfPoints(10));
        // QFont only repeats the request; QFontInfo tells which font was matched, and that is
        // where a silent fallback to a proportional font would show.
        const QFontInfo used(font);
        EXPECT_EQ(used.fixedPitch(), c.fixedPitch) << used.family().toStdString();
        EXPECT_NE(used.family(), kitFamily);
    }
    ghost.show("lo world", false, {120, 300, 20, 10.0, "Monospace", "char"});
    // The generic name itself is not passed on: the font asks for the concrete family of the
    // system's fixed font.
    EXPECT_EQ(text()->font().families(), QStringList{QFontDatabase::systemFont(QFontDatabase::FixedFont).family()});
}

TEST_F(GhostOverlayTest, ShowingAgainMovesAndReplaces) {
    QWidget* panel = ghost.panel();
    ghost.show("first", false, {100, 100, 20, {}, {}, "char"});
    ghost.show("second", true, {400, 250, 20, {}, {}, "estimate"});

    EXPECT_EQ(ghost.panel(), panel);
    EXPECT_TRUE(panel->isVisible());
    // The second caret's line starts at 250 and is 20 high, and the chip sits 2 below it: 272.
    EXPECT_EQ(panel->geometry().topLeft(), QPoint(400, 272));
    EXPECT_EQ(content("ghost.inline"), nullptr);
    // The first label must be gone from the panel by the time show returns, or text() could still
    // find the old one.
    ASSERT_EQ(panel->findChildren<KitLabel*>().size(), 1);
    EXPECT_EQ(text()->text(), "second");
    int ghosts = 0;
    // Counts hidden windows too, so a second ghost window left behind without being visible would
    // also fail this.
    for (const QWidget* window : QApplication::topLevelWidgets()) ghosts += window->windowTitle() == "Tolvex ghost";
    EXPECT_EQ(ghosts, 1);
}

// Offscreen there is no compositor: the window keeps only the pixels its content paints.
TEST_F(GhostOverlayTest, WithoutACompositorOnlyThePaintedPixelsShow) {
    ghost.show("lo world", false, {100, 100, 40, {}, {}, "char"});
    const QRegion inlineMask = ghost.panel()->mask();
    // A child's geometry is relative to its parent, whereas the mask is in the panel's
    // coordinates, so the position of the content is added.
    const QRect label = text()->geometry().translated(content("ghost.inline")->pos());
    const QWidget* key = ghost.panel()->findChild<QWidget*>("ghost.key");
    ASSERT_NE(key, nullptr);
    const QRect cap = key->geometry().translated(content("ghost.inline")->pos());
    EXPECT_TRUE(inlineMask.intersects(label));
    EXPECT_TRUE(inlineMask.contains(cap.center()));
    // Just right of the label lies the gap before the key cap, where nothing is painted; the mask
    // has to leave it out rather than cover the whole rectangle.
    EXPECT_FALSE(inlineMask.contains(QPoint(label.right() + 3, label.center().y())));
    EXPECT_FALSE(inlineMask.contains(QPoint(cap.center().x(), 1)));

    ghost.show("lo world", false, {100, 100, 40, {}, {}, "estimate"});
    const QRegion chipMask = ghost.panel()->mask();
    EXPECT_TRUE(chipMask.contains(ghost.panel()->rect().center()));
    // The chip is filled at its centre, but the pixel in its outermost corner stays unpainted and
    // so is cut from the window.
    EXPECT_FALSE(chipMask.contains(QPoint(0, 0)));
}

}  // namespace
}  // namespace tolvex::test
