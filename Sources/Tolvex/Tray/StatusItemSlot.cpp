/*
 * Passes the icon's rectangle to the click handler, or opens the menu at its bottom left corner
 * when there is none.
 */
#include "Tray/StatusItemSlot.hpp"

#include <QMenu>

namespace tolvex {

void StatusItemSlot::clicked() {
    const QRect icon = frame();
    if (onClick) return onClick(icon);
    if (menu) menu->popup(icon.bottomLeft());
}

}  // namespace tolvex
