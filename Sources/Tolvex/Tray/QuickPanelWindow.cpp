#include "Tray/QuickPanelWindow.hpp"

#include <QEvent>
#include <QPainterPath>
#include <QRegion>

#include "Kit/Style/Compositor.hpp"

namespace tolvex {

QuickPanelWindow::QuickPanelWindow()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), glass_(kit::glassAvailable()) {
    if (glass_) setAttribute(Qt::WA_TranslucentBackground);
    setWindowTitle(QStringLiteral("Tolvex"));
    setObjectName("QuickPanel");
}

void QuickPanelWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || isActiveWindow() || !isVisible()) return;
    // The panel's own list has the keyboard for now; it tells the panel if it closes without giving it back.
    if (APopupList::openOwner() == this) return;
    onResigned();
}

void QuickPanelWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!glass_) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), radius, radius);
        setMask(QRegion(shape.toFillPolygon().toPolygon()));
    }
    onResized();
}

}  // namespace tolvex
