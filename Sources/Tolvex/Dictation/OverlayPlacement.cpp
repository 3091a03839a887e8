/*
 * Works from plain values alone: frame() picks a screen with screenUnder(), asks width() for the
 * pill's size and centres the result on that screen's available area. Nothing is stored between
 * calls, so equal inputs give equal frames.
 */
#include "Dictation/OverlayPlacement.hpp"

#include <algorithm>
#include <cmath>

namespace tolvex::OverlayPlacement {

std::optional<Screen> screenUnder(const std::vector<Screen>& screens, QPointF pointer) {
    if (screens.empty()) return std::nullopt;
    const auto under = std::find_if(screens.begin(), screens.end(), [pointer](const Screen& screen) {
        const QRectF& f = screen.frame;
        return pointer.x() >= f.left() && pointer.x() < f.right() && pointer.y() >= f.top() && pointer.y() < f.bottom();
    });
    return under != screens.end() ? *under : screens.front();
}

double width(const Sizing& sizing, double availableWidth) {
    const double room = availableWidth - edgeRoom;
    if (sizing.error) return std::min(room, errorWidth);
    // A fitting width of 412.3 becomes 413, 200 is raised to 380 and 900 is cut to 636. An area
    // 600 wide leaves room for 580, which then limits 636 but not 413.
    const double wanted =
        sizing.previewWidth ? previewWidth : std::clamp(std::ceil(sizing.fittingWidth), minWidth, maxWidth);
    return std::min(room, wanted);
}

std::optional<QRectF> frame(const std::vector<Screen>& screens, QPointF pointer, const Sizing& sizing) {
    const auto screen = screenUnder(screens, pointer);
    if (!screen) return std::nullopt;
    const QRectF& area = screen->available;
    const double w = width(sizing, area.width());
    return QRectF(area.center().x() - w / 2, area.top() + topGap, w, height);
}

}  // namespace tolvex::OverlayPlacement
