#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>

namespace tolvex {

// Whether a helper process was at work through a stretch of time, from the processor time that it and its
// descendants used: a helper that is stopped, stuck or gone uses next to none, so a slow answer from it says
// nothing of how fast this computer is. The stretch runs on the steady clock, as processor time does.
class ProcessWork {
public:
    // A stretch shorter than this is taken as worked through: too little of it could have been lost.
    static constexpr std::chrono::seconds shortest{1};
    // The share of the stretch that a working helper spends on the processors at least, even on a busy computer.
    static constexpr double leastShare = 0.1;

    // Starts the stretch now, for process `pid`.
    explicit ProcessWork(pid_t pid);

    // Whether the process worked through the stretch from its start until now.
    bool workedThrough() const;

    // The judgement itself: a stretch of `seconds` in which `cpuSeconds` of processor time were used (none when the
    // process could not be read at one end).
    static bool workedThrough(std::optional<double> cpuSeconds, double seconds);

private:
    pid_t pid_;
    std::optional<std::uint64_t> startNanos_;
    std::chrono::steady_clock::time_point start_;
};

}  // namespace tolvex
