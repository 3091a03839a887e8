#pragma once

#include <QList>
#include <QRectF>

class QPainter;
class QWidget;

// The keyboard's way through the kit's controls and its mark on the focused one.
namespace tolvex::kit {

// Makes a control a stop of the keyboard: Tab reaches it in the order the controls were made, a click leaves the
// focus where it was (so typing in a field goes on), and on a button Return acts as Space does.
void takeKeyboardFocus(QWidget* control);

// Starts following whether the keyboard or the pointer was used last, anywhere in the app; once is enough, and every
// keyboard stop starts it.
void watchKeyboardUse();
// Whether the keyboard was used after the pointer was last pressed, since following started.
bool keyboardInUse();

// Whether the control shows its focus ring now: it has the focus and the keyboard was used after the pointer was
// last pressed. A press of the mouse hides the ring, the next key shows it again.
bool showsFocusRing(const QWidget* control);

// Strokes the ring just inside the control's shape (a rectangle with its corner radius), over what the control
// painted, at full opacity; nothing while the control shows no ring.
void paintFocusRing(QPainter& painter, const QWidget* control, const QRectF& shape, double radius);

// The last control that takes the focus before `place` in its window's keyboard order. A widget made later joins the
// end of that order; QWidget::setTabOrder of this control and the widget puts it where `place` stands.
QWidget* focusableBefore(QWidget* place);

// The shown controls inside `area` that Tab stops at, in the window's keyboard order.
QList<QWidget*> keyboardStops(const QWidget* area);

}  // namespace tolvex::kit
