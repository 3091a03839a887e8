/*
 * Turns the optional answer of TextDirection::isRightToLeft into a layout direction, either
 * returned or set on a widget.
 */
#include "Kit/ContentDirection.hpp"

#include <QWidget>

#include "Texts/TextDirection.hpp"

namespace tolvex {

Qt::LayoutDirection contentDirection(std::string_view text, Qt::LayoutDirection interface) {
    const auto rightToLeft = TextDirection::isRightToLeft(text);
    if (!rightToLeft) return interface;
    return *rightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
}

void contentDirection(QWidget* widget, std::string_view text) {
    const auto rightToLeft = TextDirection::isRightToLeft(text);
    if (!rightToLeft) {
        // Unsetting drops a direction left by an earlier text, so the widget follows its parent
        // again.
        widget->unsetLayoutDirection();
        return;
    }
    widget->setLayoutDirection(*rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
}

}  // namespace tolvex
