#include "Processes/ProcessStamp.hpp"

#include "Platform/ProcessTable.hpp"
#include "Processes/PortListeners.hpp"

namespace tolvex {

namespace ProcessTable = platform::ProcessTable;

std::optional<ProcessStamp> ProcessStamp::of(pid_t pid) {
    if (pid < 2) return std::nullopt;
    const auto stat = ProcessTable::stat(pid);
    if (!stat || stat->state == 'Z' || stat->state == 'X') return std::nullopt;
    const auto ticks = static_cast<std::uint64_t>(ProcessTable::clockTicksPerSecond());
    return ProcessStamp{pid, stat->startTicks / ticks * 1'000'000 + stat->startTicks % ticks * 1'000'000 / ticks};
}

std::vector<ProcessStamp> ProcessStamp::family(pid_t pid) {
    std::vector<ProcessStamp> stamps;
    for (pid_t member : PortListeners::family(pid)) {
        if (auto stamp = of(member)) stamps.push_back(*stamp);
    }
    return stamps;
}

bool ProcessStamp::runs() const {
    const auto now = of(pid);
    return now && now->started == started;
}

}  // namespace tolvex
