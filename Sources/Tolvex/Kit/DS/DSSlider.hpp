#pragma once

#include <QWidget>

#include "Kit/Base/Binding.hpp"

namespace tolvex {

// A horizontal DS slider for the caller's number in [lower, upper], continuous or stepped: a line track, the accent
// part up to the knob's centre, a white knob. A press anywhere puts the knob's centre under the pointer and a drag
// follows it; the arrow keys move it by its step (a twentieth of the range when continuous), towards the upper end
// with up and with the arrow that points away from the leading side. The binding is written only when the stepped,
// clamped value differs from what it holds. It takes the whole width it is offered; disabled, it draws at 0.4 and
// ignores the pointer. Its lower end is on the leading side.
class DSSlider : public QWidget {
    Q_OBJECT

public:
    struct Range {
        double lower = 0;
        double upper = 1;
    };

    DSSlider(Binding<double> value, Range range, double step = 0, double track = 4, double knob = 16,
             QWidget* parent = nullptr);

    // How far the knob's leading edge can move in a slider `width` wide: at least 1.
    static double travel(double width, double knob);
    // Where `value` sits in the range, clamped to it, from 0 to 1; 0 for equal bounds.
    static double fraction(double value, Range range);
    // The value a pointer at `x` picks: the knob's centre under it, snapped to `step` (none at 0 or less), cleaned
    // of floating-point dust and clamped to the range.
    static double valueAt(double x, double width, Range range, double step, double knob);
    // `value` snapped to `step` (none at 0 or less), cleaned of floating-point dust and clamped to the range.
    static double snapped(double value, Range range, double step);

    bool hovered() const { return hover_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void dragTo(double x);
    void moveTo(double value);

    Binding<double> value_;
    Range range_;
    double step_;
    double track_;
    double knob_;
    bool hover_ = false;
};

}  // namespace tolvex
