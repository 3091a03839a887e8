#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>

#include "Platform/AtspiElement.hpp"
#include "Platform/X11Desktop.hpp"

typedef struct _AtspiEventListener AtspiEventListener;
typedef struct _AtspiEvent AtspiEvent;

// The applications on the desktop as this process sees them: which one is in front, which element in it has
// the keyboard focus, and bringing one to the front. AT-SPI thread only.
namespace tolvex::platform {

struct FrontApplication {
    pid_t pid = 0;
    std::string name;      // the application's accessible name, or "?"
    AtspiElement element;  // absent when the application is not on the accessibility bus
};

class Workspace {
public:
    // `includeParent`: the process that started this one may be inspected. `onNewFront` runs each time the
    // focused element of another application than last time is asked for.
    Workspace(bool includeParent, std::function<void()> onNewFront = {});
    ~Workspace();
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    // Connects to the accessibility bus and starts following focus events, once the bus can be reached
    // (libatspi aborts the process when it cannot reach it). libatspi's bus connections are served by the
    // calling thread's default main context. True once connected.
    bool connect();

    // The application whose window X puts in front (X11Desktop::frontPid); when X cannot tell and no
    // window manager runs, the application whose window is in state ACTIVE. Absent while the accessibility
    // bus cannot be reached.
    std::optional<FrontApplication> frontmost();

    // The application of this process on the accessibility bus; absent when it is not there.
    std::optional<FrontApplication> application(pid_t pid);

    // The element with the keyboard focus in `front`: the last focus event's element while it keeps the
    // focus, else found in the application's tree (below that element first), in bounded work. None for this process
    // itself and, without `includeParent`, for the process that started it.
    AtspiElement focusedElement(const std::optional<FrontApplication>& front);

    // Brings a window of the process to the front.
    bool activate(pid_t pid);

    std::optional<Rect> pointer() { return desktop_.pointer(); }
    // The top-level window in front and its process, as X tells them.
    std::optional<unsigned long> frontWindow() { return desktop_.frontWindow(); }
    std::optional<pid_t> frontWindowPid() { return desktop_.frontPid(); }

private:
    static void onFocusEvent(AtspiEvent* event, void* self);
    // `near`: an element of the application where the search begins, or none.
    AtspiElement searchFocused(const AtspiElement& application, const AtspiElement& near);

    bool includeParent_;
    pid_t parentPid_;
    std::function<void()> onNewFront_;
    bool connected_ = false;
    pid_t enhancedPid_ = 0;
    AtspiElement lastFocused_;
    AtspiEventListener* listener_ = nullptr;
    X11Desktop desktop_;
};

}  // namespace tolvex::platform
