#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Kit/Style/DynColor.hpp"

namespace tolvex {

class MenuPanelWindow;

// The tray's menu panel: one frameless popup beside the tray icon holding the menu card (the caller's content) and,
// while shown, the load details card beside it. The popup grabs the keyboard and the pointer, so Escape and a press
// anywhere come to it: Escape closes the details, else the panel; a press outside both cards closes the panel and
// goes no further. Whatever closes it, Qt included, ends in close(). Rectangles are screen coordinates, y down.
// Main thread only.
class MenuPanel {
public:
    // The menu card's corners; the content draws the card to this shape.
    static constexpr double menuRadius = 20;
    // A card's colour in the current skin, read when painting: the token in aurora, the skin's own field in the
    // others, so that no skin shows aurora's tint.
    static DynColor inSkin(const DynColor& aurora, SkinField field);

    // The screen area the cards are placed in, for a rectangle on that screen; none without a screen.
    using VisibleFrame = std::function<std::optional<QRect>(const QRect& near)>;
    // The available area of the screen under `near`'s centre, else of the primary screen.
    static std::optional<QRect> screenArea(const QRect& near);

    explicit MenuPanel(VisibleFrame visibleFrame = screenArea);
    ~MenuPanel();
    MenuPanel(const MenuPanel&) = delete;
    MenuPanel& operator=(const MenuPanel&) = delete;

    // Told once each time the shown panel closes.
    std::function<void()> onClosed = [] {};

    // Closes the panel when it is shown; else shows `content` in a new panel beside the icon.
    void toggle(const QRect& icon, std::unique_ptr<QWidget> content);
    // Closes the details and the panel; nothing when none is shown.
    void close();
    // Closes the details when they are shown; else opens them beside the panel with one line per text, their top at
    // the load row's. Nothing without a panel, an area or room beside it.
    void toggleLoadDetails(const QRect& loadRow, const std::vector<std::string>& lines);
    void closeLoadDetails();

    // --- What the tests look at ---
    bool isShown() const;
    // The popup window, its menu card (the content) and its details card, while there.
    QWidget* window() const;
    QWidget* menuCard() const;
    QWidget* details() const;

private:
    // Places the cards and fits the window to them: the menu card beside the icon, the details where they were put.
    void layOut();

    VisibleFrame visibleFrame_;
    QPointer<MenuPanelWindow> window_;
    QRect icon_;
    QRect menuFrame_;
    std::optional<QRect> detailsFrame_;
};

}  // namespace tolvex
