#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Cloud/PairingClient.hpp"

namespace tolvex {
namespace {

using namespace std::chrono;

const std::string code32 = "Ab0_-cdefghijklmnopqrstuvwxyz123";

TEST(PairingCode, SiteHostsAreTheLowercasedHostsOfBothSites) {
    EXPECT_EQ(PairingClient::siteHosts(), (std::set<std::string>{"tolvex.app", "dev.tolvex.app"}));
}

TEST(PairingCode, ABareCodeIsTakenAsItIs) {
    const auto& hosts = PairingClient::siteHosts();
    ASSERT_EQ(code32.size(), 32u);
    EXPECT_EQ(PairingClient::code("  " + code32 + "\n", hosts), code32);
    EXPECT_EQ(PairingClient::code("\t" + code32 + "\u3000", hosts), code32);
    for (const auto& text : {code32.substr(1), code32 + "x", code32.substr(1) + ".", code32.substr(1) + "ż",
                             std::string(32, ' '), std::string()})
        EXPECT_EQ(PairingClient::code(text, hosts), std::nullopt) << text;
}

TEST(PairingCode, OnlyAnExactPairLinkToAListedHostGivesItsCode) {
    const auto& hosts = PairingClient::siteHosts();
    EXPECT_EQ(PairingClient::code("https://tolvex.app/pair#" + code32, hosts), code32);
    EXPECT_EQ(PairingClient::code(" https://DEV.Tolvex.APP/pair#" + code32 + " ", hosts), code32);
    for (const auto& link : std::vector<std::string>{
             "http://tolvex.app/pair#" + code32,
             "https://tolvex.app:443/pair#" + code32,
             "https://tolvex.app/pair?x=1#" + code32,
             "https://tolvex.app/pair/#" + code32,
             "https://tolvex.app/Pair#" + code32,
             "https://tolvex.app/pair",
             "https://tolvex.app/pair#",
             "https://evil.example/pair#" + code32,
             "https://tolvex.app.evil.example/pair#" + code32,
             "https://user@tolvex.app/pair#" + code32,
             "https://user:pw@tolvex.app/pair#" + code32,
             "https://tolvex.app/pair#" + code32 + "x",
             "tolvex.app/pair#" + code32,
             "HTTPS://tolvex.app/pair#" + code32,
         })
        EXPECT_EQ(PairingClient::code(link, hosts), std::nullopt) << link;
}

TEST(PairingCodeAnswer, ReadsAllFourKeysAndItsExpiry) {
    const auto json = nlohmann::json::parse(
        R"({"code":"c","poll":"p","url":"https://tolvex.app/pair#c","expires":"2026-12-16T02:44:57.123Z","x":1})");
    const auto code = json.get<PairingClient::Code>();
    EXPECT_EQ(code, (PairingClient::Code{"c", "p", "https://tolvex.app/pair#c", "2026-12-16T02:44:57.123Z"}));
    EXPECT_EQ(nlohmann::json(code),
              nlohmann::json::parse(
                  R"({"code":"c","poll":"p","url":"https://tolvex.app/pair#c","expires":"2026-12-16T02:44:57.123Z"})"));
    EXPECT_EQ(code.expiresAt(), sys_days(2026y / 12 / 16) + 2h + 44min + 57s + 123ms);

    auto plain = code;
    plain.expires = "2026-12-16T02:44:57Z";
    EXPECT_EQ(plain.expiresAt(), sys_days(2026y / 12 / 16) + 2h + 44min + 57s);
    plain.expires = "soon";
    EXPECT_EQ(plain.expiresAt(), std::nullopt);

    EXPECT_THROW(nlohmann::json::parse(R"({"code":"c","poll":"p","url":"u"})").get<PairingClient::Code>(),
                 nlohmann::json::exception);
}

}  // namespace
}  // namespace tolvex
