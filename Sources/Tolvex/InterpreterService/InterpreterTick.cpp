/*
 * A worker sleeps one period at a time and then runs the beat as a main-queue job, so everything
 * the beat reads stays on the main thread; the loop ends when stopped, when the session is no
 * longer its token, or when that job gives no result.
 */
#include "InterpreterService/InterpreterTick.hpp"

#include "InterpreterService/InterpreterDraftPass.hpp"
#include "InterpreterService/InterpreterIntake.hpp"
#include "InterpreterService/InterpreterObserved.hpp"
#include "InterpreterService/InterpreterRun.hpp"
#include "InterpreterService/InterpreterTranslation.hpp"
#include "State/SettingsState.hpp"

namespace tolvex {

void InterpreterTick::start(std::int64_t token) {
    stop();
    task_ = run_.launch([this, token](std::stop_token stop) {
        Clock& clock = run_.clock();
        while (clock.waitUntil(clock.now() + period, stop)) {
            const auto ticked = run_.onMain(stop, [this, token]() {
                // Tested in the same job as the beat, so no other run can begin between the two.
                if (shown_.session() != token) return false;
                beat();
                return true;
            });
            if (!ticked || !*ticked) return;
        }
    });
}

void InterpreterTick::stop() { InterpreterRun::cancel(task_); }

void InterpreterTick::beat() {
    if (!shown_.running()) return;
    intake_.logSources(shown_.source());
    // The peak must be exactly 0: one non-zero sample clears the flag.
    shown_.silentOutsound.set(shown_.source() == "system" && intake_.samples() > silenceTestSamples &&
                              intake_.peak() == 0);
    // The draft pass does nothing with the draft off: no worker for it then.
    if (settings_.store().flag(SettingsKeys::interpreterShowDraft))
        run_.spawn([this](std::stop_token stop) { draft_.run(stop); });
    translation_.tick(intake_.segmenter().msSinceSpeech());
}

}  // namespace tolvex
