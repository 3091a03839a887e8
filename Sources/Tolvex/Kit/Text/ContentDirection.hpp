#pragma once

#include <QString>
#include <Qt>

#include <optional>
#include <string_view>

class QPainter;
class QWidget;

namespace tolvex {

// The reading direction of content that shows `text`: right to left when its first deciding letter is of a
// right-to-left script, left to right when it is another letter, else `interface`, the direction it had anyway.
Qt::LayoutDirection contentDirection(std::string_view text, Qt::LayoutDirection interface);

// The QPainter::drawText flag that reads `text` in its own direction, decided as above: a Hebrew sentence keeps its
// full stop on the left in a left-to-right window, a Latin one on the right in a right-to-left window. The flag
// also takes over what a leading alignment means, so pass an absolute one.
Qt::TextFlag readingDirection(const QString& text, Qt::LayoutDirection interface);

// The QPainter::drawText flags that place `text` in `widget` as `alignment` says, a leading alignment at the right
// edge of a right-to-left layout, and read it in its own direction. A painter alone keeps a leading text on the left.
int textFlags(const QWidget& widget, Qt::Alignment alignment, const QString& text);
// The same for a text whose own direction was decided already (TextDirection::isRightToLeft): a widget that paints
// one text again and again decides it once.
int textFlags(const QWidget& widget, Qt::Alignment alignment, std::optional<bool> rightToLeft);

// Lays the widget and everything in it out in the direction of `text`; where the text does not decide, the widget
// inherits its direction again.
void contentDirection(QWidget* widget, std::string_view text);

// In a right-to-left layout, turns the painter's x around within the widget, so that a drawing made from the left
// (a bar that fills from its start) starts at the right. Call before drawing; a no-op left to right.
void mirrorInRightToLeft(QPainter& painter, const QWidget& widget);

}  // namespace tolvex
