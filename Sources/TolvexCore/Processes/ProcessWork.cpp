#include "Processes/ProcessWork.hpp"

#include "Processes/ProcessUsageMonitor.hpp"

namespace tolvex {

ProcessWork::ProcessWork(pid_t pid)
    : pid_(pid), startNanos_(ProcessUsageMonitor::treeCpuNanos(pid)), start_(std::chrono::steady_clock::now()) {}

bool ProcessWork::workedThrough() const {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    if (seconds < std::chrono::duration<double>(shortest).count()) return true;  // not worth reading
    const auto endNanos = ProcessUsageMonitor::treeCpuNanos(pid_);
    std::optional<double> used;
    // A descendant that ended takes its time along: less than before reads as none used.
    if (startNanos_ && endNanos)
        used = *endNanos > *startNanos_ ? static_cast<double>(*endNanos - *startNanos_) / 1e9 : 0.0;
    return workedThrough(used, seconds);
}

bool ProcessWork::workedThrough(std::optional<double> cpuSeconds, double seconds) {
    if (seconds < std::chrono::duration<double>(shortest).count()) return true;
    return cpuSeconds && *cpuSeconds >= leastShare * seconds;
}

}  // namespace tolvex
