#include "Platform/Workspace.hpp"

#include <atspi/atspi.h>
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <vector>

#include "Platform/AccessibilityBus.hpp"
#include "Platform/FocusSearch.hpp"

namespace tolvex::platform {

namespace {

// The default time-out of every accessibility call, and the shorter one while looking for the focused
// element, so that an application that does not answer ends the search soon.
constexpr int messagingTimeoutMs = 1000;
constexpr int applicationTimeoutMs = 500;
// The tree search for the focused element gives up after this many elements or this long; of a container that
// manages its descendants it looks at this many children.
constexpr FocusSearch::Limits searchLimits{.elements = 1000, .managedChildren = 100, .time = std::chrono::seconds(1)};
// How far the search goes below an element that has the focus itself, for a focused part of it.
constexpr int descentLimit = 5;

bool isActiveWindowOwner(const AtspiElement& application) {
    const int windows = application.childCount();
    for (int i = 0; i < windows; ++i) {
        if (application.child(i).hasState(ATSPI_STATE_ACTIVE)) return true;
    }
    return false;
}

// The shorter time-out for as long as it lives (libatspi has one for all calls; this thread alone calls).
class ApplicationTimeout {
public:
    ApplicationTimeout() { atspi_set_timeout(applicationTimeoutMs, messagingTimeoutMs); }
    ~ApplicationTimeout() { atspi_set_timeout(messagingTimeoutMs, messagingTimeoutMs); }
    ApplicationTimeout(const ApplicationTimeout&) = delete;
    ApplicationTimeout& operator=(const ApplicationTimeout&) = delete;
};

FrontApplication describe(AtspiElement application, pid_t pid) {
    std::string name = application.name();
    return {pid, name.empty() ? "?" : name, std::move(application)};
}

// The main context of the thread that reads through libatspi, once it has connected; none before.
std::atomic<GMainContext*> readerContext{nullptr};

}  // namespace

Workspace::Workspace(bool includeParent, std::function<void()> onNewFront)
    : includeParent_(includeParent), parentPid_(getppid()), onNewFront_(std::move(onNewFront)) {}

Workspace::~Workspace() {
    if (listener_) g_object_unref(listener_);
}

bool Workspace::connect() {
    if (connected_ || !AccessibilityBus::reachable()) return connected_;
    // libatspi serves its connections on the main context it is given; what it would set up on the process's
    // default one goes to this one instead (below).
    GMainContext* context = g_main_context_get_thread_default();
    readerContext = context;
    atspi_set_main_context(context);
    atspi_init();
    atspi_set_timeout(messagingTimeoutMs, messagingTimeoutMs);
    listener_ = atspi_event_listener_new(&Workspace::onFocusEvent, this, nullptr);
    atspi_event_listener_register(listener_, "object:state-changed:focused", nullptr);
    connected_ = true;
    return true;
}

void Workspace::onFocusEvent(AtspiEvent* event, void* self) {
    auto& workspace = *static_cast<Workspace*>(self);
    // An element that lost the focus stays: where the focus was last is where a search for it begins.
    if (event->detail1) workspace.lastFocused_ = AtspiElement::retain(event->source);
    g_boxed_free(ATSPI_TYPE_EVENT, event);
}

std::optional<FrontApplication> Workspace::frontmost() {
    if (!connect()) return std::nullopt;
    const ApplicationTimeout timeout;
    // X knows the focus at once; an application's ACTIVE state can lag (Qt keeps its window active for a
    // moment after losing the focus, in case it comes back), so two applications may claim it.
    const auto frontPid = desktop_.frontPid();
    if (!frontPid && desktop_.windowManagerRuns()) return std::nullopt;
    const AtspiElement desktop = AtspiElement::desktop();
    const int count = desktop.childCount();
    for (int i = 0; i < count; ++i) {
        AtspiElement application = desktop.child(i);
        const pid_t pid = application.pid();
        if (frontPid ? pid == *frontPid : isActiveWindowOwner(application))
            return describe(std::move(application), pid);
    }
    if (frontPid) return FrontApplication{*frontPid, "?", {}};
    return std::nullopt;
}

std::optional<FrontApplication> Workspace::application(pid_t pid) {
    if (pid <= 0 || !connect()) return std::nullopt;
    const ApplicationTimeout timeout;
    const AtspiElement desktop = AtspiElement::desktop();
    const int count = desktop.childCount();
    for (int i = 0; i < count; ++i) {
        AtspiElement application = desktop.child(i);
        if (application.pid() == pid) return describe(std::move(application), pid);
    }
    return std::nullopt;
}

AtspiElement Workspace::focusedElement(const std::optional<FrontApplication>& front) {
    if (!front || front->pid <= 0 || !front->element) return {};
    if (front->pid == getpid() || (front->pid == parentPid_ && !includeParent_)) return {};
    const ApplicationTimeout timeout;
    if (front->pid != enhancedPid_) {
        enhancedPid_ = front->pid;
        if (onNewFront_) onNewFront_();
    }
    AtspiElement element = lastFocused_;
    if (!element || element.pid() != front->pid || !element.hasState(ATSPI_STATE_FOCUSED)) {
        // The element of the last focus event is gone or no longer focused: some applications replace an element
        // as it is edited, or name an ancestor of the focused one (a word processor's window after a keyboard grab).
        element = searchFocused(front->element, element && element.pid() == front->pid ? element : AtspiElement());
    }
    // A focused element may hold a focused part of its own (an editable combo box, say).
    for (int depth = 0; element && depth < descentLimit; ++depth) {
        AtspiElement inner;
        const int children = element.childCount();
        for (int i = 0; i < children && !inner; ++i) {
            AtspiElement child = element.child(i);
            if (child.hasState(ATSPI_STATE_FOCUSED)) inner = std::move(child);
        }
        if (!inner) break;
        element = std::move(inner);
    }
    return element;
}

AtspiElement Workspace::searchFocused(const AtspiElement& application, const AtspiElement& near) {
    FocusSearch search(searchLimits);
    // Below the element of the last focus event first: the focus is a few levels down in the applications that name
    // an ancestor, while the windows hold toolbars, panels and status bars besides.
    if (near) {
        if (AtspiElement found = search.find({near})) return found;
    }
    // Then through the active windows: the focus lives in one of them.
    std::vector<AtspiElement> windows;
    const int count = application.childCount();
    for (int i = 0; i < count; ++i) {
        AtspiElement window = application.child(i);
        if (window.hasState(ATSPI_STATE_ACTIVE)) windows.push_back(std::move(window));
    }
    return search.find(windows);
}

bool Workspace::activate(pid_t pid) { return desktop_.activate(pid); }

}  // namespace tolvex::platform

// libatspi sets some of its bus connections up on the process's default main context whatever it was told: the
// accessibility bus in atspi_init, and each application's own connection when it is first asked. Qt's event loop
// runs that context on the main thread while the reader calls libatspi on its own thread, and the two serving one
// connection at once abort or crash in libdbus. libatspi makes these calls through its exported symbol, so this
// definition takes them and moves every such setup to the reader's context once it has one.
extern "C" void atspi_dbus_connection_setup_with_g_main(DBusConnection* connection, GMainContext* context) {
    using Setup = void (*)(DBusConnection*, GMainContext*);
    static const auto library = reinterpret_cast<Setup>(::dlsym(RTLD_NEXT, "atspi_dbus_connection_setup_with_g_main"));
    GMainContext* reader = tolvex::platform::readerContext.load();
    if (reader && (!context || context == g_main_context_default())) context = reader;
    if (library) library(connection, context);
}
