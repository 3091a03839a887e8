#include "Platform/SocketTable.hpp"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <string>

#include "Platform/ProcessTable.hpp"
#include "Platform/UniqueFd.hpp"

namespace tolvex::platform::SocketTable {
namespace {

constexpr std::string_view listenState = "0A";  // TCP_LISTEN in the tables' "st" column

// The whitespace-separated fields of one line.
std::vector<std::string_view> fieldsOf(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t position = 0;
    while (position < line.size()) {
        while (position < line.size() && line[position] == ' ') ++position;
        const std::size_t start = position;
        while (position < line.size() && line[position] != ' ') ++position;
        if (position > start) fields.push_back(line.substr(start, position - start));
    }
    return fields;
}

// "socket:[12345]" gives 12345.
bool socketInode(std::string_view link, std::uint64_t& inode) {
    constexpr std::string_view prefix = "socket:[";
    if (!link.starts_with(prefix) || !link.ends_with(']')) return false;
    const char* first = link.data() + prefix.size();
    const char* last = link.data() + link.size() - 1;
    auto [end, error] = std::from_chars(first, last, inode);
    return error == std::errc() && end == last;
}

// Asks for every listening TCP socket of one address family.
bool askListening(int socket, int family) {
    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } message{};
    message.header.nlmsg_len = sizeof message;
    message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    message.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    message.request.sdiag_family = static_cast<std::uint8_t>(family);
    message.request.sdiag_protocol = IPPROTO_TCP;
    message.request.idiag_states = 1U << TCP_LISTEN;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    return ::sendto(socket, &message, sizeof message, 0, reinterpret_cast<const sockaddr*>(&kernel), sizeof kernel) ==
           static_cast<ssize_t>(sizeof message);
}

// Reads the answer to askListening up to its end, keeping the inodes of the sockets on `port`.
bool readListening(int socket, int port, std::vector<std::uint64_t>& inodes) {
    alignas(nlmsghdr) char buffer[32768];
    while (true) {
        const ssize_t length = ::recv(socket, buffer, sizeof buffer, 0);
        if (length < 0 && errno == EINTR) continue;
        if (length <= 0) return false;
        auto remaining = static_cast<unsigned>(length);
        for (auto* header = reinterpret_cast<nlmsghdr*>(buffer); NLMSG_OK(header, remaining);
             header = NLMSG_NEXT(header, remaining)) {
            if (header->nlmsg_type == NLMSG_DONE) return true;
            if (header->nlmsg_type == NLMSG_ERROR) return false;
            const auto* socketInfo = static_cast<const inet_diag_msg*>(NLMSG_DATA(header));
            if (ntohs(socketInfo->id.idiag_sport) == port && socketInfo->idiag_inode != 0)
                inodes.push_back(socketInfo->idiag_inode);
        }
    }
}

}  // namespace

std::vector<std::uint64_t> parseListeners(std::string_view table, int port) {
    // Columns: sl, local_address (HEX-ADDRESS:HEX-PORT), rem_address, st, tx:rx, tr:when, retrnsmt, uid,
    // timeout, inode. The first line holds the column titles.
    std::vector<std::uint64_t> inodes;
    std::size_t position = table.find('\n');
    while (position != std::string_view::npos && position + 1 < table.size()) {
        const std::size_t start = position + 1;
        position = table.find('\n', start);
        const auto fields =
            fieldsOf(table.substr(start, position == std::string_view::npos ? table.npos : position - start));
        if (fields.size() < 10 || fields[3] != listenState) continue;
        const auto colon = fields[1].rfind(':');
        if (colon == std::string_view::npos) continue;
        const auto portText = fields[1].substr(colon + 1);
        int localPort = -1;
        auto [portEnd, portError] = std::from_chars(portText.data(), portText.data() + portText.size(), localPort, 16);
        if (portError != std::errc() || portEnd != portText.data() + portText.size() || localPort != port) continue;
        std::uint64_t inode = 0;
        auto [inodeEnd, inodeError] = std::from_chars(fields[9].data(), fields[9].data() + fields[9].size(), inode);
        if (inodeError == std::errc() && inodeEnd == fields[9].data() + fields[9].size() && inode != 0)
            inodes.push_back(inode);
    }
    return inodes;
}

std::vector<std::uint64_t> listeners(int port) {
    if (auto inodes = listenersByNetlink(port)) return std::move(*inodes);
    return listenersByProc(port);
}

std::optional<std::vector<std::uint64_t>> listenersByNetlink(int port) {
    const UniqueFd socket(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG));
    if (!socket) return std::nullopt;
    std::vector<std::uint64_t> inodes;
    for (const int family : {AF_INET, AF_INET6}) {
        if (!askListening(socket.get(), family) || !readListening(socket.get(), port, inodes)) return std::nullopt;
    }
    return inodes;
}

std::vector<std::uint64_t> listenersByProc(int port) {
    std::vector<std::uint64_t> inodes;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        auto text = ProcessTable::read(table);
        if (!text) continue;
        auto found = parseListeners(*text, port);
        inodes.insert(inodes.end(), found.begin(), found.end());
    }
    return inodes;
}

std::vector<std::uint64_t> held(pid_t pid, const std::vector<std::uint64_t>& inodes) {
    std::vector<std::uint64_t> found;
    if (pid <= 0 || inodes.empty()) return found;
    const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
    const int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return found;
    DIR* directory = fdopendir(dirFd);
    if (!directory) {
        close(dirFd);
        return found;
    }
    while (const dirent* entry = readdir(directory)) {
        if (entry->d_name[0] == '.') continue;
        char link[64];
        const ssize_t length = readlinkat(dirFd, entry->d_name, link, sizeof link);
        std::uint64_t inode = 0;
        if (length > 0 && socketInode(std::string_view(link, static_cast<std::size_t>(length)), inode) &&
            std::find(inodes.begin(), inodes.end(), inode) != inodes.end())
            found.push_back(inode);
    }
    closedir(directory);
    return found;
}

bool holdsAny(pid_t pid, const std::vector<std::uint64_t>& inodes) { return !held(pid, inodes).empty(); }

}  // namespace tolvex::platform::SocketTable
