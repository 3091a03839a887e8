/*
 * Shows floating panels without giving them the focus: the FloatingPanel constructor sets the
 * window flags and attributes once, and showAbove() puts the back end's desktop calls around the
 * show.
 */
#include "Dictation/PanelWindow.hpp"

#include "Dictation/X11PanelWindow.hpp"
#include "Kit/Style/Compositor.hpp"

namespace tolvex {

void PanelWindowCalls::showAbove(QWidget* window) const {
    // Read before show(), which makes isVisible() true. A panel that is already visible is only
    // raised, with no new desktop calls.
    const bool hidden = !window->isVisible();
    if (hidden) joinAllDesktops(window);
    window->show();
    window->raise();
    if (hidden) stayOnAllDesktops(window);
}

FloatingPanel::FloatingPanel(const QString& title, bool clickThrough)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                           (clickThrough ? Qt::WindowTransparentForInput : Qt::WindowFlags())),
      clickThrough_(clickThrough),
      glass_(kit::glassAvailable()) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    if (glass_) setAttribute(Qt::WA_TranslucentBackground);
    setWindowTitle(title);
}

bool FloatingPanel::nativeEvent(const QByteArray& eventType, void* message, qintptr* result) {
    if (clickThrough_) X11PanelWindow::keepClickThrough(this, eventType, message);
    return QWidget::nativeEvent(eventType, message, result);
}

}  // namespace tolvex
