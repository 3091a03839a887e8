#pragma once

#include <QAccessible>
#include <QStringList>
#include <QWidget>

namespace tolvex::test {

// The names of what a screen reader reads as headings in `window`, in the order of its accessibility tree.
inline QStringList accessibleHeadings(QWidget& window) {
    QStringList names;
    const auto walk = [&names](auto& self, QAccessibleInterface* node) -> void {
        if (node == nullptr) return;
        if (node->role() == QAccessible::Heading) names << node->text(QAccessible::Name);
        for (int index = 0; index < node->childCount(); ++index) self(self, node->child(index));
    };
    walk(walk, QAccessible::queryAccessibleInterface(&window));
    return names;
}

}  // namespace tolvex::test
