#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace tolvex::test {

// How often a thread of a process has gone to sleep and been woken again (its voluntary context switches under
// /proc): a thread at rest adds nothing, and a busy machine's preemptions do not count. -1 when it cannot be read.
inline long threadSleeps(pid_t process, const std::string& thread) {
    std::ifstream status("/proc/" + std::to_string(process) + "/task/" + thread + "/status");
    const std::string name = "voluntary_ctxt_switches:";
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(name)) return std::stol(line.substr(name.size()));
    return -1;
}

// A thread of this process, by its id under /proc/self/task.
inline long contextSwitches(const std::string& thread) { return threadSleeps(::getpid(), thread); }

// A process's main thread, whose id is the process's.
inline long mainThreadSleeps(pid_t process) { return threadSleeps(process, std::to_string(process)); }

// This process's main thread.
inline long mainThreadSwitches() { return mainThreadSleeps(::getpid()); }

}  // namespace tolvex::test
