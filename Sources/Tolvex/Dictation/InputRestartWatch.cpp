#include "Dictation/InputRestartWatch.hpp"

#include <utility>

#include "Concurrency/Errors.hpp"
#include "Concurrency/OnMain.hpp"
#include "Dictation/DictationService.hpp"

namespace tolvex {

// A change waits for the input to settle; a newer change within that time replaces it, so a burst of changes gives
// one restart.
void InputRestartWatch::inputChanged() {
    if (service_.phase_ != DictationService::Phase::recording) return;
    drop();
    pending_ = Task<void>::spawn([life = service_.weakLife_, session = service_.session_, recorder = service_.recorder_,
                                  &clock = service_.clock_](std::stop_token stop) {
        try {
            restartInput(life, session, *recorder, clock, stop);
        } catch (const CancellationError&) {
        }
    });
}

// An input that keeps changing, or one that does not start, ends the run as a second press does: what was
// recorded is still transcribed, and no notice is shown.
void InputRestartWatch::restartInput(const std::weak_ptr<DictationService>& life, std::int64_t session,
                                     MicrophoneCapture& recorder, Clock& clock, std::stop_token stop) {
    if (!clock.waitUntil(clock.now() + std::chrono::milliseconds(InputRestarts::settleMs), stop)) return;
    const auto allowed = onMain(life, stop, [session, stop](DictationService& service) {
        if (stop.stop_requested() || service.session_ != session ||
            service.phase_ != DictationService::Phase::recording)
            return false;
        // From here on the restart is under way: a newer change no longer cancels it.
        InputRestartWatch& watch = service.inputWatch_;
        service.workers_.push_back(std::exchange(watch.pending_, {}));
        if (watch.restarts_.allow(service.clock_.now())) return true;
        service.stop();
        return false;
    });
    if (!allowed || !*allowed) return;
    try {
        recorder.start(std::nullopt, true);
    } catch (const std::exception&) {
        onMain(life, stop, [session](DictationService& service) {
            if (service.session_ == session) service.stop();
            return true;
        });
    }
}

void InputRestartWatch::drop() { service_.retire(pending_); }

}  // namespace tolvex
