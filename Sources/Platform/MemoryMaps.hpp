#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string_view>

// A process's memory from /proc/<pid>/smaps (every mapping) or /proc/<pid>/smaps_rollup (the sums only).
namespace tolvex::platform::MemoryMaps {

struct Totals {
    std::uint64_t privateBytes = 0;  // resident pages mapped by this process alone (Private_Clean + Private_Dirty)
    std::uint64_t swapBytes = 0;     // swapped-out anonymous pages
    // Of the mappings whose file path begins with the prefix asked for:
    std::uint64_t prefixClean = 0;         // clean resident pages (Shared_Clean + Private_Clean)
    std::uint64_t prefixPrivateClean = 0;  // the part of prefixClean already in privateBytes
};

// Sums an smaps or smaps_rollup text. An empty prefix matches no mapping.
Totals parse(std::string_view smaps, std::string_view prefix);

// Reads the totals of `pid`: the whole smaps when `prefix` is not empty (one walk of every mapping), else the
// cheaper smaps_rollup. Absent when the process cannot be read.
std::optional<Totals> read(pid_t pid, std::string_view prefix);

}  // namespace tolvex::platform::MemoryMaps
