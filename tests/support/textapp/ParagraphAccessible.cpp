#include "ParagraphAccessible.hpp"

#include <QAccessible>

#include "ParagraphView.hpp"

ParagraphAccessible::ParagraphAccessible(ParagraphView* view) : view_(view) {}

bool ParagraphAccessible::isValid() const { return view_ != nullptr; }

QWindow* ParagraphAccessible::window() const { return view_ ? view_->window()->windowHandle() : nullptr; }

QAccessibleInterface* ParagraphAccessible::parent() const { return QAccessible::queryAccessibleInterface(view_); }

QRect ParagraphAccessible::rect() const {
    return view_ ? QRect(view_->mapToGlobal(QPoint(0, 0)), view_->size()) : QRect();
}

QAccessible::State ParagraphAccessible::state() const {
    QAccessible::State state;
    state.focusable = true;
    state.editable = true;
    state.multiLine = true;
    state.focused = view_ && view_->hasFocus();
    return state;
}

void* ParagraphAccessible::interface_cast(QAccessible::InterfaceType type) {
    return type == QAccessible::TextInterface ? static_cast<QAccessibleTextInterface*>(this) : nullptr;
}

int ParagraphAccessible::cursorPosition() const { return view_ ? view_->cursor() : 0; }

QString ParagraphAccessible::text(int start, int end) const {
    return view_ ? view_->text().mid(start, end - start) : QString();
}

int ParagraphAccessible::characterCount() const { return view_ ? static_cast<int>(view_->text().size()) : 0; }

QRect ParagraphAccessible::characterRect(int offset) const { return view_ ? view_->characterRect(offset) : QRect(); }

QString ParagraphAccessible::attributes(int offset, int* start, int* end) const {
    *start = offset;
    *end = offset + 1;
    return {};
}
