#pragma once

#include "Dictation/PanelWindow.hpp"

class QByteArray;
class QWidget;

// The X11 side of a floating panel that belongs to every desktop: its window-manager state, and whether it shows.
// Off X11 (offscreen, Wayland) nothing is set and the answers are those of a visible panel on the active desktop.
namespace tolvex::X11PanelWindow {

// Asks the window manager to keep the window above the others, on every desktop (sticky, _NET_WM_DESKTOP all), and
// out of the taskbar and the pager. Call it while the window is not mapped: before each show, since a window
// manager drops the state of a withdrawn window.
void joinAllDesktops(QWidget* window);
// The same asked of the window manager for a mapped window. A window hidden and shown again at once may be
// withdrawn by the manager only after it was mapped again, taking the state given before the show with it.
void stayOnAllDesktops(QWidget* window);

// A normal window (it stays in the taskbar and the pager) on every desktop, or with `all` false back on the current
// desktop alone. A mapped window asks the window manager; any other carries the wish for the manager to read when it
// maps the window.
void showOnAllDesktops(QWidget* window, bool all);

// Whether the window is mapped and all its ancestors are (the X server's "viewable").
bool viewable(QWidget* window);

// False only when the window manager puts the window on one desktop that is not the current one.
bool onActiveDesktop(QWidget* window);

// Given each native event of a click-through window: clears its input region once more when the window is mapped.
// A window manager that frames the window copies that region to the frame when it takes the window, and openbox
// reads an empty region as none, so its frame would catch the clicks meant for the window beneath; the change
// notice the manager gets now puts the region on the frame as well.
void keepClickThrough(QWidget* window, const QByteArray& eventType, void* message);

// The four above as a panel's record.
PanelWindowCalls calls();

}  // namespace tolvex::X11PanelWindow
