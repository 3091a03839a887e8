#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stop_token>

namespace tolvex {

class InterpreterDraftPass;
class InterpreterIntake;
class InterpreterObserved;
class InterpreterRun;
class InterpreterTranslation;
class SettingsState;

// The beat of a listening run, four times a second: it logs the sources, tells when the computer's sound stays
// silent, starts the draft pass and lets the closing turn come due. Main thread; the waits run on a worker of the run.
class InterpreterTick {
public:
    static constexpr std::size_t silenceTestSamples = 160000;
    static constexpr std::chrono::milliseconds period{250};

    InterpreterTick(InterpreterRun& run, InterpreterObserved& shown, const SettingsState& settings,
                    InterpreterIntake& intake, InterpreterDraftPass& draft, InterpreterTranslation& translation)
        : run_(run), shown_(shown), settings_(settings), intake_(intake), draft_(draft), translation_(translation) {}

    // Beats for run `token` until another run begins or stop() ends it.
    void start(std::int64_t token);
    void stop();

private:
    void beat();

    InterpreterRun& run_;
    InterpreterObserved& shown_;
    const SettingsState& settings_;
    InterpreterIntake& intake_;
    InterpreterDraftPass& draft_;
    InterpreterTranslation& translation_;
    std::optional<std::stop_source> task_;
};

}  // namespace tolvex
