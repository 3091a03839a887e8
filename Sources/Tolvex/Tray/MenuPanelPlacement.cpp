/*
 * Works out where the tray's two cards go, in integers alone and without keeping any state. The
 * panel's corner comes first, from the icon; the details then need the placed panel's rectangle as
 * well as the load row's.
 */
#include "Tray/MenuPanelPlacement.hpp"

#include <algorithm>

namespace tolvex {

namespace {

constexpr int belowIcon = 6;
constexpr int leftOfCentre = 24;
constexpr int areaMargin = 8;
constexpr int detailsMargin = 12;
constexpr int detailsGap = 6;
constexpr int detailsWidth = 300;

// QRect's right() and bottom() are the last pixels inside; these are the edges one past them.
int rightEdge(const QRect& rect) { return rect.x() + rect.width(); }
int bottomEdge(const QRect& rect) { return rect.y() + rect.height(); }

}  // namespace

QPoint MenuPanelPlacement::panel(const QRect& icon, QSize size, const QRect& area) {
    const int centre = icon.x() + icon.width() / 2;
    // The left bound is applied last and so wins. With an icon centre of 1892 in an area 1920
    // wide, a panel 300 wide wants 1868 and is pulled back to 1612.
    const int x =
        std::max(area.x() + areaMargin, std::min(centre - leftOfCentre, rightEdge(area) - size.width() - areaMargin));
    const int below = bottomEdge(icon) + belowIcon;
    // Trays sit at the bottom of the screen too: there the panel opens above the icon rather than off the area.
    const bool above = !area.isEmpty() && below + size.height() > bottomEdge(area);
    return {x, above ? icon.y() - belowIcon - size.height() : below};
}

std::optional<QRect> MenuPanelPlacement::details(const QRect& panel, const QRect& loadRow, int contentWidth,
                                                 const std::function<int(int width)>& contentHeight,
                                                 const QRect& area) {
    const int roomRight = rightEdge(area) - rightEdge(panel) - detailsMargin;
    const int roomLeft = panel.x() - area.x() - detailsMargin;
    const bool right = roomRight >= roomLeft || roomRight >= detailsWidth;
    const int width = std::min(right ? roomRight : roomLeft, std::max(contentWidth, detailsWidth));
    const int limit = area.height() - detailsMargin;
    if (width <= 0 || limit <= 0) return std::nullopt;
    // The height is asked for only once the width is settled, as wrapped text depends on it.
    const int height = std::min(contentHeight(width), limit);
    const int x = right ? rightEdge(panel) + detailsGap : panel.x() - detailsGap - width;
    int y = loadRow.y();
    y = std::min(y, bottomEdge(area) - height - detailsGap);
    // At the full height limit both bounds meet at 6 below the area's top.
    y = std::max(y, area.y() + detailsGap);
    return QRect(x, y, width, height);
}

std::optional<QRect> MenuPanelPlacement::details(const QRect& panel, const QRect& loadRow, int contentHeight,
                                                 const QRect& area) {
    // A content width of 0 lets the 300 minimum decide.
    return details(
        panel, loadRow, 0, [contentHeight](int) { return contentHeight; }, area);
}

}  // namespace tolvex
