#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string_view>
#include <vector>

// Who listens on a TCP port, from the kernel's socket tables: /proc/net/tcp and /proc/net/tcp6 name the inode of
// every listening socket, and /proc/<pid>/fd tells which process holds which socket inode.
namespace tolvex::platform::SocketTable {

// The inodes of the sockets in a /proc/net/tcp or /proc/net/tcp6 text that listen on `port`, on any address.
std::vector<std::uint64_t> parseListeners(std::string_view table, int port);

// The same for IPv4 and IPv6 together, read now.
std::vector<std::uint64_t> listeners(int port);

// Those of these socket inodes that `pid` holds a descriptor of; none when its descriptors cannot be read.
std::vector<std::uint64_t> held(pid_t pid, const std::vector<std::uint64_t>& inodes);

// Whether `pid` holds a descriptor of one of these socket inodes.
bool holdsAny(pid_t pid, const std::vector<std::uint64_t>& inodes);

}  // namespace tolvex::platform::SocketTable
