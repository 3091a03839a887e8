#pragma once

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include "Kit/Style/DynColor.hpp"

namespace tolvex {

// An activity spinner: an arc over 72 % of a circle, round-capped, turning clockwise once every 0.8 s. The turn
// starts at the first layout and later layouts keep it; it pauses while the spinner is hidden (its window hidden
// included), so a spinner left in a hidden window wakes nothing, and goes on where it stood when shown again. With
// the kit's animations off it stands still. The colour is resolved at every paint, so it follows the appearance.
class Spinner : public QWidget {
    Q_OBJECT

public:
    Spinner(double size, DynColor colour, QWidget* parent = nullptr);

    void setSize(double size);
    void setColour(DynColor colour);
    // The arc's width: an eighth of the side, at least 1.5.
    double lineWidth() const;
    // The turn, running while shown and paused while hidden; null before the first layout and with animations off.
    QVariantAnimation* rotation() const { return rotation_; }

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    double size_;
    DynColor colour_;
    QPointer<QVariantAnimation> rotation_;
    double angle_ = 0;
    bool shown_ = false;  // between a show event and a hide event
};

}  // namespace tolvex
