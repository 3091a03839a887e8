// The Tolvex program: one app per user in the desktop's tray. A later start hands its arguments to the running app
// and ends.
#include <QSessionManager>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>

#include "Concurrency/MainQueue.hpp"
#include "Shell/AppShell.hpp"
#include "Shell/CommandLine.hpp"
#include "Shell/LaunchLinks.hpp"
#include "Shell/ProcessStart.hpp"
#include "Shell/QuitSignals.hpp"
#include "Shell/SelfCheckEntry.hpp"
#include "Shell/SingleInstance.hpp"
#include "Shell/TolvexApplication.hpp"
#include "State/AppState.hpp"
#include "State/QtMainQueue.hpp"

namespace {

// Qt ends the process when it cannot reach its display; this says why and lets the caller end plainly instead.
bool displayReachable() {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool reachable = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return reachable;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tolvex;
    // The usage and the version are answered before anything reads the user's files or reaches the desktop.
    if (const auto status = CommandLine::answer(argc, argv)) return *status;
    ProcessStart::prepare(argv[0]);
    // Under Wayland the app runs through XWayland: the global hotkeys, typing and the tray need X11.
    ::setenv("QT_QPA_PLATFORM", "xcb", 0);
    if (qgetenv("QT_QPA_PLATFORM") == "xcb" && !displayReachable()) {
        std::fprintf(stderr, "Tolvex needs an X11 display (or XWayland) and cannot reach one: DISPLAY is %s\n",
                     std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "not set");
        return 1;
    }
    TolvexApplication application(argc, argv);
    ProcessStart::configure(application);
    // Before the instance's socket exists: a quit asked for from then on ends the process through the event loop,
    // which removes the socket again.
    QuitSignals quitSignals;

    // Before anything reaps or writes settings: a later start only hands its arguments over.
    const QStringList arguments = TolvexApplication::arguments().mid(1);
    SingleInstance instance;
    switch (instance.start(arguments)) {
        case SingleInstance::Outcome::forwarded:
            return 0;
        case SingleInstance::Outcome::failed:
            return 1;
        case SingleInstance::Outcome::first:
            break;
    }

    MainQueue::install(std::make_shared<QtMainQueue>());
    AppLaunch launch;
    launch.snapshotDir = SelfCheckEntry::folder;
    launch.debugMode = SelfCheckEntry::start;
    AppShell shell{std::move(launch)};
    QObject::connect(&instance, &SingleInstance::received, &shell, [&shell](const QStringList& received) {
        if (received.isEmpty())
            shell.reopen();
        else if (const auto links = LaunchLinks::from(received); !links.empty())
            shell.open(links);
    });
    if (const auto links = LaunchLinks::from(arguments); !links.empty()) shell.open(links);
    const auto commitData = [&shell](QSessionManager& session) {
        if (!shell.sessionMayEnd(session.allowsInteraction())) session.cancel();
        session.release();
    };
    QObject::connect(&application, &QGuiApplication::commitDataRequest, &shell, commitData);
    QMetaObject::invokeMethod(&shell, &AppShell::startUp, Qt::QueuedConnection);
    TolvexApplication::exec();
    shell.shutDown();
    return 0;
}
