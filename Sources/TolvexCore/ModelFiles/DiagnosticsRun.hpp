#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "Concurrency/Clock.hpp"
#include "Files/Statistics.hpp"
#include "ModelFiles/DeviceDiagnostics.hpp"
#include "ModelFiles/DeviceSpeedStore.hpp"

namespace tolvex {

// A model loaded on a target's device by the caller of a speed check; each run() performs one unit of the
// engine's work (translate a sentence, transcribe the speech sample, speak a phrase).
class DiagnosticsRun {
public:
    virtual ~DiagnosticsRun() = default;

    // Turns the seconds of one run into the engine's figure (1, or 10 / sample seconds for recognition).
    virtual double scale() const = 0;

    // One unit of work; `index` counts the target's runs from 0. May throw; CancellationError ends the check.
    virtual void run(int index, std::stop_token stop) = 0;

    // Releases what the run holds (stops its server). Called exactly once.
    virtual void close() noexcept = 0;
};

struct DiagnosticsProgress {
    int done = 0;   // units finished
    int total = 0;  // units of the whole check
    std::optional<DiagnosticsTarget> current;

    // done / total, capped at 1; 0 when total is 0 or less.
    double share() const;

    bool operator==(const DiagnosticsProgress&) const = default;
};

namespace DeviceDiagnostics {

// A warm-up run that is no longer more than coldFactor times faster than the one before ends the warm-up;
// so do maxWarmUps runs, the cold one included.
inline constexpr double coldFactor = 1.5;
inline constexpr int maxWarmUps = 3;

// The timed runs' figure: 0 for none; the middle value, or the mean of the two middle values.
using statistics::median;

using OpenRun = std::function<std::unique_ptr<DiagnosticsRun>(const DiagnosticsTarget& target, std::stop_token stop)>;
using ProgressHandler = std::function<void(const DiagnosticsProgress& progress)>;
using LogHandler = std::function<void(const std::string& line)>;

// Measures the targets one after the other, stores one record per target in `store` as soon as it is made
// (failed ones included: figure 0) and answers them in target order. The clock times the runs and dates the
// records. The whole check runs with LocalCapacity's measuring flag set. A failing model never stops the
// check; only cancellation does (stop requested, or a run throwing CancellationError): it throws
// CancellationError, the current target gets no record, and no further progress or log follows.
std::vector<DeviceSpeed> run(const std::vector<DiagnosticsTarget>& targets, const OpenRun& open,
                             DeviceSpeedStore& store, const std::string& appVersion,
                             const ProgressHandler& progress = {}, Clock& clock = Clock::real(),
                             const LogHandler& log = {}, std::stop_token stop = {});

}  // namespace DeviceDiagnostics

}  // namespace tolvex
