#pragma once

#include <QPoint>

#include <string>
#include <vector>

typedef struct _XDisplay Display;

namespace tolvex::test {

// The _NET_WM_DESKTOP of a window that the window manager shows on every desktop.
inline constexpr unsigned long allDesktops = 0xFFFFFFFF;

// A test's own look at an X display ($DISPLAY), as another client sees it: windows' properties, the input focus
// and the window manager's lists, with keys and clicks through XTest. Windows and atoms are Xlib's numbers.
class XView {
public:
    XView();
    ~XView();
    XView(const XView&) = delete;
    XView& operator=(const XView&) = delete;

    unsigned long root() const;
    unsigned long inputFocus() const;

    // A property of 32-bit items (atoms, windows, cardinals).
    std::vector<unsigned long> items(unsigned long window, const char* name, unsigned long type) const;

    // The names of the window's _NET_WM_STATE atoms, sorted.
    std::vector<std::string> states(unsigned long window) const;

    // The window's top-left corner on the root window.
    QPoint origin(unsigned long window) const;

    // Bits per pixel of the window's visual: 32 when it has an alpha channel.
    int depth(unsigned long window) const;

    // Position in the window manager's stacking order, bottom first; -1 when it does not manage the window.
    int stackingIndex(unsigned long window) const;

    // A key typed on the core keyboard: it goes to the window with the input focus.
    void type(unsigned long keysym) const;

    // A click of a pointer button (1 left, 3 right) at a point, the pointer left there.
    void click(QPoint at, unsigned button = 1) const;
    // The pointer moved to a point, buttons as they are.
    void moveTo(QPoint at) const;
    // The left button pressed at a point, and released where the pointer is.
    void press(QPoint at) const;
    void release() const;

    // Asks the window to close, as the window manager's close button does (WM_DELETE_WINDOW).
    void askToClose(unsigned long window) const;

    // Asks the window manager for another desktop.
    void switchDesktop(long desktop) const;
    long currentDesktop() const;

    // Takes the compositing manager's selection of the default screen (_NET_WM_CM_S<n>) for a window of this
    // connection, or gives it up: applications see a compositor while it is held, though nothing composites.
    void holdCompositorSelection(bool hold);

private:
    Display* x_;
    unsigned long selectionOwner_ = 0;
};

}  // namespace tolvex::test
