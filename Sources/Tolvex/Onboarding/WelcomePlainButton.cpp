/*
 * Draws a button as bare text in a theme colour, which is resolved anew at each paint rather than
 * stored.
 */
#include "Onboarding/WelcomePlainButton.hpp"

#include <QPainter>

#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"

namespace tolvex {

WelcomePlainButton::WelcomePlainButton(const std::string& text, double points, DynColor colour) : colour_(colour) {
    setText(QString::fromStdString(text));
    setFont(kit::font(points));
    setCursor(Qt::PointingHandCursor);
    kit::followTheme(this);
}

QSize WelcomePlainButton::sizeHint() const {
    // As wide as the text, with 8 added to the font's height: a 17-pixel font gives 25.
    return {fontMetrics().horizontalAdvance(text()), fontMetrics().height() + 8};
}

void WelcomePlainButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(kit::resolve(colour_, this));
    // With no ground to change, the fainter text is the only sign of a press.
    painter.setOpacity(isDown() ? 0.7 : 1);
    painter.drawText(rect(), Qt::AlignCenter, text());
}

}  // namespace tolvex
