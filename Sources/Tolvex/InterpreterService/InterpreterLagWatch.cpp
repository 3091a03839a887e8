/*
 * Measures the delay between hearing a sentence and giving it out, and takes the figure away once
 * the run has caught up. `noteHeard` stores a time for each finished sentence; with the voice off
 * it also sets the lag, and with the voice on `noteSpoken` does so from the stored time. Both then
 * call `watch`, whose worker only waits, while its checks of the shared state go through `onMain`.
 */
#include "InterpreterService/InterpreterLagWatch.hpp"

#include <algorithm>
#include <memory>

#include "InterpreterService/InterpreterObserved.hpp"
#include "InterpreterService/InterpreterRun.hpp"
#include "ModelFiles/LocalCapacity.hpp"
#include "State/ModelsState.hpp"
#include "State/SettingsState.hpp"

namespace tolvex {

InterpreterLagWatch::InterpreterLagWatch(InterpreterRun& run, InterpreterObserved& shown, const SettingsState& settings,
                                         const ModelsState& models)
    : run_(run), shown_(shown), settings_(settings), models_(models) {}

void InterpreterLagWatch::noteHeard(std::optional<Clock::Date> at) {
    if (!at) return;
    bool noted = false;
    for (const auto& sentence : shown_.sentences())
        if (sentence.done && heardAt_.try_emplace(sentence.id, *at).second) noted = true;
    // The map is ordered by id, so its last entry is the newest sentence. With ids 1 to 401
    // stored, those up to 201 go and 200 stay, which leaves room before the next pruning.
    if (heardAt_.size() > heardTimesKept) {
        const std::int64_t newest = heardAt_.rbegin()->first;
        std::erase_if(heardAt_, [&](const auto& entry) { return entry.first <= newest - heardIdsAfterPruning; });
    }
    // Without a newly finished sentence there is nothing to measure, and with the voice on the lag
    // waits for `noteSpoken`.
    if (!noted || settings_.store().flag(SettingsKeys::interpreterTtsEnabled)) return;
    const double seconds = std::chrono::duration<double>(run_.clock().date() - *at).count();
    // The wall clock can be set back between the two times, so a negative lag is shown as zero.
    shown_.lag.set(std::max(seconds, 0.0));
    watch();
    if (provider() == "local" || models_.speechSource(SettingsKeys::interpreterAsrProvider) == SpeechSource::local)
        LocalCapacity::shared().recordInterpreterLag(*shown_.lag());
}

void InterpreterLagWatch::noteSpoken(int id) {
    const auto heard = heardAt_.find(id);
    // A sentence without a stored time, such as one already pruned, leaves the lag as it is.
    if (heard == heardAt_.end()) return;
    const double seconds = std::chrono::duration<double>(run_.clock().date() - heard->second).count();
    shown_.lag.set(seconds > 0 ? seconds : 0);
    watch();
}

void InterpreterLagWatch::forget() {
    heardAt_.clear();
    shown_.lag.set(std::nullopt);
    InterpreterRun::cancel(watch_);
}

void InterpreterLagWatch::watch() {
    // One watch is enough: it reads the lag anew at each check, so it also covers values set after
    // it started.
    if (watch_) return;
    watch_ = run_.launch([this](std::stop_token stop) {
        Clock& clock = run_.clock();
        // Shared with the main-queue jobs, which may outlive a cancelled wait.
        const auto caughtUpSince = std::make_shared<std::optional<Clock::Instant>>();
        bool ended = false;
        while (!ended && !stop.stop_requested()) {
            if (!clock.waitUntil(clock.now() + period, stop)) break;
            const auto over = run_.onMain(stop, [this, caughtUpSince, &clock]() {
                if (!shown_.lag()) return true;
                if (!caughtUp()) {
                    caughtUpSince->reset();
                    return false;
                }
                // Work found at any check resets this time, so the two seconds have to be
                // unbroken. At one check every 250 ms, that is about eight more checks after the
                // first quiet one.
                if (!*caughtUpSince) *caughtUpSince = clock.now();
                if (clock.now() - **caughtUpSince < caughtUpTime) return false;
                shown_.lag.set(std::nullopt);
                return true;
            });
            // No answer from the main thread ends the watch just as a finished one does.
            ended = !over || *over;
        }
        // A cancelled watch was cleared by its canceller, which may have started the next one.
        if (stop.stop_requested()) return;
        // The handle is reset on the main thread, where `watch` tests it; until then no new watch
        // can start.
        run_.onMain(stop, [this]() {
            watch_.reset();
            return true;
        });
    });
}

}  // namespace tolvex
