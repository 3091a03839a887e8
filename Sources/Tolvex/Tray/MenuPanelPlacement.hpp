#pragma once

#include <QRect>

#include <functional>
#include <optional>

// Where the tray's menu panel and its load details go, in y-down screen coordinates. Pure functions.
namespace tolvex::MenuPanelPlacement {

// The menu panel's top-left: 6 below the icon, or 6 above it when the panel would cross the area's bottom edge; its
// left edge 24 left of the icon's centre, pulled back to stay 8 inside the area's right edge; staying 8 inside its
// left edge wins when both cannot hold.
QPoint panel(const QRect& icon, QSize size, const QRect& area);

// The load details beside the panel: on the right when the room there (beyond 12) is at least the room on the left
// or at least 300, else on the left; 300 wide, or as wide as the content's widest line, within the room; as tall as
// the content at that width up to the area's height less 12; their top at the load row's top, kept 6 inside the
// area. None when there is no room for them.
std::optional<QRect> details(const QRect& panel, const QRect& loadRow, int contentWidth,
                             const std::function<int(int width)>& contentHeight, const QRect& area);
// The same for content of one height at every width that fits in 300.
std::optional<QRect> details(const QRect& panel, const QRect& loadRow, int contentHeight, const QRect& area);

}  // namespace tolvex::MenuPanelPlacement
