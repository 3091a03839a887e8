#pragma once

#include <sys/types.h>

#include <vector>

// Scans of the kernel's process and socket tables: a process's family, who listens on a TCP port, ancestry.
namespace tolvex::PortListeners {

// How many generations below a process its family reaches, and how far descends() walks up.
inline constexpr int familyGenerations = 3;
inline constexpr int ancestorSteps = 32;

// `pid`, then its children, grandchildren and great-grandchildren, each generation in the kernel's order.
std::vector<pid_t> family(pid_t pid);

// The ids of all processes.
std::vector<pid_t> allPids();

// Whether `pid` has a listening TCP socket on `port`, on any address, IPv4 or IPv6.
bool listens(pid_t pid, int port);

// Whether any of `pids` has a listening TCP socket on `port` (one read of the socket tables for all).
bool anyListens(const std::vector<pid_t>& pids, int port);

// Whether something listens on `port` and every listening socket on it is held by one of `pids`. Only their
// descriptors are read, so this is cheap; a socket of theirs that an outsider holds as well is not noticed.
bool heldOnlyBy(const std::vector<pid_t>& pids, int port);

// Who listens on a port: the processes seen holding its listening sockets, in process-listing order, and whether
// some listening socket is held by no process whose descriptors could be read (another user's process, say).
struct Listeners {
    std::vector<pid_t> pids;
    bool unseen = false;
};

// Costly: every process on the machine is looked at, unless nothing listens on the port at all.
Listeners listeners(int port);

// Whether `ancestor` is `pid` itself or one of its ancestors (looked for at most ancestorSteps parents up).
bool descends(pid_t pid, pid_t ancestor);

// Whether binding 127.0.0.1:`port` fails because the address is in use.
bool isHeld(int port);

}  // namespace tolvex::PortListeners
