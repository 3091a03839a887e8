#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Kit/Popups/AMenuEntry.hpp"

class QWidget;

namespace tolvex {

// The kit's one drop-down list, shared by every picker and menu: at most one is open in the process. It opens under
// or above a widget, closes on a pick, on Escape or on a press elsewhere, gives the owner window the focus back (and
// the widget it dropped from, when a key closed it), and only then runs the picked entry's action. Main thread only.
class APopupList {
public:
    // The search field's placeholder, "Search" until the app sets it in the interface language.
    static std::string searchPrompt();
    static void setSearchPrompt(std::string prompt);

    // Closes the open list, then opens one over `over`: as wide as `minWidth` when given, else as the widget, within
    // 200…420. A widget that is not on screen opens nothing.
    static void show(QWidget* over, std::vector<AMenuEntry> entries, std::optional<double> minWidth = std::nullopt);
    // The window of the widget the open list drops from; null when none is open or that window has gone.
    static QWidget* openOwner();
};

// A window that ignores losing the focus to its own popup list (through APopupList::openOwner) and must hear of it
// once the list has closed without giving it back: one turn after a list closes by a press outside the owner or by
// the app going inactive, an owner that is not the active window is told.
class PopupOwner {
public:
    virtual ~PopupOwner() = default;
    virtual void popupOwnerResigned() = 0;
};

}  // namespace tolvex
