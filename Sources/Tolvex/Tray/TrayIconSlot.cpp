/*
 * Gives a click to the handler, else to the menu; with neither, nothing happens.
 */
#include "Tray/TrayIconSlot.hpp"

#include <QMenu>

namespace tolvex {

void TrayIconSlot::clicked() {
    const QRect icon = frame();
    if (onClick) return onClick(icon);
    if (menu) menu->popup(icon.bottomLeft());
}

}  // namespace tolvex
