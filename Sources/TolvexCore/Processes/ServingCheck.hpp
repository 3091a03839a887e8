#pragma once

#include <sys/types.h>

#include <cstdint>
#include <mutex>
#include <vector>

#include "Platform/Process.hpp"
#include "Processes/ServerPort.hpp"

namespace tolvex {

// ServerPort::stillServes for one server manager, which keeps the family it last found. Finding a family reads a
// file for every thread of every member, a big share of a local request; a server's family rarely changes. So a
// check first reads the kernel's tables for the kept family only (each member still the same process and not
// stopped, the family alone listening on the port) and finds the family again only when that fails.
class ServingCheck {
public:
    bool operator()(int port, const platform::Process& process);

    // The check as a server manager takes it, with a family of its own.
    static ServerPort::Check make();

private:
    struct Member {
        pid_t pid = 0;
        std::uint64_t started = 0;  // clock ticks after boot: another process that reuses the id starts later
    };

    // Whether the process runs, every member is the same process as when it was found and is not stopped, and the
    // members alone listen on the port.
    static bool familyServes(int port, const platform::Process& process, const std::vector<Member>& family);
    // The process's family as it is now; a member that is gone already is left out.
    static std::vector<Member> familyOf(const platform::Process& process);

    std::mutex mutex_;
    std::vector<Member> family_;
};

}  // namespace tolvex
