#include "Shell/SelfCheckEntry.hpp"

#include <QTimer>

#include "App/DebugEnvironment.hpp"
#include "SelfCheck/DebugDriver.hpp"
#include "SelfCheck/DebugFacts.hpp"
#include "SelfCheck/DebugSystem.hpp"
#include "Shell/AppShell.hpp"
#include "State/AppState.hpp"

namespace tolvex {

std::optional<std::string> SelfCheckEntry::folder() { return DebugEnvironment::value("TOLVEX_SNAPSHOT"); }

// From the event loop, once start-up is done: the checks wait while the app runs.
void SelfCheckEntry::start(AppShell& shell, const std::string& folder) {
    QTimer::singleShot(0, &shell, [&shell, folder] {
        runDebugMode(folder, DebugSystem::live(shell, AppLaunch::liveActivate),
                     DebugFacts::live(shell.state()->shared(), shell.state()->ui()));
    });
}

}  // namespace tolvex
