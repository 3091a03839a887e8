// fieldwatch [--include-parent] | --check-permissions | --request-input-monitoring
//
// Follows the text field that has the keyboard focus in any application, answers questions about it and
// types into it. Commands come one per line on standard input; answers and events go out as JSON lines on
// standard output. Ends with status 0 at QUIT or at the end of its input.

#include <X11/Xlib.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "AccessibilitySwitch.hpp"
#include "BusAddressProperty.hpp"
#include "CommandLoop.hpp"
#include "EventTap.hpp"
#include "FieldwatchLog.hpp"
#include "Inspector.hpp"
#include "Output.hpp"
#include "Platform/AtspiThread.hpp"
#include "Platform/Trust.hpp"
#include "Platform/Workspace.hpp"
#include "Platform/X11Desktop.hpp"
#include "RunLoop.hpp"
#include "SharedState.hpp"
#include "SpareKeycodes.hpp"
#include "TargetApp.hpp"
#include "TypingPause.hpp"

namespace {

using namespace tolvex::fieldwatch;
namespace platform = tolvex::platform;

constexpr double typingPause = 0.3;  // seconds without a key that end a burst of typing

// A window that vanished between two requests is no reason to end the program.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

void checkPermissions() {
    std::printf("{\"accessibility\":%s,\"inputMonitoring\":%s}\n", platform::Trust::accessibility() ? "true" : "false",
                platform::Trust::xinput2Present() ? "true" : "false");
    std::fflush(stdout);
}

// After a pause in typing, inspect when the assistant wants to know.
void inspectAfterPause(SharedState& state, platform::AtspiThread& atspi, Inspector& inspector) {
    if (state.automatic || state.ghostVisible || state.cardVisible) {
        atspi.post([&inspector] { inspector.inspect(std::nullopt, 0); });
    }
}

sigset_t endingSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    for (int number : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&signals, number);
    return signals;
}

// Every thread inherits the blocked signals; one of them waits for these. An ignored signal would be discarded
// before it could be waited for (a shell ignores SIGINT for the programs it starts in the background).
void blockEndingSignals() {
    for (int number : {SIGTERM, SIGINT, SIGHUP}) signal(number, SIG_DFL);
    const sigset_t signals = endingSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

// Whether the application of the last inspection holds the keyboard focus, by X alone: the Tab and Escape
// decisions are made while the keyboard is frozen by their key grab, and the accessibility bus can be busy
// for seconds with an application that does not answer.
bool targetHasKeyboardFocus(const SharedState& state, platform::X11Desktop& desktop) {
    const pid_t target = state.targetAppPid;
    return target > 0 && desktop.frontPid() == target;
}

// What fieldwatch changed on the desktop, and how it goes back as it was.
struct DesktopChanges {
    SpareKeycodes& spares;
    AccessibilitySwitch& accessibility;
    BusAddressProperty& busAddress;
};

void leaveDesktopAsFound(const DesktopChanges& changes) {
    changes.spares.restoreAll();
    changes.accessibility.restore();
    changes.busAddress.restore();
}

// A signal that ends the program leaves the desktop as it was first, then ends it as the signal would.
void leaveDesktopOnEndingSignals(const DesktopChanges& changes) {
    std::thread([changes] {
        const sigset_t signals = endingSignals();
        int received = 0;
        while (sigwait(&signals, &received) != 0) {
        }
        leaveDesktopAsFound(changes);
        signal(received, SIG_DFL);
        pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
        raise(received);
    }).detach();
}

}  // namespace

int main(int argc, char** argv) {
    XInitThreads();
    XSetErrorHandler(ignoreXError);
    signal(SIGPIPE, SIG_IGN);

    const FieldwatchLog& log = FieldwatchLog::shared();
    SharedState state;
    for (int i = 1; i < argc; ++i)
        state.includeParent = state.includeParent || std::strcmp(argv[i], "--include-parent") == 0;
    if (argc > 1 && std::strcmp(argv[1], "--check-permissions") == 0) {
        checkPermissions();
        return 0;
    }
    // Linux has no input-monitoring permission to ask for.
    if (argc > 1 && std::strcmp(argv[1], "--request-input-monitoring") == 0) return 0;

    blockEndingSignals();  // before any thread starts
    RunLoop loop;
    SpareKeycodes spares(loop);
    AccessibilitySwitch accessibility;
    BusAddressProperty busAddress;
    const DesktopChanges changes{spares, accessibility, busAddress};
    leaveDesktopOnEndingSignals(changes);
    spares.reclaimLeftovers();

    std::unique_ptr<platform::Workspace> workspace;
    platform::AtspiThread atspi([&] {
        // Toolkits publish their trees only while the session's accessibility is on; Qt reads the switch
        // when an application starts, so it is turned on now, not only when an application is inspected.
        accessibility.turnOn();
        busAddress.publish();
        // And again for each new application whose focused element is asked for.
        workspace = std::make_unique<platform::Workspace>(state.includeParent, [&] { accessibility.turnOn(); });
        workspace->connect();
    });
    Inspector inspector(state, *workspace, atspi);
    TargetApp target(state, atspi, *workspace);

    const bool trusted = platform::Trust::accessibility();
    if (!trusted) Output::line("{\"type\":\"need_permission\"}");

    platform::X11Desktop keyboardFocus;  // the main thread's own connection
    TypingPause pause(state, loop, typingPause, [&] { inspectAfterPause(state, atspi, inspector); });
    EventTap tap(state, loop, spares, pause,
                 {[&] { return targetHasKeyboardFocus(state, keyboardFocus); },
                  [] { return platform::Trust::accessibility(); }});
    CommandLoop commands({state, loop, tap, atspi, *workspace, inspector, target, spares});
    std::thread([&commands] { commands.run(); }).detach();

    log.debug("fieldwatch ready. isTrusted=%d, PID=%d", trusted ? 1 : 0, static_cast<int>(getpid()));
    Output::line(std::string("{\"type\":\"ready\",\"isTrusted\":") + (trusted ? "1" : "0") + "}");
    loop.run();
    // The other threads may still be at work: end without running destructors under them.
    leaveDesktopAsFound(changes);
    std::fflush(stdout);
    _exit(0);
}
