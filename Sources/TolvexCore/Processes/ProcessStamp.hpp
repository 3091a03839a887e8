#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace tolvex {

// One process named unambiguously: its id and its start time. A process that reuses the id has another start.
struct ProcessStamp {
    pid_t pid = 0;
    std::uint64_t started = 0;  // microseconds after boot, as precise as the kernel's clock ticks

    // The stamp of a living process that is not a zombie; absent for ids below 2 and unreadable processes.
    static std::optional<ProcessStamp> of(pid_t pid);

    // The stamps of the family of `pid` (PortListeners::family), skipping ids below 2, unreadable processes and
    // zombies; the first is the process itself when it still lives.
    static std::vector<ProcessStamp> family(pid_t pid);

    // Whether the stamped process still exists, is not a zombie, and has the stamped start time.
    bool runs() const;

    bool operator==(const ProcessStamp&) const = default;
};

}  // namespace tolvex

template <>
struct std::hash<tolvex::ProcessStamp> {
    std::size_t operator()(const tolvex::ProcessStamp& stamp) const noexcept {
        return std::hash<std::uint64_t>()(stamp.started * 31 + static_cast<std::uint64_t>(stamp.pid));
    }
};
