#include "TargetApp.hpp"

#include <chrono>
#include <thread>

namespace tolvex::fieldwatch {

namespace {

constexpr int frontChecks = 20;
constexpr auto frontCheckPause = std::chrono::milliseconds(15);

}  // namespace

TargetApp::TargetApp(SharedState& state, platform::AtspiThread& thread, platform::Workspace& workspace)
    : state_(state), thread_(thread), workspace_(workspace) {}

pid_t TargetApp::frontmostPid() {
    return thread_.sync([this] {
        const auto front = workspace_.frontmost();
        return front ? front->pid : 0;
    });
}

bool TargetApp::inFront() {
    const pid_t target = state_.targetAppPid;
    return target > 0 && frontmostPid() == target;
}

void TargetApp::bringToFront() {
    const pid_t target = state_.lastTargetPid;
    if (target <= 0 || frontmostPid() == target) return;
    if (!thread_.sync([&] { return workspace_.activate(target); })) return;
    for (int check = 0; check < frontChecks; ++check) {
        if (frontmostPid() == target) return;
        std::this_thread::sleep_for(frontCheckPause);
    }
}

}  // namespace tolvex::fieldwatch
