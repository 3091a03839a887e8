/*
 * Runs the account calls (exchange, grants and sign-out) over HTTP against a fake cloud and checks
 * both what was sent and how the answer is mapped. A test obtains a session either through a full
 * browser sign-in, which yields a one-time code to exchange, or directly from the cloud. It then
 * reads the recorded requests, or plants the next answer or a cut connection for a path before
 * making the call. The last test uses no cloud at all and calls a port where nothing answers.
 */
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "App/CpuArchitecture.hpp"
#include "Cloud/AccountClient.hpp"
#include "Cloud/AccountSignIn.hpp"
#include "Cloud/AccountStore.hpp"
#include "Cloud/DeviceIdentity.hpp"
#include "Settings/MemorySecrets.hpp"
#include "support/FakeCloud.hpp"
#include "support/FreePort.hpp"
#include "support/TestPaths.hpp"

// The account calls over real HTTP against the stand-in cloud.
namespace tolvex {
namespace {

using json = nlohmann::json;

// GoogleTest creates a new fixture for each test, so sessions, planted answers and recorded
// requests do not carry over from one test to the next.
class AccountClientTest : public testing::Test {
protected:
    // The cloud collects its complaints while the test runs. Checking them here reports them even
    // if a failed ASSERT ended the test body early.
    void TearDown() override { EXPECT_TRUE(cloud.problems().empty()) << testing::PrintToString(cloud.problems()); }

    // A whole browser sign-in up to the callback: the request and the code the site hands back.
    std::pair<AccountSignIn::Request, std::string> signedInCode(const std::string& email) {
        // The verifier stays in the request and the site hands back a code, so the caller needs
        // both for the exchange. Each call gives a new code.
        const auto request = AccountSignIn::makeRequest();
        const auto page = AccountSignIn::pageURL(cloud.base(), request, "en");
        const auto callback = cloud.signIn(*page, email);
        const auto parsed = AccountSignIn::parse(*callback);
        // The matching request stands second in the list, behind an unrelated one, so it has to be
        // found by its state and not by its position.
        EXPECT_EQ(AccountSignIn::answering(parsed->state, {AccountSignIn::makeRequest(), request}).request, request);
        return {request, parsed->code};
    }

    // Reads the latest request to the path. At least one must have been made, since back() on an
    // empty list is undefined.
    json lastBody(const std::string& path) const { return json::parse(cloud.requests(path).back().body); }

