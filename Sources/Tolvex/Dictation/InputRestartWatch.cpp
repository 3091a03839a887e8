// Input restarts: when the input changes under a running recording, capture starts again on the default input and
// keeps what was recorded, so positions into the recording stay valid.

#include <utility>

#include "Concurrency/Errors.hpp"
#include "Dictation/DictationService.hpp"
#include "Concurrency/OnMain.hpp"

namespace tolvex {


// A change waits for the input to settle; a newer change within that time replaces it, so a burst of changes gives
// one restart.
void DictationService::inputChanged() {
    if (phase_ != Phase::recording) return;
    dropInputRestart();
    inputRestart_ = Task<void>::spawn(
        [life = weakLife_, session = session_, recorder = recorder_, &clock = clock_](std::stop_token stop) {
            try {
                restartInput(life, session, *recorder, clock, stop);
            } catch (const CancellationError&) {
            }
        });
}

// An input that keeps changing, or one that does not start, ends the run as a second press does: what was
// recorded is still transcribed, and no notice is shown.
void DictationService::restartInput(const std::weak_ptr<DictationService>& life, std::int64_t session,
                                    MicrophoneCapture& recorder, Clock& clock, std::stop_token stop) {
    if (!clock.waitUntil(clock.now() + std::chrono::milliseconds(InputRestarts::settleMs), stop)) return;
    const auto allowed = onMain(life, stop, [session, stop](DictationService& service) {
        if (stop.stop_requested() || service.session_ != session || service.phase_ != Phase::recording) return false;
        // From here on the restart is under way: a newer change no longer cancels it.
        service.workers_.push_back(std::exchange(service.inputRestart_, {}));
        if (service.restarts_.allow(service.clock_.now())) return true;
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

void DictationService::dropInputRestart() { retire(inputRestart_); }

void DictationService::retire(Task<void>& task) {
    task.cancel();
    if (!task.done()) workers_.push_back(std::move(task));
    task = {};
}

}  // namespace tolvex
