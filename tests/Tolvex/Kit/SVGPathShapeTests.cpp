#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "Kit/Style/SVGPathShape.hpp"

namespace tolvex {
namespace {

using ElementKind = QPainterPath::ElementType;
constexpr auto moveTo = ElementKind::MoveToElement;
constexpr auto lineTo = ElementKind::LineToElement;
constexpr auto curveTo = ElementKind::CurveToElement;
constexpr auto curveData = ElementKind::CurveToDataElement;

struct PathElement {
    ElementKind kind;
    double x, y;
};

// Bézier control distance of a quarter circle of radius 1.
const double k = 4.0 / 3.0 * std::tan(M_PI / 8);

struct PathCase {
    const char* text;
    std::vector<PathElement> elements;
};

const PathCase pathCases[] = {
    {"", {}},
    // Z closes back to the subpath start, and the next relative command starts there.
    {"M4 20h4L19 9l-4-4L4 16z l1 1",
     {{moveTo, 4, 20},
      {lineTo, 8, 20},
      {lineTo, 19, 9},
      {lineTo, 15, 5},
      {lineTo, 4, 16},
      {lineTo, 4, 20},
      {moveTo, 4, 20},
      {lineTo, 5, 21}}},
    {"3 4 5 6", {{moveTo, 3, 4}, {lineTo, 5, 6}}},  // the first command is M, and M repeats as L
    {"m1 1 2 2", {{moveTo, 1, 1}, {lineTo, 3, 3}}},
    {"M5 12h.01", {{moveTo, 5, 12}, {lineTo, 5.01, 12}}},
    {"M1 1H4V6h-1v-2", {{moveTo, 1, 1}, {lineTo, 4, 1}, {lineTo, 4, 6}, {lineTo, 3, 6}, {lineTo, 3, 4}}},
    // A half circle of radius 3 over the top, in two quarters through (12, 3).
    {"M9 6a3 3 0 0 1 6 0",
     {{moveTo, 9, 6},
      {curveTo, 9, 6 - 3 * k},
      {curveData, 12 - 3 * k, 3},
      {curveData, 12, 3},
      {curveTo, 12 + 3 * k, 3},
      {curveData, 15, 6 - 3 * k},
      {curveData, 15, 6}}},
    {"M0 0A0 5 0 0 1 10 0", {{moveTo, 0, 0}, {lineTo, 10, 0}}},    // a zero radius is a straight lineTo
    {"M3 3A5 5 0 0 1 3 3L4 4", {{moveTo, 3, 3}, {lineTo, 4, 4}}},  // an arc to where it starts adds nothing
    // Radii too small for the chord grow by √Λ (1 → 5): a half circle over the chord.
    {"M0 0A1 1 0 0 1 10 0",
     {{moveTo, 0, 0},
      {curveTo, 0, -5 * k},
      {curveData, 5 - 5 * k, -5},
      {curveData, 5, -5},
      {curveTo, 5 + 5 * k, -5},
      {curveData, 10, -5 * k},
      {curveData, 10, 0}}},
    // With no cubic before, S takes the current point as its first control; after one, its reflection.
    {"M0 0S10 10 20 0", {{moveTo, 0, 0}, {curveTo, 0, 0}, {curveData, 10, 10}, {curveData, 20, 0}}},
    {"M0 0C0 5 5 5 5 0s5-5 5 0",
     {{moveTo, 0, 0},
      {curveTo, 0, 5},
      {curveData, 5, 5},
      {curveData, 5, 0},
      {curveTo, 5, -5},
      {curveData, 10, -5},
      {curveData, 10, 0}}},
    // Q is not read: it is skipped with the token after it, then its repetitions one number at a time.
    {"M0 0Q1 1 2 2L5 5", {{moveTo, 0, 0}, {lineTo, 5, 5}}},

    // Tokens.
    {"M1.5.5", {{moveTo, 1.5, 0.5}}},
    {"M-1-2", {{moveTo, -1, -2}}},
    {"M10-5", {{moveTo, 10, -5}}},
    {"M1e-5 2", {{moveTo, 1e-5, 2}}},
    {"M+5,1", {{moveTo, 5, 1}}},
    {"M1E5 2", {{moveTo, 1, 0}, {lineTo, 5, 2}}},        // a capital E is a letter, read as the operand 0
    {"M1\t2 3 4", {{moveTo, 0, 3}}},                     // a tab stays inside its token, which is then no number
    {"M1 2ж3L5 6", {{moveTo, 1, 2}, {lineTo, 5, 6}}},    // a Cyrillic letter is an unknown command
    {"M1 2😀3 4", {{moveTo, 1, 0}}},                      // an emoji is part of a token that is no number
    {"M1 1 . 5L2 2", {{moveTo, 1, 1}, {lineTo, 2, 2}}},  // a lone full stop is an unknown command too
    // Commands compare in upper case and are relative when lowercase: the long s upper-pathCases to S.
    {"M1 1ſ1 1 2 2", {{moveTo, 1, 1}, {curveTo, 1, 1}, {curveData, 2, 2}, {curveData, 3, 3}}},

    // Text no reader should stop on: a number after Z ends the reading, and so do operands cut off.
    {"M1 2L3 4Z5 6L7 8", {{moveTo, 1, 2}, {lineTo, 3, 4}, {lineTo, 1, 2}}},
    {"M10", {}},
    {"M1 1L2 2 3", {{moveTo, 1, 1}, {lineTo, 2, 2}}},
    {"M1 1L2 2A1 1 0 0 1", {{moveTo, 1, 1}, {lineTo, 2, 2}}},
    {"M1 1C1 2 3", {{moveTo, 1, 1}}},
    // Overflowing numbers: an end point that is not finite draws nothing and leaves the current point; an arc that
    // cannot be computed is a straight lineTo.
    {"M1 1L1e999 5L2 2", {{moveTo, 1, 1}, {lineTo, 2, 2}}},
    {"M1 1h1e999v2", {{moveTo, 1, 1}, {lineTo, 1, 3}}},
    {"M1e999 1L2 2", {{moveTo, 0, 0}, {lineTo, 2, 2}}},  // the lineTo starts from the first current point
    {"M0 0A1e999 1 0 0 1 10 0", {{moveTo, 0, 0}, {lineTo, 10, 0}}},
    {"M0 0A5 5 1e999 0 1 10 0", {{moveTo, 0, 0}, {lineTo, 10, 0}}},
    {"M0 0A5 5 0 0 1 1e999 0L1 1", {{moveTo, 0, 0}, {lineTo, 1, 1}}},
};

std::string describePath(const QPainterPath& path) {
    std::string text;
    for (int i = 0; i < path.elementCount(); ++i) {
        const auto element = path.elementAt(i);
        text += std::to_string(int(element.type)) + "(" + std::to_string(element.x) + ", " + std::to_string(element.y) +
                ") ";
    }
    return text;
}

TEST(SVGPathShapeParse, BuildsTheElementsOfEachText) {
    for (const auto& entry : pathCases) {
        const auto path = SVGPathShape::parse(entry.text);
        SCOPED_TRACE(std::string(entry.text) + " -> " + describePath(path));
        ASSERT_EQ(path.elementCount(), int(entry.elements.size()));
        for (int i = 0; i < path.elementCount(); ++i) {
            const auto element = path.elementAt(i);
            EXPECT_EQ(element.type, entry.elements[size_t(i)].kind) << "element " << i;
            EXPECT_NEAR(element.x, entry.elements[size_t(i)].x, 1e-9) << "element " << i;
            EXPECT_NEAR(element.y, entry.elements[size_t(i)].y, 1e-9) << "element " << i;
        }
    }
}

TEST(SVGPathShapeParse, FitsTheDesignBoxCentredInAnyRectangle) {
    const SVGPathShape shape("M0 0L24 24");
    const auto wide = shape.path(QRectF(10, 20, 96, 48));  // scale 2, centred across
    ASSERT_EQ(wide.elementCount(), 2);
    EXPECT_EQ(QPointF(wide.elementAt(0)), QPointF(34, 20));
    EXPECT_EQ(QPointF(wide.elementAt(1)), QPointF(82, 68));
    const auto tall = shape.path(QRectF(0, 0, 12, 36));  // scale 0.5, centred down
    EXPECT_EQ(QPointF(tall.elementAt(0)), QPointF(0, 12));
    EXPECT_EQ(QPointF(tall.elementAt(1)), QPointF(12, 24));
}

// The kept readings answer each text with its own path, one text after another and past the most kept.
TEST(SVGPathShapeParse, KeptReadingsAnswerEachTextWithItsOwnPath) {
    for (int i = 0; i < 1200; ++i) {
        const std::string text = "M" + std::to_string(i % 700) + " 1L2 3";
        const auto& path = SVGPathShape::parsed(text);
        ASSERT_EQ(path.elementCount(), 2) << text;
        EXPECT_EQ(QPointF(path.elementAt(0)), QPointF(i % 700, 1)) << text;
        EXPECT_EQ(SVGPathShape(text).path(QRectF(0, 0, 24, 24)), SVGPathShape::parse(text)) << text;
    }
}

// Many texts biased towards what hangs or breaks readers: numbers after Z, commands cut off, huge exponents,
// stray letters. A hang shows as the test's timeout.
TEST(SVGPathShapeParse, SurvivesMalformedText) {
    const std::vector<std::string> pieces = {
        "M", "m",     "L",      "l",      "H",  "h",    "V",  "v", "A", "a",  "Z",    "z", "Q",     "E",  "ж", "😀",
        ".", "1e999", "-1e999", "1e-999", "+5", ".5.5", "1e", "0", "1", "-3", "12.5", "7", "1e308", "\t", ",",
    };
    std::mt19937 random(35);
    std::uniform_int_distribution<size_t> pick(0, pieces.size() - 1);
    std::uniform_int_distribution<int> length(0, 40);
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        int arcsAtMost = 0;
        const int count = length(random);
        for (int i = 0; i < count; ++i) {
            text += pieces[pick(random)];
            if (random() % 2) text += ' ';
        }
        // An arc reads seven tokens, and no piece makes more than two.
        arcsAtMost = (2 * count) / 7;
        const auto path = SVGPathShape::parse(text);
        int cubics = 0;
        for (int i = 0; i < path.elementCount(); ++i) cubics += path.elementAt(i).isCurveTo();
        ASSERT_LE(cubics, 4 * arcsAtMost) << text;
    }
}

}  // namespace
}  // namespace tolvex
