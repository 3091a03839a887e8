#pragma once

#include <QLayout>
#include <QWidget>

namespace tolvex {

// Shows the widgets of a layout now: Qt shows new children of a shown widget only a turn later, so a list rebuilt on
// screen would be read half there (by a screen reader, a test, the next layout) in between.
inline void showAtOnce(QLayout& layout) {
    for (int i = 0; i < layout.count(); ++i)
        if (QWidget* widget = layout.itemAt(i)->widget()) widget->show();
}

}  // namespace tolvex
