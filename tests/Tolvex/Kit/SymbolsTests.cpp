#include <QPainter>

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Kit/SVGPathShape.hpp"
#include "Kit/Symbols.hpp"
#include "Tolvex/Kit/KitFixture.hpp"

namespace tolvex {
namespace {

using test::near;

QImage drawn(std::string_view name, int size = 48) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    kit::Symbols::paint(painter, QRectF(0, 0, size, size), name, 1.6, Qt::blue);
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

TEST(SymbolTable, HoldsEveryNameTheInterfaceUses) {
    for (const char* name :
         {"sparkles", "checkmark", "chevron.down", "chevron.up.chevron.down", "info.circle", "exclamationmark.circle",
          "checkmark.circle", "desktopcomputer", "sun.max", "moon", "mic.slash", "person.crop.circle", "iphone",
          "memorychip", "timer", "exclamationmark.triangle", "arrow.clockwise", "doc.on.doc", "pin.fill"}) {
        EXPECT_NE(kit::Symbols::find(name), nullptr) << name;
    }
    EXPECT_EQ(kit::Symbols::find("nothing"), nullptr);
    EXPECT_EQ(kit::Symbols::find(""), nullptr);
}

TEST(SymbolTable, EverySymbolIsADrawingInsideTheBoxFilledExactlyWhenItsNameSaysSo) {
    std::set<std::string> names;
    for (const auto& symbol : kit::Symbols::all()) {
        SCOPED_TRACE(symbol.name);
        EXPECT_TRUE(names.insert(symbol.name).second);
        EXPECT_EQ(symbol.filled, symbol.name.ends_with(".fill"));
        const auto path = SVGPathShape::parse(symbol.path);
        EXPECT_GT(path.elementCount(), 1);
        const auto bounds = path.controlPointRect();
        EXPECT_TRUE(bounds.left() >= 0 && bounds.top() >= 0 && bounds.right() <= 24 && bounds.bottom() <= 24);
    }
}

TEST(SymbolTable, FilledSymbolsFillTheirOutlinesAndLeaveInnerMarksOpen) {
    // At 48 px the box is doubled: the disc of radius 9 around (12, 12), the check's stem through (10.5, 14.6).
    const auto filled = drawn("checkmark.circle.fill");
    EXPECT_TRUE(near(filled.pixelColor(24, 10), Qt::blue));
    EXPECT_EQ(filled.pixelColor(21, 29).alpha(), 0);
    const auto outline = drawn("checkmark.circle");
    EXPECT_EQ(outline.pixelColor(24, 10).alpha(), 0);
    EXPECT_TRUE(near(outline.pixelColor(24, 6), Qt::blue, 60));  // on the circle itself

    // Open strokes of a filled symbol stay lines: the slash of mic.slash.fill outside the capsule.
    EXPECT_TRUE(near(drawn("mic.slash.fill").pixelColor(8, 8), Qt::blue, 60));

    const auto nothing = drawn("nothing");
    for (int y = 0; y < nothing.height(); ++y)
        for (int x = 0; x < nothing.width(); ++x) ASSERT_EQ(nothing.pixelColor(x, y).alpha(), 0);
}

}  // namespace
}  // namespace tolvex
