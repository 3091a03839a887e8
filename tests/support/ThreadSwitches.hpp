#pragma once

#include <unistd.h>

#include <fstream>
#include <string>

namespace tolvex::test {

// How often a thread of this process (its id under /proc/self/task) has gone to sleep and been scheduled again: a
// thread at rest adds nothing.
inline long contextSwitches(const std::string& thread) {
    std::ifstream status("/proc/self/task/" + thread + "/status");
    long total = 0;
    for (std::string line; std::getline(status, line);) {
        if (line.find("ctxt_switches:") != std::string::npos) total += std::stol(line.substr(line.find(':') + 1));
    }
    return total;
}

// The main thread's, whose id is the process's.
inline long mainThreadSwitches() { return contextSwitches(std::to_string(::getpid())); }

}  // namespace tolvex::test
