#include "Kit/DS/DSHoverButton.hpp"

#include <QEnterEvent>
#include <QVariantAnimation>

#include "Kit/Base/FocusRing.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Motion.hpp"

namespace tolvex {

DSHoverButton::DSHoverButton(bool hoverNeedsEnabled, double hoverSeconds, QWidget* parent)
    : QAbstractButton(parent), hoverNeedsEnabled_(hoverNeedsEnabled), hoverSeconds_(hoverSeconds) {
    kit::takeKeyboardFocus(this);
    kit::followTheme(this);
}

void DSHoverButton::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    setHover(!hoverNeedsEnabled_ || isEnabled());
}

void DSHoverButton::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    setHover(false);
}

// A button disabled under the pointer drops its hover look, and takes it again when enabled there.
void DSHoverButton::changeEvent(QEvent* event) {
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange && hoverNeedsEnabled_) setHover(isEnabled() && underMouse());
}

void DSHoverButton::setHover(bool hover) {
    if (hover == hover_) return;
    hover_ = hover;
    if (fade_) fade_->stop();
    const auto apply = [this](double amount) {
        hoverAmount_ = amount;
        update();
    };
    if (hoverSeconds_ <= 0) {
        apply(hover ? 1 : 0);
        return;
    }
    // A new change starts from wherever the running one had got to.
    fade_ = kit::animate(this, hoverAmount_, hover ? 1 : 0, kit::EaseOut{hoverSeconds_}, apply);
}

}  // namespace tolvex
