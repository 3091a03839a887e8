#include "DocumentAccessible.hpp"

#include "ParagraphView.hpp"

DocumentAccessible::DocumentAccessible(ParagraphView* view) : QAccessibleWidget(view, QAccessible::Document) {}

ParagraphView* DocumentAccessible::view() const { return static_cast<ParagraphView*>(widget()); }

QAccessibleInterface* DocumentAccessible::child(int index) const { return index == 0 ? view()->paragraph() : nullptr; }

int DocumentAccessible::indexOfChild(const QAccessibleInterface* child) const {
    return child && child == view()->paragraph() ? 0 : -1;
}

QAccessible::State DocumentAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    state.focused = false;
    return state;
}

void* DocumentAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}
