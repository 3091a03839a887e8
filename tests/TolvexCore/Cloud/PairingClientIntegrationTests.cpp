#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "App/CpuArchitecture.hpp"
#include "Cloud/AccountClient.hpp"
#include "Cloud/DeviceIdentity.hpp"
#include "Cloud/PairingClient.hpp"
#include "support/FakeCloud.hpp"
#include "support/FreePort.hpp"
#include "support/TestPaths.hpp"

// Phone pairing over real HTTP against the stand-in cloud.
namespace tolvex {
namespace {

using json = nlohmann::json;
using Polled = PairingClient::Polled;
using Peeked = PairingClient::Peeked;
using Approved = PairingClient::Approved;
using Link = PairingClient::Link;

class PairingTest : public testing::Test {
protected:
    void TearDown() override { EXPECT_TRUE(cloud.problems().empty()) << testing::PrintToString(cloud.problems()); }

    PairingClient::Code start() {
        auto started = PairingClient::start(device, "Desk", cloud.base());
        EXPECT_EQ(started.kind, PairingClient::Started::Kind::code);
        return started.code.value_or(PairingClient::Code{});
    }
    Polled poll(const PairingClient::Code& code) {
        return PairingClient::poll(code.poll, device, "1.4.0", cloud.base());
    }

    test::FakeCloud cloud;
    const std::string device = DeviceIdentity::fingerprint();
    const std::string phone = cloud.addSession("ada@example.com");
};

TEST_F(PairingTest, APhoneApprovesAndThePollSignsTheComputerIn) {
    const auto code = start();
    EXPECT_EQ(json::parse(cloud.requests("/pair/start").back().body),
              (json{{"device", device}, {"label", "Desk"}, {"arch", CpuArchitectures::reported()}}));
    EXPECT_EQ(cloud.requests("/pair/start").back().header("Authorization"), "");
    EXPECT_TRUE(code.expiresAt());
    // The phone reads the code from the link the computer shows.
    const auto hosts = std::set<std::string>{"127.0.0.1"};
    EXPECT_EQ(PairingClient::code(code.url, hosts), std::nullopt) << "the stand-in site is plain http";
    EXPECT_EQ(PairingClient::code(code.code, hosts), code.code);

    EXPECT_EQ(poll(code).kind, Polled::Kind::waiting);
    EXPECT_EQ(json::parse(cloud.requests("/pair/poll").back().body), (json{{"poll", code.poll},
                                                                           {"device", device},
                                                                           {"arch", CpuArchitectures::reported()},
                                                                           {"choose", true},
                                                                           {"version", "1.4.0"}}));

    EXPECT_EQ(PairingClient::peek(code.code, phone, cloud.base()),
              (Peeked{Peeked::Kind::computer, {{"Desk", "linux"}}}));
    EXPECT_EQ(PairingClient::approve(code.code, phone, cloud.base() + "/"),
              (Approved{Approved::Kind::linked, {{"Desk", "linux"}}}));
    EXPECT_EQ(cloud.requests("/pair/approve").back().header("Authorization"), "Bearer " + phone);

    const auto paired = poll(code);
    ASSERT_EQ(paired.kind, Polled::Kind::paired);
    EXPECT_EQ(paired.grant->email, "ada@example.com");
    ASSERT_TRUE(paired.grant->session);
    EXPECT_TRUE(cloud.isActive(*paired.grant->session));
    EXPECT_EQ(AccountClient::grants(*paired.grant->session, device, std::nullopt, cloud.base()).kind,
              AccountRefresh::Kind::granted);
    EXPECT_EQ(poll(code).kind, Polled::Kind::expired) << "a code pairs once";
}

TEST_F(PairingTest, LinkedDevicesCanBeListedAndUnlinked) {
    const auto code = start();
    PairingClient::approve(code.code, phone, cloud.base());
    const auto link = PairingClient::linked(phone, cloud.base());
    ASSERT_EQ(link.kind, Link::Kind::linked);
    ASSERT_EQ(link.computers.size(), 1u);
    EXPECT_EQ(link.computers[0].label, "Desk");
    EXPECT_EQ(cloud.requests("/account/app/linked").back().body, "{}");

    EXPECT_TRUE(PairingClient::unlink(link.computers[0].id, phone, cloud.base()));
    EXPECT_EQ(json::parse(cloud.requests("/pair/unlink").back().body), (json{{"id", link.computers[0].id}}));
    EXPECT_TRUE(PairingClient::linked(phone, cloud.base()).computers.empty());
    EXPECT_TRUE(PairingClient::unlink(link.computers[0].id, phone, cloud.base())) << "404: gone either way";
    cloud.answerNext("/pair/unlink", 500, "{}");
    EXPECT_FALSE(PairingClient::unlink("x", phone, cloud.base()));
    EXPECT_FALSE(PairingClient::unlink("x", "unknown-session", cloud.base()));
}

TEST_F(PairingTest, ExpiredAndUnknownCodes) {
    const auto code = start();
    EXPECT_EQ(PairingClient::peek("no-such-code", phone, cloud.base()).kind, Peeked::Kind::unknownCode);
    cloud.answerNext("/pair/peek", 400, R"({"error":"malformed"})");
    EXPECT_EQ(PairingClient::peek(code.code, phone, cloud.base()).kind, Peeked::Kind::unknownCode);
    EXPECT_EQ(PairingClient::peek(code.code, "unknown-session", cloud.base()).kind, Peeked::Kind::signedOut);
    EXPECT_EQ(PairingClient::approve(code.code, "unknown-session", cloud.base()).kind, Approved::Kind::signedOut);

    cloud.expirePairings();
    EXPECT_EQ(poll(code).kind, Polled::Kind::expired);
    EXPECT_EQ(PairingClient::peek(code.code, phone, cloud.base()).kind, Peeked::Kind::expired);
    EXPECT_EQ(PairingClient::approve(code.code, phone, cloud.base()).kind, Approved::Kind::expired);
    cloud.answerNext("/pair/approve", 503, "{}");
    EXPECT_EQ(PairingClient::approve(code.code, phone, cloud.base()).kind, Approved::Kind::unreachable);
}

TEST_F(PairingTest, PollReadsEveryAnswerForm) {
    const auto code = start();
    const std::pair<const char*, Polled::Kind> bodies[] = {
        {R"({"status":"waiting"})", Polled::Kind::waiting},
        {R"({"status":"paired","email":"a@b.c"})", Polled::Kind::unreachable},
        {R"({"status":"paired","session":"s"})", Polled::Kind::unreachable},
        {R"({"status":"denied"})", Polled::Kind::expired},
        {R"({"status":7})", Polled::Kind::expired},
        {R"({})", Polled::Kind::expired},
        {R"([{"status":"waiting"}])", Polled::Kind::unreachable},
        {"not json", Polled::Kind::unreachable},
    };
    for (const auto& [body, kind] : bodies) {
        cloud.answerNext("/pair/poll", 200, body);
        EXPECT_EQ(poll(code).kind, kind) << body;
    }
    cloud.answerNext("/pair/poll", 200, R"({"status":"paired","email":"a@b.c","session":"s"})");
    EXPECT_EQ(poll(code), (Polled{Polled::Kind::paired, AccountGrant{"a@b.c", "s", std::nullopt}}));
    cloud.answerNext("/pair/poll", 202, R"({"status":"waiting"})");
    EXPECT_EQ(poll(code).kind, Polled::Kind::unreachable);
    cloud.answerNext("/pair/poll", 500, R"({"error":{"message":"busy"}})");
    EXPECT_EQ(poll(code).kind, Polled::Kind::unreachable);
    cloud.cutNext("/pair/poll");
    EXPECT_EQ(poll(code).kind, Polled::Kind::unreachable);
}

// A code the service no longer knows is answered 404; it can never be approved, so it counts as expired.
TEST_F(PairingTest, APollTokenTheServiceDoesNotKnowIsExpired) {
    PairingClient::Code forgotten = start();
    forgotten.poll = "poll-unknown";
    EXPECT_EQ(poll(forgotten), (Polled{Polled::Kind::expired, std::nullopt}));
    EXPECT_NE(cloud.requests("/pair/poll").back().body.find("poll-unknown"), std::string::npos);
}

// An answer without a code (another status, a body that is not a code) is a refusal, not a lost connection.
TEST_F(PairingTest, StartPeekAndLinkedReadTheirAnswers) {
    const std::pair<int, const char*> refusals[] = {{200, R"({"code":"c","poll":"p","url":"u"})"},
                                                    {201, R"({"code":"c","poll":"p","url":"u","expires":"e"})"},
                                                    {400, R"({"error":{"message":"bad device"}})"},
                                                    {200, "<html>garbled</html>"}};
    for (const auto& [status, body] : refusals) {
        cloud.answerNext("/pair/start", status, body);
        EXPECT_EQ(PairingClient::start(device, "Desk", cloud.base()),
                  (PairingClient::Started{PairingClient::Started::Kind::refused, std::nullopt}))
            << status << " " << body;
    }

    cloud.answerNext("/pair/peek", 200, "{}");
    EXPECT_EQ(PairingClient::peek("c", phone, cloud.base()), (Peeked{Peeked::Kind::computer, {{"", ""}}}));
    cloud.answerNext("/pair/approve", 200, R"({"label":5,"platform":"linux"})");
    EXPECT_EQ(PairingClient::approve("c", phone, cloud.base()), (Approved{Approved::Kind::linked, {{"", "linux"}}}));

    cloud.answerNext("/account/app/linked", 200, "{}");
    EXPECT_EQ(PairingClient::linked(phone, cloud.base()), (Link{Link::Kind::linked, {}}));
    cloud.answerNext("/account/app/linked", 200, R"({"paired":[{"id":"1"}]})");
    EXPECT_EQ(PairingClient::linked(phone, cloud.base()).kind, Link::Kind::unreachable);
    EXPECT_EQ(PairingClient::linked("unknown-session", cloud.base()).kind, Link::Kind::signedOut);

    const auto before = cloud.requests().size();
    EXPECT_EQ(PairingClient::linked("keychain", cloud.base()).kind, Link::Kind::unreachable);
    EXPECT_EQ(cloud.requests().size(), before);
    PairingClient::peek("c", "keychain", cloud.base());  // sent, but without the marker as bearer
    EXPECT_EQ(cloud.requests("/pair/peek").back().header("Authorization"), "");
}

TEST(PairingOffline, NoServiceOrABrokenAddressMeansNoAnswer) {
    for (const auto& service : {"http://127.0.0.1:" + std::to_string(test::freeLocalPort()), std::string("::")}) {
        EXPECT_EQ(PairingClient::start("d", "l", service),
                  (PairingClient::Started{PairingClient::Started::Kind::unreachable, std::nullopt}));
        EXPECT_EQ(PairingClient::poll("p", "d", std::nullopt, service).kind, Polled::Kind::unreachable);
        EXPECT_EQ(PairingClient::peek("c", "s", service).kind, Peeked::Kind::unreachable);
        EXPECT_EQ(PairingClient::approve("c", "s", service).kind, Approved::Kind::unreachable);
        EXPECT_EQ(PairingClient::linked("s", service).kind, Link::Kind::unreachable);
        EXPECT_FALSE(PairingClient::unlink("i", "s", service));
    }
}

}  // namespace
}  // namespace tolvex
