#pragma once

#include <QLayout>
#include <QWidget>

#include <vector>

namespace tolvex::kit {

// The widgets of type T that `layout` holds, in its order; other items are passed over.
template <class T>
std::vector<T*> widgetsIn(const QLayout& layout) {
    std::vector<T*> found;
    for (int i = 0; i < layout.count(); ++i)
        if (auto* widget = qobject_cast<T*>(layout.itemAt(i)->widget())) found.push_back(widget);
    return found;
}

}  // namespace tolvex::kit
