#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

namespace tolvex {

// The window that hosts a view, as the view learns it: empty until the view sits in a window and again once it left
// it or the window is gone. It never keeps the window alive.
struct WindowHandle {
    QPointer<QWidget> window;
};

// An invisible child that keeps its handle's window current while it moves between windows. It never takes the
// pointer, so the widgets around it keep every click and drag.
class WindowAccessor : public QWidget {
    Q_OBJECT

public:
    WindowAccessor(std::shared_ptr<WindowHandle> handle, QWidget* parent);

    const std::shared_ptr<WindowHandle>& handle() const { return handle_; }

protected:
    bool event(QEvent* event) override;

private:
    void refresh();

    std::shared_ptr<WindowHandle> handle_;
};

}  // namespace tolvex
