/*
 * A floating window whose layout has no margins, which reports its moves and resizes through
 * frameChanged and clips itself to the view's rounded corners.
 */
#include "Teleprompter/TeleprompterPanel.hpp"

#include <QVBoxLayout>

#include "Kit/Style/Shapes.hpp"
#include "State/SettingsState.hpp"
#include "Teleprompter/TeleprompterView.hpp"

namespace tolvex {

TeleprompterPanel::TeleprompterPanel(const QString& title) : FloatingPanel(title, false) {
    setObjectName("Teleprompter");
    setMinimumSize(TeleprompterView::floor);
    resize(contentSize);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
}

bool TeleprompterPanel::hidesFromSharing(const SettingsState& settings) {
    return settings.store().flag(SettingsKeys::interpreterHideFromSharing);
}

void TeleprompterPanel::moveEvent(QMoveEvent* event) {
    FloatingPanel::moveEvent(event);
    frameChanged();
}

void TeleprompterPanel::resizeEvent(QResizeEvent* event) {
    FloatingPanel::resizeEvent(event);
    applyMask();
    frameChanged();
}

// The mask is built for the current size, so it must be rebuilt after each resize and after a
// change of radius. Without a view there is no radius to read, and with glass the mask is left as
// it is.
void TeleprompterPanel::applyMask() {
    const auto* view = findChild<TeleprompterView*>();
    if (glass() || !view) return;
    setMask(QRegion(kit::roundedPath(QRectF(rect()), view->cornerRadius()).toFillPolygon().toPolygon()));
}

}  // namespace tolvex
