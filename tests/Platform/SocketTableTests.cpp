#include <gtest/gtest.h>

#include "Platform/SocketTable.hpp"

namespace tolvex::platform {
namespace {

// Port 8080 is 1F90 in the tables.
constexpr const char* ipv4Table =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
    "   0: 0100007F:1F90 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0        0 1001 1 0 100 0 0 10 0\n"
    "   1: 00000000:1F90 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0        0 1002 1 0 100 0 0 10 0\n"
    "   2: 0100007F:1F90 0100007F:A4F0 01 00000000:00000000 00:00000000 00000000     0        0 1003 1 0 20 4 30 10 -1\n"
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

}  // namespace
}  // namespace tolvex::platform
