/*
 * Pins down which hosts count as local and, building on that, when a key may travel in an
 * Authorization header. The first two tests hand bare host strings to isLocalHost. The table test
 * goes through authHeaders with a whole URL, so it also covers trimming the key and finding the
 * host inside the URL.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Net/AuthHeaders.hpp"

namespace tolvex {
namespace {

// What authHeaders gives when it withholds the key: the content type stays and there is no
// Authorization entry at all, not an empty one.
const HttpHeaders jsonOnly{{"Content-Type", "application/json"}};

HttpHeaders withKey(const std::string& key) {
    return {{"Content-Type", "application/json"}, {"Authorization", "Bearer " + key}};
}

TEST(IsLocalHost, AcceptsThisComputerAndTheLocalNetwork) {
    for (const char* host :
         {"localhost",     "LOCALHOST", "[::1]",       "::1",           "127.0.0.2",    "fe80::1",     "[fe80::1]",
          "fd12:3456::1",  "10.1.2.3",  "172.16.0.1",  "172.31.0.1",    "192.168.1.10", "169.254.3.4", "100.64.0.1",
          "100.127.255.1", "nas",       "printer.lan", "box.home.arpa", "tv.home",      "db.internal", "mac.local"})
        EXPECT_TRUE(isLocalHost(host)) << host;
}

TEST(IsLocalHost, RefusesPublicAddressesAndNamesThatOnlyLookLocal) {
    for (const char* host : {"172.32.0.1", "100.128.0.1", "100.63.0.1", "8.8.8.8", "example.com",
                             // Names that merely begin like a local address are public names.
                             "127.example.com", "10.evil.com", "192.168.1.1.nip.io", "100.64.0.1.example.com",
                             "fd.example.com", "fe80.example.com",
                             // Public IPv6 addresses have no dots, but are no single-label names.
                             "2001:db8::1", "[2606:4700::1111]", "fdx::1"})
        EXPECT_FALSE(isLocalHost(host)) << host;
}

TEST(AuthHeaders, SendsTheKeyInTheClearOnlyToLocalHosts) {
    struct Case {
        const char* name;
        const char* key;
        std::optional<std::string> url;
        HttpHeaders headers;
    };
    // In the user part case, URL syntax makes everything before the @ user information, so the
    // host is api.example.com although the text begins like loopback. 127.1 is the short form of
    // 127.0.0.1.
    const Case cases[] = {
        {"blank key", "  \t ", "https://api.example.com/v1", jsonOnly},
        {"key trimmed", "\t sk-1 ", "https://api.example.com/v1", withKey("sk-1")},
        {"https", "sk", "https://api.example.com/v1", withKey("sk")},
        {"no URL", "sk", std::nullopt, withKey("sk")},
        {"public http", "sk", "http://api.example.com/v1", jsonOnly},
        {"public http in capitals", "sk", "HTTP://api.example.com/v1", jsonOnly},
        {"no scheme goes out as http", "sk", "api.example.com/v1", jsonOnly},
        {"loopback name that is public", "sk", "http://127.example.com/v1", jsonOnly},
        {"user part is not the host", "sk", "http://127.0.0.1@api.example.com/v1", jsonOnly},
        {"public IPv6", "sk", "http://[2001:db8::1]:8080/v1", jsonOnly},
        {"private IPv4", "sk", "http://192.168.1.5:11434/v1", withKey("sk")},
        {"IPv6 loopback", "sk", "http://[::1]:8080/v1", withKey("sk")},
        {"single label", "sk", "http://nas:8080/v1", withKey("sk")},
        {"loopback written short", "sk", "http://127.1:8080/v1", withKey("sk")},
        // A number is an address, not a single-label name: 134744072 is 8.8.8.8, 2130706433 is 127.0.0.1.
        {"public address as a number", "sk", "http://134744072/v1", jsonOnly},
        {"loopback as a number", "sk", "http://2130706433/v1", withKey("sk")},
    };
    for (const auto& test : cases) EXPECT_EQ(authHeaders(test.key, test.url), test.headers) << test.name;
}

}  // namespace
}  // namespace tolvex
