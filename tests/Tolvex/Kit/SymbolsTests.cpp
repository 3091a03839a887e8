/*
 * Checks the symbol table and its painting from two sides. Looking up a name gives an entry whose
 * path text SVGPathShape parses, and painting by name draws it into a transparent image whose
 * pixels are then read. Paths live in a box of 24 by 24 units, so the default image of 48 px
 * doubles each coordinate. Some tests go over names or the whole table, others probe single pixels
 * of chosen shapes.
 */
#include <QPainter>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Kit/Style/SVGPathShape.hpp"
#include "Kit/Style/Symbols.hpp"
#include "Tolvex/Kit/KitFixture.hpp"

namespace tolvex {
namespace {

using test::near;

// Renders one symbol in blue on a transparent ground, so that alpha above 0 means the symbol
// reached that pixel. An unknown name leaves the image empty.
QImage drawn(std::string_view name, int size = 48) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    kit::Symbols::paint(painter, QRectF(0, 0, size, size), name, 1.6, Qt::blue);
    // Painting has to be finished before the image is read for the conversion.
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Any alpha above 0 counts, so even a faint edge pixel is enough; a fully transparent image gives
// false.
bool anyPixelDrawn(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() > 0) return true;
    return false;
}

// Every system symbol a window, page or menu of the app asks for: each must be in the table and draw something.
TEST(SymbolTable, HoldsEveryNameTheInterfaceUsesAndEachDraws) {
    // A name added to the interface has to be added here by hand; the loop does not collect them.
    for (const char* name : {"arrow.clockwise",
                             "arrow.counterclockwise",
                             "arrow.down.circle",
                             "arrow.right",
                             "arrow.up.forward.square",
                             "character.book.closed",
                             "character.bubble",
                             "checkmark",
                             "checkmark.circle",
                             "checkmark.circle.fill",
                             "checkmark.shield",
                             "chevron.down",
                             "chevron.up.chevron.down",
                             "cloud.fill",
                             "desktopcomputer",
                             "doc.badge.plus",
                             "doc.on.doc",
                             "doc.text",
                             "exclamationmark.circle",
                             "exclamationmark.shield",
                             "exclamationmark.triangle",
                             "exclamationmark.triangle.fill",
                             "figure.stand",
                             "figure.stand.dress",
                             "gauge.with.dots.needle.67percent",
                             "info.circle",
                             "internaldrive",
                             "iphone",
                             "keyboard",
                             "list.bullet",
                             "lock.laptopcomputer",
                             "lock.shield",
                             "macwindow",
                             "memorychip",
                             "mic",
                             "mic.slash",
                             "mic.slash.fill",
                             "moon",
                             "paintpalette",
                             "pencil.and.outline",
                             "person.badge.key",
                             "person.crop.circle",
                             "pin",
                             "pin.fill",
                             "pip",
                             "play.fill",
                             "plus",
                             "record.circle",
                             "record.circle.fill",
                             "server.rack",
                             "sparkles",
                             "speaker.wave.2",
                             "speaker.wave.3.fill",
                             "speedometer",
                             "stop.fill",
                             "sun.max",
                             "text.cursor",
                             "textformat.abc",
                             "timer",
                             "trash",
                             "waveform",
                             "wifi.exclamationmark"}) {
        SCOPED_TRACE(name);
        const auto* symbol = kit::Symbols::find(name);
        // The assertion leaves the test at the first missing name, which keeps the null pointer
        // from being dereferenced below.
        ASSERT_NE(symbol, nullptr);
        EXPECT_FALSE(SVGPathShape::parse(symbol->path).isEmpty());
        // A path can parse and still paint nothing visible, so the pixels are checked as well as
        // the path.
        EXPECT_TRUE(anyPixelDrawn(drawn(name)));
    }
    // Lookup is allowed to fail: an unknown or empty name gives null, which callers have to test
    // for.
    EXPECT_EQ(kit::Symbols::find("nothing"), nullptr);
    EXPECT_EQ(kit::Symbols::find(""), nullptr);
}

TEST(SymbolTable, NewSymbolsDrawTheirShapes) {
    // At 48 px the box is doubled. The stop square is filled through its middle; the arrow's shaft crosses the
    // middle row and its head closes on the right, with nothing above the shaft at its left end.
    const auto stop = drawn("stop.fill");
    EXPECT_TRUE(near(stop.pixelColor(24, 24), Qt::blue));
    // Pixel (14, 34) is (7, 17) in the box, 5 units left of and below the centre, so the fill must
    // reach out towards that corner.
    EXPECT_TRUE(near(stop.pixelColor(14, 34), Qt::blue));
    EXPECT_EQ(stop.pixelColor(4, 4).alpha(), 0);
    const auto arrow = drawn("arrow.right");
    EXPECT_TRUE(near(arrow.pixelColor(20, 24), Qt::blue, 60));
    // Pixel (36, 20) is (18, 10) in the box, on the head above the shaft's row at 12; the empty
    // pixel (12, 16) is (6, 8), near the other end.
    EXPECT_TRUE(near(arrow.pixelColor(36, 20), Qt::blue, 60));
    EXPECT_EQ(arrow.pixelColor(12, 16).alpha(), 0);
}

TEST(SymbolTable, EverySymbolIsADrawingInsideTheBoxFilledExactlyWhenItsNameSaysSo) {
    std::set<std::string> names;
    for (const auto& symbol : kit::Symbols::all()) {
        SCOPED_TRACE(symbol.name);
        // The insertion reports false for a name already seen, so a duplicate entry fails here.
        EXPECT_TRUE(names.insert(symbol.name).second);
        // The equality works both ways: a ".fill" name that is not marked filled fails, and so
        // does a filled entry without that ending.
        EXPECT_EQ(symbol.filled, symbol.name.ends_with(".fill"));
        const auto path = SVGPathShape::parse(symbol.path);
        // A lone move counts as one element and draws no line, so a real drawing needs at least
        // two.
        EXPECT_GT(path.elementCount(), 1);
        // This rectangle also takes in the control points of curves, so it is never smaller than
        // the curve itself. A curve that stays in the box but has a control point outside fails
        // too. The width of the stroke is not part of it.
        const auto bounds = path.controlPointRect();
        EXPECT_TRUE(bounds.left() >= 0 && bounds.top() >= 0 && bounds.right() <= 24 && bounds.bottom() <= 24);
    }
}

TEST(SymbolTable, FilledSymbolsFillTheirOutlinesAndLeaveInnerMarksOpen) {
    // At 48 px the box is doubled: the disc of radius 9 around (12, 12), the check's stem through (10.5, 14.6).
    const auto filled = drawn("checkmark.circle.fill");
    // Pixel (24, 10) is (12, 5) in the box, 7 units above the centre: inside the radius of 9 and
    // clear of the check.
    EXPECT_TRUE(near(filled.pixelColor(24, 10), Qt::blue));
    // Pixel (21, 29) falls on the check's stem, which must be left transparent and not painted in
    // another colour.
    EXPECT_EQ(filled.pixelColor(21, 29).alpha(), 0);
    const auto outline = drawn("checkmark.circle");
    // The same point that is blue in the filled symbol must be empty here, which tells a ring from
    // a disc.
    EXPECT_EQ(outline.pixelColor(24, 10).alpha(), 0);
    // Pixel (24, 6) is (12, 3) in the box, exactly 9 units above the centre.
    EXPECT_TRUE(near(outline.pixelColor(24, 6), Qt::blue, 60));  // on the circle itself

    // Open strokes of a filled symbol stay lines: the slash of mic.slash.fill outside the capsule.
    EXPECT_TRUE(near(drawn("mic.slash.fill").pixelColor(8, 8), Qt::blue, 60));

    // Painting an unknown name must neither fail nor leave a placeholder: each pixel stays
    // transparent.
    const auto nothing = drawn("nothing");
    for (int y = 0; y < nothing.height(); ++y)
        for (int x = 0; x < nothing.width(); ++x) ASSERT_EQ(nothing.pixelColor(x, y).alpha(), 0);
}

}  // namespace
}  // namespace tolvex
