/*
 * Puts the status item into the desktop's tray through QSystemTrayIcon. A left or right click goes
 * to the inherited clicked(), which asks frame() for the icon's place and hands it to the click
 * handler or the menu.
 */
#include "Tray/TrayIcon.hpp"

#include <QCursor>
#include <QSystemTrayIcon>

#include <cstdio>

namespace tolvex {

TrayIcon::TrayIcon() : tray_(std::make_unique<QSystemTrayIcon>()) {
    QObject::connect(tray_.get(), &QSystemTrayIcon::activated, tray_.get(),
                     [this](QSystemTrayIcon::ActivationReason why) {
                         if (why == QSystemTrayIcon::Trigger || why == QSystemTrayIcon::Context) clicked();
                     });
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        std::fprintf(stderr, "Tolvex: the desktop has no system tray yet; the icon shows when one appears\n");
}

// Defaulted here, where QSystemTrayIcon is a complete type, as the unique_ptr needs to delete it.
TrayIcon::~TrayIcon() = default;

// The icon shows once it has its image.
void TrayIcon::setIcon(const QIcon& icon) {
    tray_->setIcon(icon);
    tray_->show();
}

void TrayIcon::setToolTip(const QString& text) { tray_->setToolTip(text); }

QRect TrayIcon::frame() const {
    const QRect slot = tray_->geometry();
    // Just after a click the pointer is on the icon, so a 1 by 1 rectangle there can stand in for
    // an unknown slot.
    return slot.isValid() ? slot : QRect(QCursor::pos(), QSize(1, 1));
}

void TrayIcon::announce(const QString& title, const QString& text) {
    tray_->showMessage(title, text, QSystemTrayIcon::Warning);
}

}  // namespace tolvex
