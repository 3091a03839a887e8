#pragma once

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

#include "BusyProcessor.hpp"
#include "Processes/EngineThreads.hpp"

namespace tolvex::bench {

// One, two, four and eight threads, and the usable processors less one and all of them.
inline std::vector<int> sweptThreads() {
    const cpu_set_t usable = EngineThreads::usableSet();
    const int processors = CPU_COUNT(&usable);
    std::vector<int> counts;
    for (const int count : {1, 2, 4, 8, processors - 1, processors})
        if (count >= 1 && count <= processors) counts.push_back(count);
    std::sort(counts.begin(), counts.end());
    counts.erase(std::unique(counts.begin(), counts.end()), counts.end());
    return counts;
}

// A median in milliseconds and the threads the engine ran with.
struct Measured {
    double milliseconds = 0;
    int threads = 0;
};

// The engine's time as the app starts it (`measure` given none, the engine then counting its threads as it starts)
// against each count of the sweep, first with the machine as it is, then with one other process spinning on one of
// the usable processors: prints the medians that `measure` gives and, for each load, the app's against the best of
// the sweep.
inline void sweepUnderLoad(const std::function<Measured(std::optional<int>)>& measure) {
    for (const bool busy : {false, true}) {
        std::optional<BusyProcessor> load;
        if (busy) load.emplace();
        if (load)
            std::printf("one other process spinning on processor %d\n", load->processor());
        else
            std::printf("no load of our own\n");
        const Measured app = measure(std::nullopt);
        std::printf("  as the app starts it (%d threads): median %.2f ms\n", app.threads, app.milliseconds);
        double best = std::numeric_limits<double>::infinity();
        int bestThreads = 0;
        for (const int threads : sweptThreads()) {
            const double time = measure(threads).milliseconds;
            std::printf("  %2d threads: median %.2f ms\n", threads, time);
            if (time < best) {
                best = time;
                bestThreads = threads;
            }
        }
        std::printf("  the app's against the best (%d threads): ratio %.3f\n", bestThreads, app.milliseconds / best);
    }
}

}  // namespace tolvex::bench
