#pragma once

#include <memory>

#include "Tray/TrayIconSlot.hpp"

class QSystemTrayIcon;

namespace tolvex {

// The status item in the desktop's tray (XEmbed or StatusNotifierItem), with no context menu of its own: a left or
// right click is a click, a double or middle click nothing. Without a tray it says so once on standard error and
// shows the icon as soon as a tray appears.
class TrayIcon : public TrayIconSlot {
public:
    TrayIcon();
    ~TrayIcon() override;

    void setIcon(const QIcon& icon) override;
    void setToolTip(const QString& text) override;
    // The tray's slot of the icon where the tray tells it (XEmbed), else a point at the pointer.
    QRect frame() const override;
    void announce(const QString& title, const QString& text) override;

private:
    std::unique_ptr<QSystemTrayIcon> tray_;
};

}  // namespace tolvex
