#include "OtherApps/OwnWindows.hpp"

#include <QApplication>
#include <QVariant>
#include <QWindow>

#include <utility>

namespace tolvex {

OwnWindows& OwnWindows::shared() {
    static auto* windows = new OwnWindows;
    return *windows;
}

bool OwnWindows::isUsersWindow(const QWidget& window) {
    const Qt::WindowType type = window.windowType();
    // The tray icon's window bypasses the window manager, as every window embedded elsewhere does.
    return window.isWindow() && window.isVisible() && !window.isMinimized() &&
           (type == Qt::Window || type == Qt::Dialog) && !window.windowFlags().testFlag(Qt::BypassWindowManagerHint);
}

void OwnWindows::putAside() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!isUsersWindow(*window)) continue;
        aside_.push_back({window, window->geometry()});
        window->hide();
    }
}

bool OwnWindows::giveBack() {
    bool shown = false;
    for (const Aside& aside : std::exchange(aside_, {})) {
        QWidget* window = aside.window;
        if (!window || window->isVisible()) continue;
        window->setGeometry(aside.geometry);
        // Shown with a user time of 0, which tells the window manager not to give it the focus.
        QWindow* handle = window->windowHandle();
        if (handle) handle->setProperty("_q_showWithoutActivating", true);
        window->show();
        if (handle) handle->setProperty("_q_showWithoutActivating", QVariant());
        shown = true;
    }
    return shown;
}

}  // namespace tolvex
