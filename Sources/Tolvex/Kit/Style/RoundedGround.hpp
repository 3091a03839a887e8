#pragma once

#include <QWidget>

#include <optional>

#include "Kit/Style/DynColor.hpp"

class QPainter;

namespace tolvex {

// A rounded fill with an optional border drawn inside its edge, behind other content; clicks pass through it.
// A radius over half the shorter side makes a capsule or a circle.
class RoundedGround : public QWidget {
    Q_OBJECT

public:
    RoundedGround(DynColor fill, std::optional<DynColor> border, double radius, double lineWidth,
                  QWidget* parent = nullptr);

    static void paint(QPainter& painter, const QRectF& rect, const QColor& fill, const std::optional<QColor>& border,
                      double radius, double lineWidth);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DynColor fill_;
    std::optional<DynColor> border_;
    double radius_;
    double lineWidth_;
};

namespace kit {

// Puts a rounded ground of `fill` with a 1-pixel `border` behind everything the view paints, its own painting
// included; it follows the view's size and the theme.
void bordered(QWidget* view, DynColor fill, double radius, DynColor border);
// A capsule behind the view whose radius follows its height, with a 1-pixel border.
void pill(QWidget* view, DynColor fill, DynColor border);

}  // namespace kit

}  // namespace tolvex
