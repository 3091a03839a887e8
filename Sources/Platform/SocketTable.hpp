#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// Who listens on a TCP port, from the kernel's socket tables: a sock_diag netlink query (or, where that is refused,
// /proc/net/tcp and /proc/net/tcp6) names the inode of every listening socket, and /proc/<pid>/fd tells which
// process holds which socket inode.
namespace tolvex::platform::SocketTable {

// The inodes of the sockets in a /proc/net/tcp or /proc/net/tcp6 text that listen on `port`, on any address.
std::vector<std::uint64_t> parseListeners(std::string_view table, int port);

// The same for IPv4 and IPv6 together, read now: through netlink, else from /proc.
std::vector<std::uint64_t> listeners(int port);

// The two ways on their own. Netlink asks the kernel for listening sockets only, so its cost does not grow with
// the machine's established connections as the /proc tables' does; none when the query is refused.
std::optional<std::vector<std::uint64_t>> listenersByNetlink(int port);
std::vector<std::uint64_t> listenersByProc(int port);

// Those of these socket inodes that `pid` holds a descriptor of; none when its descriptors cannot be read.
std::vector<std::uint64_t> held(pid_t pid, const std::vector<std::uint64_t>& inodes);

// Whether `pid` holds a descriptor of one of these socket inodes.
bool holdsAny(pid_t pid, const std::vector<std::uint64_t>& inodes);

}  // namespace tolvex::platform::SocketTable
