// The helper's launch, stop, restart and end.
#include <chrono>
#include <system_error>

#include "App/HelperBinaries.hpp"
#include "InlineAssist/InlineAssistService.hpp"
#include "InlineAssist/WatcherProcess.hpp"

namespace tolvex {

namespace {

using namespace std::chrono_literals;

constexpr Clock::Duration restartAfterExit = 1500ms;
constexpr Clock::Duration restartAfterStop = 400ms;

}  // namespace

void InlineAssistService::start() {
    if (process_) return;
    const auto program = HelperBinaries::path("fieldwatch");
    if (!program) return;
    stopping_ = false;
    cancel(restartTask_);
    const std::weak_ptr life(life_);
    WatcherProcess::Receivers receivers{
        .output =
            [life](std::uint64_t from, const std::vector<nlohmann::json>& events) {
                if (const auto service = life.lock()) service->received(from, events);
            },
        .ended =
            [life](std::uint64_t from) {
                if (const auto service = life.lock()) service->exited(from);
            },
    };
    try {
        process_ = WatcherProcess::launch(*program, std::move(receivers));
    } catch (const std::system_error&) {
        return;  // tried again when the settings are next applied
    }
    setRunning(true);
    toldAutomatic_.reset();
    syncAutomatic();
}

void InlineAssistService::stop() {
    stopping_ = true;
    cancel(restartTask_);
    onDemandText_.reset();
    cancel(ghostTask_);
    // A check or fix still under way belongs to a field the stopped helper no longer follows.
    cancel(grammarTask_);
    cancel(indicatorTask_);
    cancel(fixTask_);
    pendingFix_.reset();
    hideGhost();
    hideCard();
    hideIndicator();
    context_.reset();
    issue_.reset();
    copiedCheck_.reset();
    send("QUIT");
    if (process_) process_->terminate();
    process_.reset();  // what it still says is dropped
    setRunning(false);
    toldAutomatic_.reset();
}

void InlineAssistService::restart() {
    stop();
    stopping_ = false;
    startLater(restartAfterStop);
}

void InlineAssistService::exited(std::uint64_t from) {
    if (!process_ || process_->serial() != from) return;
    process_.reset();
    setRunning(false);
    toldAutomatic_.reset();
    if (!stopping_) startLater(restartAfterExit);
}

void InlineAssistService::startLater(Clock::Duration delay) {
    replace(restartTask_, [&clock = clock_, delay](std::weak_ptr<InlineAssistService> life, std::stop_token stop) {
        clock.sleepFor(delay, stop);
        onMainIfLive(life, stop, [](InlineAssistService& service) {
            if (!service.stopping_) service.start();
        });
    });
}

void InlineAssistService::setRunning(bool running) {
    if (isRunning_ == running) return;
    isRunning_ = running;
    Q_EMIT changed();
}

}  // namespace tolvex
