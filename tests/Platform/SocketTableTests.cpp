#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "Platform/SocketTable.hpp"
#include "Platform/UniqueFd.hpp"

namespace tolvex::platform {
namespace {

// Port 8080 is 1F90 in the tables.
constexpr const char* ipv4Table =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
    "   0: 0100007F:1F90 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0        0 1001 1 0 100 0 0 10 0\n"
    "   1: 00000000:1F90 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0        0 1002 1 0 100 0 0 10 0\n"
    "   2: 0100007F:1F90 0100007F:A4F0 01 00000000:00000000 00:00000000 00000000     0        0 1003 1 0 20 4 30 10 "
    "-1\n"
    "   3: 0100007F:1F91 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0        0 1004 1 0 100 0 0 10 0\n"
    "   4: 0100007F:1F90 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0        0 0 1 0 100 0 0 10 0\n";

constexpr const char* ipv6Table =
    "  sl  local_address                         remote_address                        st tx_queue rx_queue tr "
    "tm->when retrnsmt   uid  timeout inode\n"
    "   0: 00000000000000000000000001000000:1F90 00000000000000000000000000000000:0000 0A 00000000:00000000 "
    "00:00000000 00000000     0        0 2001 1 0 100 0 0 10 0\n";

TEST(SocketTableParse, FindsListeningSocketsOfThePortOnAnyAddress) {
    // Not 1003 (an established connection), 1004 (another port) or the entry without an inode.
    EXPECT_EQ(SocketTable::parseListeners(ipv4Table, 8080), (std::vector<std::uint64_t>{1001, 1002}));
    EXPECT_EQ(SocketTable::parseListeners(ipv4Table, 8081), (std::vector<std::uint64_t>{1004}));
    EXPECT_EQ(SocketTable::parseListeners(ipv6Table, 8080), (std::vector<std::uint64_t>{2001}));
    EXPECT_TRUE(SocketTable::parseListeners(ipv4Table, 80).empty());
    EXPECT_TRUE(SocketTable::parseListeners("", 8080).empty());
}

// A listening socket on the loopback interface with `connections` established connections to it.
class BusyListener {
public:
    explicit BusyListener(int connections) : listener_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener_.get(), reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(listener_.get(), connections + 8) != 0 ||
            ::getsockname(listener_.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("cannot listen");
        port_ = ntohs(address.sin_port);
        for (int i = 0; i < connections; ++i) {
            clients_.emplace_back(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
            if (::connect(clients_.back().get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
                throw std::runtime_error("cannot connect");
        }
    }
    int port() const { return port_; }

private:
    UniqueFd listener_;
    std::vector<UniqueFd> clients_;
    int port_ = 0;
};

std::vector<std::uint64_t> sorted(std::vector<std::uint64_t> inodes) {
    std::ranges::sort(inodes);
    return inodes;
}

TEST(SocketTableListeners, NetlinkAndProcAgreeAmongManyEstablishedConnections) {
    const BusyListener busy(300);
    const BusyListener quiet(0);
    const auto byNetlink = SocketTable::listenersByNetlink(busy.port());
    ASSERT_TRUE(byNetlink) << "the sock_diag query was refused";
    const auto byProc = SocketTable::listenersByProc(busy.port());
    EXPECT_EQ(byProc.size(), 1u) << "only the listening socket, none of the connections' ends";
    EXPECT_EQ(sorted(*byNetlink), sorted(byProc));
    EXPECT_EQ(sorted(SocketTable::listeners(quiet.port())), sorted(SocketTable::listenersByProc(quiet.port())));
    EXPECT_EQ(SocketTable::listeners(quiet.port()).size(), 1u);
    EXPECT_NE(SocketTable::listeners(quiet.port()), SocketTable::listeners(busy.port()));
}

}  // namespace
}  // namespace tolvex::platform
