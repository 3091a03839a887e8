/*
 * Two event filters do the work behind these functions. KeyboardUse watches the whole application
 * and keeps one flag, set by key presses and cleared by mouse presses; ReturnClicks is installed
 * on single buttons. takeKeyboardFocus() connects a control to them, and paintFocusRing() draws
 * only while the control has the focus and the flag is set. keyboardStops() and focusableBefore()
 * keep no state and walk Qt's circular focus chain.
 */
#include "Kit/Base/FocusRing.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>

#include "Kit/Style/A.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Metrics.hpp"
#include "Kit/Style/Shapes.hpp"

namespace tolvex::kit {

namespace {

// Whether the keyboard was used after the last press of the mouse, anywhere in the app; a change repaints the
// focused widget, which shows or hides its ring.
class KeyboardUse : public QObject {
public:
    static KeyboardUse& shared() {
        // The filter is a child of qApp and dies with it; the QPointer then turns null, so a later
        // call makes a new one instead of using a dangling pointer. The application must exist
        // before the first call.
        static QPointer<KeyboardUse> use;
        if (!use) use = new KeyboardUse;
        return *use;
    }

    bool active() const { return active_; }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::KeyPress:
                set(true);
                break;
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
                set(false);
                break;
            default:
                break;
        }
        // The filter only observes: returning true would swallow the event for the whole
        // application.
        return false;
    }

private:
    KeyboardUse() : QObject(qApp) { qApp->installEventFilter(this); }

    void set(bool active) {
        // Typing sends many presses, but only a change of the flag costs a repaint.
        if (active == active_) return;
        active_ = active;
        if (QWidget* focused = QApplication::focusWidget()) focused->update();
    }

    bool active_ = false;
};

// Return and Enter click the focused button it watches, as Space does.
class ReturnClicks : public QObject {
public:
    static ReturnClicks& shared() {
        static QPointer<ReturnClicks> clicks;
        if (!clicks) clicks = new ReturnClicks;
        return *clicks;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // Enter on the keypad carries KeypadModifier, so it is masked out; Ctrl+Return is not
        // plain and passes through.
        const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || !plain) return false;
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (button == nullptr || !button->isEnabled()) return false;
        // A held key clicks once; its repeats are still consumed, so they do not travel on to a
        // parent such as a dialog.
        if (!key->isAutoRepeat()) button->click();
        return true;
    }

private:
    ReturnClicks() : QObject(qApp) {}
};

}  // namespace

void watchKeyboardUse() { KeyboardUse::shared(); }

void takeKeyboardFocus(QWidget* control) {
    watchKeyboardUse();
    control->setFocusPolicy(Qt::TabFocus);
    // Calling this twice on a button is harmless, as Qt keeps a filter object installed only once
    // per watched object.
    if (qobject_cast<QAbstractButton*>(control) != nullptr) control->installEventFilter(&ReturnClicks::shared());
}

QList<QWidget*> keyboardStops(const QWidget* area) {
    QList<QWidget*> stops;
    QWidget* const start = area->window();
    QWidget* widget = start;
    do {
        // isAncestorOf() is false for the area itself, so it is never listed. isVisibleTo()
        // ignores whether the area is on screen, so the list can be built before the window is
        // shown.
        if (area->isAncestorOf(widget) && (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() &&
            widget->isVisibleTo(area))
            stops.push_back(widget);
        widget = widget->nextInFocusChain();
    } while (widget != start);
    return stops;
}

QWidget* focusableBefore(QWidget* place) {
    // Click-only controls count here too, unlike in keyboardStops(), and hidden or disabled ones
    // are not skipped. If nothing else takes the focus, the walk comes round and returns `place`
    // itself.
    QWidget* previous = place->previousInFocusChain();
    while (previous != place && previous->focusPolicy() == Qt::NoFocus) previous = previous->previousInFocusChain();
    return previous;
}

bool keyboardInUse() { return KeyboardUse::shared().active(); }

bool showsFocusRing(const QWidget* control) { return control->hasFocus() && keyboardInUse(); }

void paintFocusRing(QPainter& painter, const QWidget* control, const QRectF& shape, double radius) {
    if (!showsFocusRing(control)) return;
    painter.save();
    // A control painted dimmed still gets a full-strength ring; restore() gives the caller its
    // opacity back.
    painter.setOpacity(1);
    strokeRounded(painter, shape, radius, resolve(A::accent, control), metrics::focusRingWidth);
    const double inset = metrics::focusRingWidth;
    // The second stroke, in the background colour, follows the ring's inner edge. With a ring
    // width of 2, a radius of 6 becomes 4, and a radius of 1 stops at 0 instead of going negative.
    strokeRounded(painter, shape.adjusted(inset, inset, -inset, -inset), std::max(radius - inset, 0.0),
                  resolve(A::bg, control), metrics::focusRingGap);
    painter.restore();
}

}  // namespace tolvex::kit
