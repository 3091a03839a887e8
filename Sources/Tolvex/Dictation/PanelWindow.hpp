#pragma once

#include <functional>

class QWidget;

namespace tolvex {

// How a floating panel asks the window manager to keep it above the others on every desktop, and what the window
// manager says of it. One back end per desktop technology, chosen once at start; replaceable for tests.
struct PanelWindowCalls {
    // Before each show of a hidden panel.
    std::function<void(QWidget* window)> joinAllDesktops;
    // Right after that show.
    std::function<void(QWidget* window)> stayOnAllDesktops;
    std::function<bool(QWidget* window)> viewable;
    std::function<bool(QWidget* window)> onActiveDesktop;
};

}  // namespace tolvex
