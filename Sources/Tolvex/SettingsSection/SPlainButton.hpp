#pragma once

#include <QAbstractButton>

class QPainter;

namespace tolvex {

// A button that is only its label, at the label's natural size: no ground, no border. The label is painted by the
// kind of button; pressed it dims to 0.85, disabled to 0.45. It takes the keyboard in turn, acts on Space and
// Return and shows the kit's focus ring. A screen reader reads it as a button named by its label's words, which the
// caller may name otherwise.
class SPlainButton : public QAbstractButton {
    Q_OBJECT

public:
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    explicit SPlainButton(QWidget* parent);

    // The label's natural size; the button is that size rounded up to whole pixels.
    virtual QSizeF labelSize() const = 0;
    // Paints the label into `frame`, which the button fills.
    virtual void paintLabel(QPainter& painter, const QRectF& frame) const = 0;

    // A part of the label `offset` from the leading edge, `width` wide, across the label's whole height: the
    // leading edge is the left one, or the right one when the layout runs from right to left.
    QRectF leadingPart(const QRectF& frame, double offset, double width) const;

    void paintEvent(QPaintEvent* event) override;
};

}  // namespace tolvex
