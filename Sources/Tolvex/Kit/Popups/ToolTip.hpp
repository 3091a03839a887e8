#pragma once

#include <string>

class QWidget;

namespace tolvex::kit {

// Shows the caller's text as a tooltip exactly as written: never read as rich text, "&amp;" and tags included.
void setToolTip(QWidget* widget, const std::string& text);

}  // namespace tolvex::kit
