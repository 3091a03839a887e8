#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "Platform/ScreenRect.hpp"

typedef struct _XDisplay Display;

// The X side of the desktop: which application's window is in front, bringing an application's window to
// the front, and the pointer. Owns its own connection; one thread uses it.
namespace tolvex::platform {

class X11Desktop {
public:
    X11Desktop();
    ~X11Desktop();
    X11Desktop(const X11Desktop&) = delete;
    X11Desktop& operator=(const X11Desktop&) = delete;

    bool connected() const { return display_ != nullptr; }

    // The process (_NET_WM_PID) of the window in front: the window manager's _NET_ACTIVE_WINDOW, or without
    // a window manager the top-level window that holds the keyboard focus. Absent when not known.
    std::optional<pid_t> frontPid();

    // The WM_CLASS names (instance, class) of that window; empty when not known.
    std::vector<std::string> frontClass();
    // The WM_CLASS names of a mapped top-level window of the process; empty when it has none.
    std::vector<std::string> windowClass(pid_t pid);

    bool windowManagerRuns();

    // Brings a mapped window of the process to the front: a _NET_ACTIVE_WINDOW request to the window
    // manager, or without one XSetInputFocus and a raise. False when the process has no such window.
    bool activate(pid_t pid);

    // Asks the window manager to put a top-level window above the others of its layer without giving it the
    // focus (_NET_RESTACK_WINDOW, as a pager asks). Nothing without one: the X server maps a window again at its
    // old place in the stacking order.
    void raise(unsigned long window);

    // The pointer's position on the screen.
    std::optional<Rect> pointer();

    // The top-level window in front, as frontPid() finds it.
    std::optional<unsigned long> frontWindow();

private:
    Display* display_;
};

}  // namespace tolvex::platform
