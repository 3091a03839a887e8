#include "InterpreterKit/Hairline.hpp"

#include <QPainter>

#include "Kit/Style/Look.hpp"
#include "Kit/Style/SkinColors.hpp"

namespace tolvex {

Hairline::Hairline(QWidget* parent) : QWidget(parent) {
    setFixedHeight(1);
    kit::followTheme(this);
}

void Hairline::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), kit::resolve(SkinColors::current().line, this));
}

}  // namespace tolvex
