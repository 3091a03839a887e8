#pragma once

#include <Qt>

#include <string_view>

class QWidget;

namespace tolvex {

// The reading direction of content that shows `text`: right to left when its first deciding letter is of a
// right-to-left script, left to right when it is another letter, else `interface`, the direction it had anyway.
Qt::LayoutDirection contentDirection(std::string_view text, Qt::LayoutDirection interface);

// Lays the widget and everything in it out in the direction of `text`; where the text does not decide, the widget
// inherits its direction again.
void contentDirection(QWidget* widget, std::string_view text);

}  // namespace tolvex
