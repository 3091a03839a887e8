#pragma once

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

namespace tolvex {

// A thin DS progress bar, 4 high over the width it is offered: the accent fill covers the fraction of work done,
// clamped to 0…1, from the leading edge on a line track; a change eases over 0.2 s.
class DSProgressBar : public QWidget {
    Q_OBJECT

public:
    explicit DSProgressBar(double value = 0, QWidget* parent = nullptr);

    double value() const { return value_; }
    void setValue(double value);
    // The clamped fraction shown for a value: nothing at or below 0, all above 1.
    static double shown(double value);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double value_;
    double drawn_;
    QPointer<QVariantAnimation> ease_;
};

}  // namespace tolvex
