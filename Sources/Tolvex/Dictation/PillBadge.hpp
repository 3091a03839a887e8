#pragma once

#include <QWidget>

#include <string>

#include "Kit/Style/DynColor.hpp"

namespace tolvex {

// A round 44-pixel badge: a filled circle with a widget or a system symbol in its middle, after `leading` pixels.
class PillBadge : public QWidget {
    Q_OBJECT

public:
    static constexpr double side = 44;

    PillBadge(DynColor fill, double leading, QWidget* parent = nullptr);
    // Draws a system symbol of `size` in `colour` in the middle.
    void setSymbol(std::string name, double size, double weight, DynColor colour);
    // Puts `content` in the middle.
    void setContent(QWidget* content);
    // The circle, in the widget's coordinates.
    QRectF circle() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    DynColor fill_;
    double leading_;
    QWidget* content_ = nullptr;
    std::string symbol_;
    double symbolSize_ = 0;
    double symbolWeight_ = 0;
    DynColor symbolColour_;
};

}  // namespace tolvex
