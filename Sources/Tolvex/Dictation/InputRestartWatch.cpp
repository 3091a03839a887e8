#include "Dictation/InputRestartWatch.hpp"

#include <utility>

#include "Concurrency/Errors.hpp"
#include "Concurrency/OnMain.hpp"

namespace tolvex {

// A change waits for the input to settle; a newer change within that time replaces it, so a burst of changes gives
// one restart.
void InputRestartWatch::inputChanged() {
    if (context_.phase() != DictationContext::Phase::recording) return;
    drop();
    pending_ = Task<void>::spawn([life = life_, session = context_.session(), recorder = context_.recorder,
                                  &clock = context_.clock](std::stop_token stop) {
        try {
            restartInput(life, session, *recorder, clock, stop);
        } catch (const CancellationError&) {
        }
    });
}

// An input that keeps changing, or one that does not start, ends the run as a second press does: what was
// recorded is still transcribed, and no notice is shown.
void InputRestartWatch::restartInput(const std::weak_ptr<InputRestartWatch>& life, std::int64_t session,
                                     MicrophoneCapture& recorder, Clock& clock, std::stop_token stop) {
    if (!clock.waitUntil(clock.now() + std::chrono::milliseconds(InputRestarts::settleMs), stop)) return;
    const auto allowed = onMain(life, stop, [session, stop](InputRestartWatch& watch) {
        DictationContext& context = watch.context_;
        if (stop.stop_requested() || context.session() != session ||
            context.phase() != DictationContext::Phase::recording)
            return false;
        // From here on the restart is under way: a newer change no longer cancels it.
        context.keep(std::exchange(watch.pending_, {}));
        if (watch.restarts_.allow(context.clock.now())) return true;
        watch.stopRun();
        return false;
    });
    if (!allowed || !*allowed) return;
    try {
        recorder.start(std::nullopt, true);
    } catch (const std::exception&) {
        onMain(life, stop, [session](InputRestartWatch& watch) {
            if (watch.context_.session() == session) watch.stopRun();
            return true;
        });
    }
}

void InputRestartWatch::drop() { context_.retire(pending_); }

}  // namespace tolvex
