#pragma once

#include <QWidget>

#include <functional>
#include <optional>

#include "Kit/Style/SkinWindows.hpp"

namespace tolvex {

// The app's own top-level windows under the window manager's title bar. The manager draws and places the close,
// minimise and maximise buttons, so the centre asked of them is kept without effect. Its owner hears of a close
// before the window goes.
class AppWindow : public QWidget, public SkinStyled {
    Q_OBJECT

public:
    explicit AppWindow(QWidget* parent = nullptr);

    // From the window's top edge to the centre of its buttons; none leaves them to the manager (as it always does).
    std::optional<double> windowButtonsCenter;
    // Told the window once its close is accepted.
    std::function<void(AppWindow* window)> willClose = [](AppWindow*) {};

    void skinStyled() override {}

protected:
    void closeEvent(QCloseEvent* event) override;
};

// The content of a window with a header strip of its own. A first click into an inactive window acts here, so the
// strip's height is kept without effect.
class HeaderHostingView : public QWidget {
    Q_OBJECT

public:
    explicit HeaderHostingView(QWidget* rootView, QWidget* parent = nullptr);

    QWidget* rootView() const { return rootView_; }
    double headerHeight = 0;

private:
    QWidget* rootView_;
};

namespace WindowPresenter {

// Shows the window, restores it when minimised, raises it and gives it the focus; the app shows in the taskbar.
void present(QWidget* window);

}  // namespace WindowPresenter

}  // namespace tolvex
