#pragma once

#include <QRect>
#include <QString>

#include <functional>

class QIcon;
class QMenu;

namespace tolvex {

// The holder of the tray's status item, as the tray controller sees it: the icon, its tooltip, the menu it shows on
// a click while no click handler is installed, and its notifications. Main thread only.
class TrayIconSlot {
public:
    virtual ~TrayIconSlot() = default;

    virtual void setIcon(const QIcon& icon) = 0;
    virtual void setToolTip(const QString& text) = 0;
    // Where the icon is on screen.
    virtual QRect frame() const = 0;
    // A notification from the icon.
    virtual void announce(const QString& title, const QString& text) = 0;

    QMenu* menu = nullptr;
    // Called with the icon's place on a click; none shows the menu instead.
    std::function<void(const QRect& icon)> onClick;

    // A click on the icon: the click handler when set, else the menu under the icon when set.
    void clicked();
};

}  // namespace tolvex
