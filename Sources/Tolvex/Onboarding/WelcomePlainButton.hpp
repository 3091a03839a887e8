#pragma once

#include <QAbstractButton>
#include <QPainter>

#include <string>

#include "Kit/Style/DynColor.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"

namespace tolvex {

// A button that is only its text: no ground, no border.
class PlainButton : public QAbstractButton {
public:
    PlainButton(const std::string& text, double points, DynColor colour) : colour_(colour) {
        setText(QString::fromStdString(text));
        setFont(kit::font(points));
        setCursor(Qt::PointingHandCursor);
        kit::followTheme(this);
    }
    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(text()), fontMetrics().height() + 8}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(kit::resolve(colour_, this));
        painter.setOpacity(isDown() ? 0.7 : 1);
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    DynColor colour_;
};

}  // namespace tolvex
