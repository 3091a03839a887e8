#include "Processes/PortListeners.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>

#include "Platform/ProcessTable.hpp"
#include "Platform/SocketTable.hpp"

namespace tolvex::PortListeners {

namespace ProcessTable = platform::ProcessTable;
namespace SocketTable = platform::SocketTable;

std::vector<pid_t> family(pid_t pid) {
    std::vector<pid_t> result{pid};
    std::vector<pid_t> generation{pid};
    for (int step = 0; step < familyGenerations; ++step) {
        std::vector<pid_t> next;
        for (pid_t parent : generation) {
            if (parent <= 0) continue;
            for (pid_t child : ProcessTable::children(parent)) next.push_back(child);
        }
        if (next.empty()) break;
        result.insert(result.end(), next.begin(), next.end());
        generation = std::move(next);
    }
    return result;
}

std::vector<pid_t> allPids() { return ProcessTable::allPids(); }

bool listens(pid_t pid, int port) { return SocketTable::holdsAny(pid, SocketTable::listeners(port)); }

bool anyListens(const std::vector<pid_t>& pids, int port) {
    const auto inodes = SocketTable::listeners(port);
    if (inodes.empty()) return false;
    return std::any_of(pids.begin(), pids.end(), [&](pid_t pid) { return SocketTable::holdsAny(pid, inodes); });
}

bool heldOnlyBy(const std::vector<pid_t>& pids, int port) {
    const auto inodes = SocketTable::listeners(port);
    if (inodes.empty()) return false;
    // Each process's descriptors are read once, until every listener has been found.
    std::set<std::uint64_t> seen;
    const auto allSeen = [&] {
        return std::all_of(inodes.begin(), inodes.end(), [&](std::uint64_t inode) { return seen.contains(inode); });
    };
    for (pid_t pid : pids) {
        const auto held = SocketTable::held(pid, inodes);
        seen.insert(held.begin(), held.end());
        if (!held.empty() && allSeen()) return true;
    }
    return false;
}

Listeners listeners(int port) {
    Listeners result;
    const auto inodes = SocketTable::listeners(port);
    if (inodes.empty()) return result;  // no socket listens: no process needs to be looked at
    std::set<std::uint64_t> seen;
    for (pid_t pid : allPids()) {
        const auto held = SocketTable::held(pid, inodes);
        if (held.empty()) continue;
        result.pids.push_back(pid);
        seen.insert(held.begin(), held.end());
    }
    result.unseen =
        std::any_of(inodes.begin(), inodes.end(), [&](std::uint64_t inode) { return !seen.contains(inode); });
    return result;
}

bool descends(pid_t pid, pid_t ancestor) {
    pid_t current = pid;
    for (int step = 0; step <= ancestorSteps; ++step) {
        if (current == ancestor) return true;
        if (current < 2 || step == ancestorSteps) return false;
        const auto stat = ProcessTable::stat(current);
        if (!stat || stat->parent == current) return false;
        current = stat->parent;
    }
    return false;
}

bool isHeld(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool held = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 && errno == EADDRINUSE;
    close(fd);
    return held;
}

}  // namespace tolvex::PortListeners
