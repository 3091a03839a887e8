/*
 * Funnels libatspi work onto one thread and bounds it with a time-out. A read posts a job there,
 * which connects the workspace, runs under the caller's time-out and puts the default back.
 */
#include "OtherApps/DesktopReader.hpp"

#include <atspi/atspi.h>

namespace tolvex {

namespace {

// libatspi's time-out between reads.
constexpr int defaultTimeoutMs = 1000;

}  // namespace

DesktopReader& DesktopReader::shared() {
    static auto* reader = new DesktopReader;
    return *reader;
}

// The workspace is made on the thread, whose main context it hands to libatspi when it connects.
DesktopReader::DesktopReader() : thread_([this] { workspace_ = std::make_unique<platform::Workspace>(true); }) {}

// When the bus cannot be reached the job never runs, so the value in `read` stays empty and its
// promise is still fulfilled.
bool DesktopReader::withTimeout(std::chrono::milliseconds perCall, const std::function<void()>& job) {
    if (!workspace_->connect()) return false;
    setCallTimeout(perCall);
    job();
    atspi_set_timeout(defaultTimeoutMs, defaultTimeoutMs);
    return true;
}

void DesktopReader::setCallTimeout(std::chrono::milliseconds perCall) {
    const int ms = static_cast<int>(perCall.count());
    atspi_set_timeout(ms, ms);
}

TextSystem::Element DesktopReader::share(platform::AtspiElement element) {
    if (!element) return nullptr;
    return TextSystem::Element(new platform::AtspiElement(std::move(element)),
                               [this](const platform::AtspiElement* held) {
                                   // The last holder may let go on any thread, so a release
                                   // elsewhere is posted instead of run in place.
                                   if (thread_.isCurrent()) {
                                       delete held;
                                   } else {
                                       thread_.post([held] { delete held; });
                                   }
                               });
}

}  // namespace tolvex
