#pragma once

#include <QObject>
#include <QPoint>
#include <QPointF>

class QMouseEvent;
class QWidget;

namespace tolvex {

// The left-button gestures on one widget, for the filters that turn them into changes of its window's frame: the
// widget's presses, moves and left-button releases go to the subclass, which answers whether it took each (a taken
// event goes no further). Presses that a child ignored reach the widget too, mapped to it. Owned by the widget.
class PointerGesture : public QObject {
    Q_OBJECT

public:
    // The pointer's travel in whole pixels, each axis rounded to the nearest.
    static QPoint rounded(QPointF travel);

protected:
    explicit PointerGesture(QWidget& target);

    bool eventFilter(QObject* watched, QEvent* event) final;

    virtual bool pressed(const QMouseEvent& event) = 0;
    virtual bool moved(const QMouseEvent& event) = 0;
    virtual bool released() = 0;

    QWidget& target_;
};

}  // namespace tolvex
