#include "Kit/Base/WindowAccessor.hpp"

#include <QEvent>

#include <utility>

namespace tolvex {

WindowAccessor::WindowAccessor(std::shared_ptr<WindowHandle> handle, QWidget* parent)
    : QWidget(parent), handle_(std::move(handle)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    resize(0, 0);
    refresh();
}

bool WindowAccessor::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::ParentChange:
        case QEvent::Show:
        case QEvent::ShowToParent:
            refresh();
            break;
        default:
            break;
    }
    return QWidget::event(event);
}

void WindowAccessor::refresh() {
    // Without a parent the accessor would be its own window: it then sits in none.
    handle_->window = parentWidget() ? window() : nullptr;
}

}  // namespace tolvex
