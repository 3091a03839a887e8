#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stop_token>
#include <string>

#include "Concurrency/Clock.hpp"

namespace tolvex {

class InterpreterObserved;
class InterpreterRun;
class ModelsState;
class SettingsState;

// How far the output runs behind the speaker: the time each finished sentence was heard, the lag measured when its
// translation came (voice off) or when the voice began to speak it (voice on), and the watch that clears the lag once
// the run has caught up for two seconds. Main thread; the watch waits on a worker of the run.
class InterpreterLagWatch {
public:
    static constexpr std::size_t heardTimesKept = 400;
    static constexpr std::int64_t heardIdsAfterPruning = 200;
    static constexpr std::chrono::milliseconds period{250};
    static constexpr std::chrono::seconds caughtUpTime{2};

    InterpreterLagWatch(InterpreterRun& run, InterpreterObserved& shown, const SettingsState& settings,
                        const ModelsState& models);

    // --- Set by the service right after construction ---
    // Whether nothing waits and nothing runs anywhere from the heard audio to the voice.
    std::function<bool()> caughtUp;
    std::function<std::string()> provider;

    // The finished sentences shown now were heard at `at`; a sentence keeps its first time.
    void noteHeard(std::optional<Clock::Date> at);
    // The voice began to speak sentence `id`.
    void noteSpoken(int id);
    // A new session: no heard times, no lag, no watch.
    void forget();

    const std::map<std::int64_t, Clock::Date>& heardAt() const { return heardAt_; }

private:
    void watch();

    InterpreterRun& run_;
    InterpreterObserved& shown_;
    const SettingsState& settings_;
    const ModelsState& models_;
    std::map<std::int64_t, Clock::Date> heardAt_;
    std::optional<std::stop_source> watch_;
};

}  // namespace tolvex
