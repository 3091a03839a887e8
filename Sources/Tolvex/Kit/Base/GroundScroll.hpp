#pragma once

#include <QScrollArea>

namespace tolvex::kit {

// A vertical scroll area over `content` through which the ground around it shows: no frame, no fill of its own or
// of the content (QScrollArea::setWidget turns the content's fill on), the token palette for its scroll bar.
QScrollArea* groundScroll(QWidget* content, QWidget* parent);

}  // namespace tolvex::kit
