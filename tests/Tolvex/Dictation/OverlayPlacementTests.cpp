#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "Dictation/OverlayPlacement.hpp"

namespace tolvex {
namespace {

using OverlayPlacement::Screen;
using OverlayPlacement::Sizing;

// The primary screen with a top panel of 27, and a second screen to its right, taller and lower down.
const Screen primary{{0, 0, 1920, 1080}, {0, 27, 1920, 1053}};
const Screen second{{1920, -200, 1280, 1400}, {1920, -200, 1280, 1360}};
const Screen narrow{{0, 0, 300, 600}, {0, 0, 300, 600}};

const Sizing fitted{false, false, 410};

TEST(OverlayPlacement, CentresThePillNearTheTopOfTheScreenUnderThePointer) {
    struct Case {
        const char* what;
        std::vector<Screen> screens;
        QPointF pointer;
        Sizing sizing;
        std::optional<QRectF> frame;
    };
    for (const auto& [what, screens, pointer, sizing, frame] : {
             Case{"primary", {primary, second}, {500, 500}, fitted, QRectF(755, 37, 410, 80)},
             Case{"second screen", {primary, second}, {2500, 900}, fitted, QRectF(2355, -190, 410, 80)},
             Case{"left edge of the second screen", {primary, second}, {1920, 0}, fitted, QRectF(2355, -190, 410, 80)},
             // The primary screen's right edge is the second one's.
             Case{"right edge of the primary", {primary, second}, {1919.5, 0}, fitted, QRectF(755, 37, 410, 80)},
             Case{"outside every screen", {primary, second}, {-50, 2000}, fitted, QRectF(755, 37, 410, 80)},
             Case{"below the second screen", {second, primary}, {2500, 1200}, fitted, QRectF(2355, -190, 410, 80)},
             Case{"narrow screen, fitted", {narrow}, {10, 10}, fitted, QRectF(10, 10, 280, 80)},
             Case{"narrow screen, error", {narrow}, {10, 10}, {true, false, 0}, QRectF(10, 10, 280, 80)},
             Case{"narrow screen, preview", {narrow}, {10, 10}, {false, true, 0}, QRectF(10, 10, 280, 80)},
             Case{"no screen", {}, {10, 10}, fitted, std::nullopt},
         }) {
        EXPECT_EQ(OverlayPlacement::frame(screens, pointer, sizing), frame) << what;
    }
}

TEST(OverlayPlacement, TheWidthFollowsThePhaseWithinTheAvailableWidth) {
    struct Case {
        const char* what;
        Sizing sizing;
        double available;
        double width;
    };
    for (const auto& [what, sizing, available, width] : {
             Case{"live preview", {false, true, 100}, 1920, 636},
             Case{"fitted", {false, false, 500}, 1920, 500},
             Case{"fitted, rounded up", {false, false, 500.2}, 1920, 501},
             Case{"fitted below the minimum", {false, false, 120}, 1920, 380},
             Case{"fitted above the maximum", {false, false, 900}, 1920, 636},
             Case{"error, whatever its content", {true, false, 900}, 1920, 520},
             Case{"error with the preview on", {true, true, 100}, 1920, 520},
             Case{"error, narrow", {true, false, 0}, 500, 480},
             Case{"preview, narrow", {false, true, 0}, 600, 580},
             Case{"fitted, narrower than its minimum", {false, false, 100}, 399, 379},
         }) {
        EXPECT_EQ(OverlayPlacement::width(sizing, available), width) << what;
    }
}

}  // namespace
}  // namespace tolvex
