/*
 * Checks the arithmetic that places a popup list by its widget: a width, a height limited by the
 * room on the screen, then a position 4 below the widget or 4 above it. The result is kept 4
 * inside the area where it fits. Coordinates grow downwards, as usual in Qt.
 */
#include <gtest/gtest.h>

#include <optional>

#include "Kit/Popups/PopupPlacement.hpp"

namespace tolvex {
namespace {

const QRectF screen(0, 0, 1440, 900);

struct Case {
    const char* what;
    QRectF anchor;
    // Without an area nothing is pushed inwards and only the fixed height limit of 440 applies.
    std::optional<QRectF> area;
    std::optional<double> minWidth;
    double fittingHeight;
    QRectF frame;
};

TEST(PopupPlacement, PlacesTheListUnderOrAboveItsWidgetOnTheScreen) {
    // The width is the given minimum, or else the widget's width, held between 200 and 420: 80
    // gives 200, 500 gives 420, and a minimum of 250 wins over a widget 300 wide. Near the bottom,
    // 70 below cannot hold 300 + 8, so the list goes above: 800 - 4 - 300 = 496.
    for (const auto& [what, anchor, area, minWidth, fittingHeight, frame] : {
             Case{"narrow widget", {100, 100, 80, 24}, screen, std::nullopt, 300, {100, 128, 200, 300}},
             Case{"wide minimum", {100, 100, 80, 24}, screen, 500, 300, {100, 128, 420, 300}},
             Case{"minimum under a wider widget", {100, 100, 300, 24}, screen, 250, 300, {100, 128, 250, 300}},
             Case{"widget width", {100, 100, 320, 24}, screen, std::nullopt, 50, {100, 128, 320, 50}},
             Case{"tall screen",
                  {100, 1000, 200, 24},
                  QRectF(0, 0, 1440, 3000),
                  std::nullopt,
                  2000,
                  {100, 1028, 200, 440}},
             // 150 below, 120 above: 160 high all the same, pushed up to end 4 above the bottom
             Case{"little room", {100, 120, 200, 30}, QRectF(0, 0, 1440, 300), std::nullopt, 400, {100, 136, 200, 160}},
             Case{"near the bottom", {100, 800, 200, 30}, screen, std::nullopt, 300, {100, 496, 200, 300}},
             // 70 below holds 62 + 8
             Case{"just enough below", {100, 800, 200, 30}, screen, std::nullopt, 62, {100, 834, 200, 62}},
             Case{"right edge", {1400, 100, 30, 24}, screen, std::nullopt, 100, {1236, 128, 200, 100}},
             Case{"left edge", {-20, 100, 30, 24}, screen, std::nullopt, 100, {4, 128, 200, 100}},
             Case{"no screen", {100, 100, 80, 30}, std::nullopt, std::nullopt, 1000, {100, 134, 200, 440}},
             // An area smaller than the list: its top and its right end stay 4 inside.
             Case{"tiny area", {10, 40, 50, 20}, QRectF(0, 0, 150, 100), std::nullopt, 400, {-54, 4, 200, 160}},
         }) {
        EXPECT_EQ(PopupPlacement::frame(anchor, area, minWidth, fittingHeight), frame) << what;
    }
}

TEST(PopupPlacement, TheMaximumHeightComesFromTheLargerRoom) {
    struct Height {
        QRectF anchor;
        QRectF area;
        double maxHeight;
    };
    // The larger room less 12, held between 160 and 440: 330 gives 318, and 130 would give 118 but
    // is raised to 160.
    for (const auto& [anchor, area, maxHeight] : {
             Height{{0, 100, 10, 20}, screen, 440},
             Height{{0, 250, 10, 20}, QRectF(0, 0, 100, 600), 318},  // 330 below
             Height{{0, 350, 10, 20}, QRectF(0, 0, 100, 600), 338},  // 350 above
             Height{{0, 50, 10, 20}, QRectF(0, 0, 100, 200), 160},
         }) {
        EXPECT_EQ(PopupPlacement::maxHeight(anchor, area), maxHeight);
    }
}

}  // namespace
}  // namespace tolvex
