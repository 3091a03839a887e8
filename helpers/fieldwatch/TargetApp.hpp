#pragma once

#include <sys/types.h>

#include "Platform/AtspiThread.hpp"
#include "Platform/Workspace.hpp"
#include "SharedState.hpp"

// The application that fieldwatch's suggestions are for: the one in front at the last inspection. Safe from
// any thread; the desktop is asked on the AT-SPI thread.
namespace tolvex::fieldwatch {

class TargetApp {
public:
    TargetApp(SharedState& state, platform::AtspiThread& thread, platform::Workspace& workspace);

    // The process of the application in front, 0 when none.
    pid_t frontmostPid();

    // The application recorded at the last inspection is in front (targetAppInFront).
    bool inFront();

    // Brings the process of the last inspected element to the front when another application is there,
    // checking up to 20 times, 15 ms apart (ensureTargetFrontmost).
    void bringToFront();

private:
    SharedState& state_;
    platform::AtspiThread& thread_;
    platform::Workspace& workspace_;
};

}  // namespace tolvex::fieldwatch
