#pragma once

#include <QPointer>
#include <QWidget>

namespace tolvex {

// How a control hands the popup list the widget to open over: the control records itself, and the anchor never
// keeps it alive. A control that is not on screen has no view, so pressing it then opens nothing.
class MenuAnchor {
public:
    explicit MenuAnchor(QWidget* view = nullptr) : view_(view) {}

    void setView(QWidget* view) { view_ = view; }
    // The recorded widget while it exists and is shown; null otherwise.
    QWidget* view() const { return view_ && view_->isVisible() ? view_.data() : nullptr; }

private:
    QPointer<QWidget> view_;
};

}  // namespace tolvex
