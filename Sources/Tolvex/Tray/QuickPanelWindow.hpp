#pragma once

#include <QWidget>

#include <functional>

#include "Kit/Popups/APopupList.hpp"

namespace tolvex {

// The quick panel's window: a frameless tool window above the others on every desktop, off the taskbar and the
// pager, that takes the keyboard (X11 gives keys only to the active window). Translucent where a compositor runs,
// else cut to its rounded shape. It says when it stops being the active window, unless its own list took the
// keyboard; the list's closing without giving it back says so one turn later.
class QuickPanelWindow : public QWidget, public PopupOwner {
    Q_OBJECT

public:
    static constexpr double radius = 22;

    QuickPanelWindow();

    std::function<void()> onResigned = [] {};
    std::function<void()> onResized = [] {};

    void popupOwnerResigned() override { onResigned(); }

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool glass_;
};

}  // namespace tolvex
