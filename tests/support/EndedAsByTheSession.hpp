#pragma once

#include <signal.h>

#include "support/ChildProcess.hpp"

namespace tolvex::test {

// Ends the app as a desktop session ends it, also when an assertion fails: killing its process group would take
// soloexec along and leave its warm-up program running.
struct EndedAsByTheSession {
    ChildProcess& app;
    ~EndedAsByTheSession() {
        if (!app.running()) return;
        ::kill(app.pid(), SIGTERM);
        app.wait();
    }
};

}  // namespace tolvex::test
