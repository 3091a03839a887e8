/*
 * Turns the direction that TextDirection::isRightToLeft finds in a text, or its lack of an answer,
 * into Qt layout directions and drawText flags. mirrorInRightToLeft looks only at the widget's
 * layout.
 */
#include "Kit/Text/ContentDirection.hpp"

#include <QPainter>
#include <QStyle>
#include <QWidget>

#include "Localization/TextDirection.hpp"

namespace tolvex {

Qt::LayoutDirection contentDirection(std::string_view text, Qt::LayoutDirection interface) {
    const auto rightToLeft = TextDirection::isRightToLeft(text);
    // Tests for a missing answer, not for a false one: an optional holding false means left to
    // right.
    if (!rightToLeft) return interface;
    return *rightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
}

Qt::TextFlag readingDirection(const QString& text, Qt::LayoutDirection interface) {
    const bool rightToLeft = contentDirection(text.toStdString(), interface) == Qt::RightToLeft;
    return rightToLeft ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight;
}

int textFlags(const QWidget& widget, Qt::Alignment alignment, const QString& text) {
    return textFlags(widget, alignment, TextDirection::isRightToLeft(text.toStdString()));
}

int textFlags(const QWidget& widget, Qt::Alignment alignment, std::optional<bool> rightToLeft) {
    const Qt::LayoutDirection direction = widget.layoutDirection();
    // Placement and reading are decided apart: in a right-to-left widget a Latin text with a
    // leading alignment sits at the right but reads left to right.
    const bool reading = rightToLeft.value_or(direction == Qt::RightToLeft);
    return static_cast<int>(QStyle::visualAlignment(direction, alignment)) |
           (reading ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight);
}

void contentDirection(QWidget* widget, std::string_view text) {
    const auto rightToLeft = TextDirection::isRightToLeft(text);
    if (!rightToLeft) {
        widget->unsetLayoutDirection();
        return;
    }
    widget->setLayoutDirection(*rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
}

void mirrorInRightToLeft(QPainter& painter, const QWidget& widget) {
    if (widget.layoutDirection() != Qt::RightToLeft) return;
    // Together the two steps map x to width - x: in a widget 200 wide, a bar from 0 to 50 lands at
    // 150 to 200.
    painter.translate(widget.width(), 0);
    painter.scale(-1, 1);
}

}  // namespace tolvex
