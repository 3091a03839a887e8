#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Readers of the kernel's process table under /proc. A process that ends while it is read simply gives no
// answer (absent, empty).
namespace tolvex::platform::ProcessTable {

// The fields of /proc/<pid>/stat the system uses.
struct Stat {
    char state = '?';  // R, S, D, T (stopped), t (traced), Z (zombie), X (dead), ...
    pid_t parent = 0;
    std::uint64_t userTicks = 0;  // CPU time in clock ticks (clockTicksPerSecond())
    std::uint64_t systemTicks = 0;
    std::uint64_t startTicks = 0;  // start time in clock ticks after boot
    std::uint64_t residentPages = 0;
};

// Parses the text of /proc/<pid>/stat; absent when it is not in that form. The command name in parentheses
// may hold spaces and parentheses itself.
std::optional<Stat> parseStat(std::string_view text);
std::optional<Stat> stat(pid_t pid);

long clockTicksPerSecond();

// The ids of all processes, in /proc's order.
std::vector<pid_t> allPids();

// The children of `pid`, from /proc/<pid>/task/*/children (every thread's children).
std::vector<pid_t> children(pid_t pid);

// The program file of `pid` (/proc/<pid>/exe); empty when it cannot be read.
std::string executablePath(pid_t pid);

// The kernel's name of `pid`'s command (/proc/<pid>/comm, at most 15 bytes); empty when it cannot be read.
std::string commandName(pid_t pid);

// The first `limit` bytes of /proc/<pid>/cmdline: every argument followed by a zero byte; empty when unreadable.
std::string commandLine(pid_t pid, std::size_t limit);

// At most `limit` bytes of a file under /proc; absent when it cannot be opened or read.
std::optional<std::string> read(const std::string& path, std::size_t limit = SIZE_MAX);

}  // namespace tolvex::platform::ProcessTable
