/*
 * Draws the Stop button by hand and measures it with the same labelWidth() that centres its label,
 * so size and drawing agree as long as both go through that method.
 */
#include "InterpreterPage/StopButtonStyle.hpp"

#include <QPainter>

#include <cmath>

#include "Kit/A/AIcon.hpp"
#include "Kit/Base/FocusRing.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Metrics.hpp"
#include "Kit/Style/Shapes.hpp"

namespace tolvex {

namespace {

constexpr int sidePadding = 18;
const QColor labelColour(42, 5, 9);
constexpr double stopIconWeight = 1.8;

}  // namespace

double StopButtonStyle::opacity(bool enabled, bool pressed) {
    // Disabled is tested first, so a button disabled while held down is drawn at 0.5, not 0.85.
    if (!enabled) return 0.5;
    return pressed ? 0.85 : 1;
}

StopButton::StopButton(std::string title, std::string icon, QWidget* parent)
    : QAbstractButton(parent), icon_(std::move(icon)) {
    setText(QString::fromStdString(title));
    setFont(kit::font(14, kit::FontWeight::semibold));
    setCursor(Qt::PointingHandCursor);
    kit::takeKeyboardFocus(this);
    kit::followTheme(this);
}

double StopButton::labelWidth() const {
    const double title = text().isEmpty() ? 0 : fontMetrics().horizontalAdvance(text());
    if (icon_.empty()) return title;
    // The gap counts only with a title: icon and a title 40 wide give 14 + 8 + 40 = 62, and
    // sizeHint() makes that 62 + 36 = 98; an icon alone gives 14.
    return iconSize + (title > 0 ? iconSpacing + title : 0);
}

QSize StopButton::sizeHint() const { return {int(std::ceil(labelWidth())) + 2 * sidePadding, StopButtonStyle::height}; }

bool StopButton::hitButton(const QPoint& pos) const {
    // Clicks in the corners outside the rounded ends do not count.
    return kit::roundedPath(rect(), kit::metrics::capsule).contains(pos);
}

void StopButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Set before the first fill, so it fades the capsule, the icon, the title and the focus ring
    // alike.
    painter.setOpacity(StopButtonStyle::opacity(isEnabled(), isDown()));
    kit::fillRounded(painter, rect(), kit::metrics::capsule, kit::resolve(A::danger, this));
    double left = (width() - labelWidth()) / 2;
    if (!icon_.empty()) {
        AIcon::paint(painter, QRectF(left, (height() - iconSize) / 2, iconSize, iconSize), icon_, stopIconWeight,
                     labelColour);
        left += iconSize + iconSpacing;
    }
    painter.setPen(labelColour);
    painter.drawText(QRectF(left, 0, width() - left, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    kit::paintFocusRing(painter, this, rect(), kit::metrics::capsule);
}

}  // namespace tolvex