    test::FakeCloud cloud;
    const std::string device = DeviceIdentity::fingerprint();
};

TEST_F(AccountClientTest, ABrowserSignInEndsInAGrantThatTheStoreKeeps) {
    const auto [request, code] = signedInCode("ada@example.com");
    // The address is passed with a slash at the end. The request still has to arrive at the exact
    // path looked up below, so the client must not double the slash.
    const auto exchanged =
        AccountClient::exchange(code, request.verifier, device, "1.4.0", std::nullopt, cloud.base() + "/");
    ASSERT_EQ(exchanged.kind, AccountClient::Exchanged::Kind::granted);
    const auto& grant = exchanged.grant;
    ASSERT_TRUE(grant);
    EXPECT_EQ(grant->email, "ada@example.com");
    ASSERT_TRUE(grant->session);
    EXPECT_TRUE(cloud.isActive(*grant->session));

    const auto sent = cloud.requests("/account/app/exchange").back();
    EXPECT_EQ(sent.method, "POST");
    // No current session was passed, so the request carries no authorization.
    EXPECT_EQ(sent.header("Authorization"), "");
    // The whole object is compared, so an extra or missing field fails the test; the order of the
    // keys does not matter.
    EXPECT_EQ(json::parse(sent.body), (json{{"code", code},
                                            {"verifier", request.verifier},
                                            {"device", device},
                                            {"choose", true},
                                            {"arch", CpuArchitectures::reported()},
                                            {"version", "1.4.0"}}));

    test::TempDir folder;
    auto secrets = std::make_shared<MemorySecrets>();
    AccountStore store(secrets, folder / "account.json", cloud.base());
    store.save({grant->email, *grant->session, std::nullopt});
    EXPECT_EQ(store.account()->session, *grant->session);
    // The store gives the session back, yet the account file must not contain it: the session
    // belongs in the secrets, not in readable text on disk.
    EXPECT_EQ(test::readFile(folder / "account.json").find(*grant->session), std::string::npos);
}

TEST_F(AccountClientTest, ExchangeCarriesTheCurrentSessionButNeverTheMarker) {
    const auto current = cloud.addSession("ada@example.com");
    auto [request, code] = signedInCode("ada@example.com");
    ASSERT_TRUE(AccountClient::exchange(code, request.verifier, device, std::nullopt, current, cloud.base()).grant);
    EXPECT_EQ(cloud.requests("/account/app/exchange").back().header("Authorization"), "Bearer " + current);
    // An absent version leaves the key out instead of sending null.
    EXPECT_FALSE(lastBody("/account/app/exchange").contains("version"));

    // A code works for one exchange, so the second half of the test signs in again.
    std::tie(request, code) = signedInCode("ada@example.com");
    // "keychain" is a marker in the place of a session, not a session. The exchange still goes
    // ahead, but without an authorization header.
    ASSERT_TRUE(AccountClient::exchange(code, request.verifier, device, std::nullopt, "keychain", cloud.base()).grant);
    EXPECT_EQ(cloud.requests("/account/app/exchange").back().header("Authorization"), "");
}

// A refusal (the service's 400, a grant that does not read) is told apart from no answer at all.
TEST_F(AccountClientTest, ExchangeFailsWithoutTheRightVerifierOrAnswer) {
    using Kind = AccountClient::Exchanged::Kind;
    const auto exchange = [&](const std::string& code, const std::string& verifier) {
        return AccountClient::exchange(code, verifier, device, std::nullopt, std::nullopt, cloud.base());
    };
    auto [request, code] = signedInCode("ada@example.com");
    // The verifier comes from another request, so it does not fit the code. This failed attempt
    // also uses the code up, which the next line shows with the right verifier.
    EXPECT_EQ(exchange(code, AccountSignIn::makeRequest().verifier), (AccountClient::Exchanged{Kind::refused, {}}));
    EXPECT_EQ(exchange(code, request.verifier).kind, Kind::refused) << "a code is good for one exchange";

    std::tie(request, code) = signedInCode("ada@example.com");
    // The status is 200, but the grant has no e-mail address and cannot be read. That counts as a
    // refusal, because the service did answer.
    cloud.answerNext("/account/app/exchange", 200, R"({"session":"s"})");
    EXPECT_EQ(exchange(code, request.verifier).kind, Kind::refused);
    cloud.cutNext("/account/app/exchange");
    EXPECT_EQ(exchange(code, request.verifier).kind, Kind::unreachable);
}

// Signed out is reported when the service itself no longer accepts the session. Server errors,
// rate limits, unreadable grants and cut connections all map to unreachable, so passing trouble
// does not look like the end of a session.
TEST_F(AccountClientTest, GrantsMapEveryAnswer) {
    const auto session = cloud.addSession("ada@example.com");
    const auto granted = AccountClient::grants(session, device, "1.4.0", cloud.base() + "//");
    ASSERT_EQ(granted.kind, AccountRefresh::Kind::granted);
    EXPECT_EQ(granted.grant->email, "ada@example.com");
    EXPECT_EQ(cloud.requests("/account/app/grants").back().header("Authorization"), "Bearer " + session);
    EXPECT_EQ(lastBody("/account/app/grants"),
              (json{{"arch", CpuArchitectures::reported()}, {"version", "1.4.0"}, {"device", device}}));

    AccountClient::grants(session, std::nullopt, std::nullopt, cloud.base());
    // Without a device and a version, just the architecture remains in the body.
    EXPECT_EQ(lastBody("/account/app/grants"), (json{{"arch", CpuArchitectures::reported()}}));

    cloud.answerNext("/account/app/grants", 500, R"({"error":"busy"})");
    EXPECT_EQ(AccountClient::grants(session, device, std::nullopt, cloud.base()), AccountRefresh::unreachable());
    // Unlike in an exchange, a 200 answer that does not read is unreachable here and not a
    // refusal.
    cloud.answerNext("/account/app/grants", 200, R"({"session":"no e-mail"})");
    EXPECT_EQ(AccountClient::grants(session, device, std::nullopt, cloud.base()), AccountRefresh::unreachable());
    cloud.answerNext("/account/app/grants", 429, R"({})");
    EXPECT_EQ(AccountClient::grants(session, device, std::nullopt, cloud.base()), AccountRefresh::unreachable());
    cloud.cutNext("/account/app/grants");
    EXPECT_EQ(AccountClient::grants(session, device, std::nullopt, cloud.base()), AccountRefresh::unreachable());

    cloud.endSession(session);
    EXPECT_EQ(AccountClient::grants(session, device, std::nullopt, cloud.base()), AccountRefresh::signedOut());

    // The unchanged number of requests shows that the marker is turned down before anything is
    // sent.
    const auto before = cloud.requests().size();
    EXPECT_EQ(AccountClient::grants("keychain", device, std::nullopt, cloud.base()), AccountRefresh::unreachable());
    EXPECT_EQ(cloud.requests().size(), before);
}

TEST_F(AccountClientTest, SignOutEndsTheSessionAndMapsEveryAnswer) {
    const auto session = cloud.addSession("ada@example.com");
    EXPECT_EQ(AccountClient::signOut(session, device, cloud.base()), ReleaseAnswer::done);
    EXPECT_FALSE(cloud.isActive(session));
    EXPECT_EQ(lastBody("/account/app/logout"), (json{{"device", device}}));
    EXPECT_EQ(cloud.requests("/account/app/logout").back().header("Authorization"), "Bearer " + session);

    // The session was ended by the first call, so a second sign-out is refused and not reported as
    // done.
    EXPECT_EQ(AccountClient::signOut(session, std::nullopt, cloud.base()), ReleaseAnswer::refused)
        << "the service no longer knows it";
    // Without a device the body is an empty object, not an empty string.
    EXPECT_EQ(lastBody("/account/app/logout"), json::object());

    const auto other = cloud.addSession("ada@example.com");
    // None of these confirms or refuses the sign-out: an empty body, a list where an object
    // belongs, a rate limit, a server error and a redirect. The outcome is open, so they count as
    // unreachable.
    const std::pair<int, const char*> answers[] = {{204, ""}, {200, "[]"}, {429, "{}"}, {500, "{}"}, {302, "{}"}};
    for (const auto& [status, body] : answers) {
        cloud.answerNext("/account/app/logout", status, body);
        EXPECT_EQ(AccountClient::signOut(other, std::nullopt, cloud.base()), ReleaseAnswer::unreachable) << status;
    }
    // A 404 is a refusal, although 429 from the same 4xx range is not.
    cloud.answerNext("/account/app/logout", 404, R"({"error":"gone"})");
    EXPECT_EQ(AccountClient::signOut(other, std::nullopt, cloud.base()), ReleaseAnswer::refused);
    cloud.cutNext("/account/app/logout");
    EXPECT_EQ(AccountClient::signOut(other, std::nullopt, cloud.base()), ReleaseAnswer::unreachable);
    // The planted answers took the place of the real sign-out, so this session was never ended.
    EXPECT_TRUE(cloud.isActive(other));

    const auto before = cloud.requests().size();
    // For the marker a sign-out is refused, whereas grants reports unreachable; neither sends a
    // request.
    EXPECT_EQ(AccountClient::signOut("keychain", device, cloud.base()), ReleaseAnswer::refused);
    EXPECT_EQ(cloud.requests().size(), before);
}

// A plain TEST, since no cloud is wanted. It needs a suite name of its own because GoogleTest does
// not allow TEST and TEST_F in one suite.
TEST(AccountClientOffline, NoServiceMeansUnreachable) {
    const auto service = "http://127.0.0.1:" + std::to_string(test::freeLocalPort());
    EXPECT_EQ(AccountClient::signOut("s", std::nullopt, service), ReleaseAnswer::unreachable);
    EXPECT_EQ(AccountClient::grants("s", std::nullopt, std::nullopt, service), AccountRefresh::unreachable());
    EXPECT_EQ(AccountClient::exchange("c", "v", "d", std::nullopt, std::nullopt, service),
              (AccountClient::Exchanged{AccountClient::Exchanged::Kind::unreachable, {}}));
}

}  // namespace
}  // namespace tolvex
