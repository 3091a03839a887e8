#include "Platform/ThreadPlacement.hpp"

#include <unistd.h>

#include <charconv>
#include <filesystem>
#include <string>
#include <system_error>

namespace tolvex::platform::ThreadPlacement {

cpu_set_t unpinnedProcessors() {
    cpu_set_t none;
    CPU_ZERO(&none);
    cpu_set_t own;
    if (::sched_getaffinity(0, sizeof own, &own) != 0) return none;
    cpu_set_t taken;
    CPU_ZERO(&taken);
    const pid_t self = ::gettid();
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", error)) {
        const auto name = entry.path().filename().string();
        pid_t tid = 0;
        if (std::from_chars(name.data(), name.data() + name.size(), tid).ec != std::errc() || tid == self) continue;
        cpu_set_t mask;
        // A thread that ended meanwhile pins nothing.
        if (::sched_getaffinity(tid, sizeof mask, &mask) != 0) continue;
        CPU_AND(&mask, &mask, &own);
        if (CPU_COUNT(&mask) < CPU_COUNT(&own)) CPU_OR(&taken, &taken, &mask);
    }
    if (error || CPU_COUNT(&taken) == 0) return none;
    cpu_set_t left;
    CPU_XOR(&left, &own, &taken);  // `taken` lies within `own`
    return left;
}

bool keepOffPinnedProcessors() {
    const cpu_set_t left = unpinnedProcessors();
    return ::sched_setaffinity(0, sizeof left, &left) == 0;  // refuses an empty set
}

}  // namespace tolvex::platform::ThreadPlacement
