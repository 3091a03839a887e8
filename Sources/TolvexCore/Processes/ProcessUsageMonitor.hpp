#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Concurrency/Clock.hpp"
#include "Platform/ProcessTable.hpp"
#include "Processes/UsagePart.hpp"

namespace tolvex {

// The system's share of the machine over the time between two samples.
struct UsageSample {
    struct Part {
        UsagePart part;
        double cpu = 0;  // percent of all processors
        double gpu = 0;  // percent of GPU time, at most 100
        std::uint64_t memoryBytes = 0;
    };
    double cpu = 0;                 // summed over the parts; not capped
    double gpu = 0;                 // summed over the parts, at most 100
    std::uint64_t memoryBytes = 0;  // summed over the parts
    std::vector<Part> parts;        // each part with a measured process, largest memory first
};

// Measures the processor and memory use of the app and every process it started, directly or through other
// children, from /proc. A process's memory is what it alone keeps resident plus what it has in swap; the model
// servers add the resident pages of the model files they map from the models folder, counted once even when
// another process maps the same file. There is no GPU here: every GPU figure is 0.
// Not locked: use one monitor from one thread or serial queue at a time.
class ProcessUsageMonitor {
public:
    using CpuTimes = std::map<pid_t, std::uint64_t>;  // process id to cumulative CPU or GPU time, nanoseconds

    // `modelsDir` is the models folder; its path with links resolved, followed by "/", marks model files.
    explicit ProcessUsageMonitor(const std::filesystem::path& modelsDir, Clock& clock = Clock::real());

    // Absent on the first call; on every later call the figures since the call before.
    std::optional<UsageSample> sample();

    const std::string& modelsDir() const { return modelsDir_; }

    // The number of processors online, read once; at least 1.
    static int cores();

    // A percentage as a number text for the locale of a UI language tag, without the percent sign: one
    // fraction digit at most below 9.95, none from there on; negative values and NaN as 0.
    static std::string formatPercent(double value, std::string_view localeTag);

    // The path with links and relative steps resolved, or unchanged when that fails.
    static std::string realPath(const std::string& path);

    // The process and all its descendants, breadth first: parents before children, the process first.
    static std::vector<pid_t> tree(pid_t pid);

    // The processor time, in nanoseconds, that the process and its living descendants have used; absent when the
    // process is not there to read.
    static std::optional<std::uint64_t> treeCpuNanos(pid_t pid);

    // Cumulative GPU time per process: always empty, as no GPU driver here reports one.
    static CpuTimes gpuTimes();

    // The clean resident bytes that `pid` maps from files whose path begins with `prefix`.
    static std::uint64_t mappedFileBytes(pid_t pid, std::string_view prefix);

    // The arithmetic of one sample, given what was read of each process.
    struct Reading {
        pid_t pid;
        std::uint64_t cpuNanos;  // cumulative
        UsagePart part;
        std::uint64_t memoryBytes;
    };
    struct Previous {
        Clock::Instant at;
        CpuTimes cpu;
        CpuTimes gpu;
    };
    static UsageSample figures(const std::vector<Reading>& readings, const CpuTimes& gpuNow, const Previous& previous,
                               Clock::Instant now, int cores);

    // A process's memory figure is read from its memory maps again only when its resident size has moved by
    // `memoryMoveBytes` or more since the last reading, or `memoryKeptFor` has passed: walking the maps is most of
    // what sampling costs, and at rest the figure barely moves.
    static constexpr std::uint64_t memoryMoveBytes = 1 << 20;
    static constexpr std::chrono::seconds memoryKeptFor{60};

private:
    struct KeptMemory {
        std::uint64_t startTicks;  // the process it belongs to, should its id be given to another
        std::uint64_t residentPages;
        Clock::Instant readAt;
        std::uint64_t bytes;
    };
    std::uint64_t memoryOf(pid_t pid, UsagePart part, const platform::ProcessTable::Stat& stat, Clock::Instant now);
    std::uint64_t readMemory(pid_t pid, UsagePart part) const;

    std::string modelsDir_;
    Clock& clock_;
    std::optional<Previous> last_;
    std::map<pid_t, KeptMemory> kept_;
};

}  // namespace tolvex
