#include <QApplication>
#include <QProcess>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>

#include "Cloud/DeviceIdentity.hpp"
#include "State/AppEnvironment.hpp"
#include "support/FakeCloud.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

using nlohmann::json;

// The body of the only request to `path`.
json onlyBody(const test::FakeCloud& cloud, const std::string& path) {
    const auto requests = cloud.requests(path);
    if (requests.size() != 1) {
        ADD_FAILURE() << requests.size() << " requests to " << path;
        return json::object();
    }
    return requests[0].body.empty() ? json::object() : json::parse(requests[0].body);
}

// The live record reaches the account and pairing services, each call naming this machine by its fingerprint, all
// but the linked-devices call, which passes its two arguments on alone.
TEST(AppServicesLive, AccountAndPairingCallsSendTheFingerprintAndLinkedDoesNot) {
    test::FakeCloud cloud;
    const std::string service = cloud.base();
    const std::string session = cloud.addSession("ана@example.org");
    const std::string fingerprint = DeviceIdentity::fingerprint();
    const AppServices& live = AppServices::live();

    EXPECT_EQ(live.accountExchange("unknown-code", "verifier", "1.2.3", service, {}).kind,
              AccountClient::Exchanged::Kind::refused);
    EXPECT_EQ(onlyBody(cloud, "/account/app/exchange").value("device", ""), fingerprint);

    EXPECT_EQ(live.accountGrants(session, "1.2.3", service, {}).kind, AccountRefresh::Kind::granted);
    EXPECT_EQ(onlyBody(cloud, "/account/app/grants").value("device", ""), fingerprint);

    const auto code = live.pairStart(service, {}).code;
    ASSERT_TRUE(code);
    const json start = onlyBody(cloud, "/pair/start");
    EXPECT_EQ(start.value("device", ""), fingerprint);
    EXPECT_EQ(start.value("label", ""), DeviceIdentity::label());

    EXPECT_EQ(live.pairPoll(code->poll, "1.2.3", service, {}).kind, PairingClient::Polled::Kind::waiting);
    EXPECT_EQ(onlyBody(cloud, "/pair/poll").value("device", ""), fingerprint);

    EXPECT_EQ(live.pairLinked(session, service, {}).kind, PairingClient::Link::Kind::linked);
    const auto linked = cloud.requests("/account/app/linked");
    ASSERT_EQ(linked.size(), 1u);
    EXPECT_EQ(linked[0].body.find(fingerprint), std::string::npos);
    EXPECT_EQ(linked[0].header("Authorization"), "Bearer " + session);

    EXPECT_EQ(live.accountSignOut(session, service, {}), ReleaseAnswer::done);
    EXPECT_EQ(onlyBody(cloud, "/account/app/logout").value("device", ""), fingerprint);
    EXPECT_FALSE(cloud.isActive(session));

    EXPECT_TRUE(cloud.problems().empty()) << cloud.problems().front();
}

TEST(AppServicesLive, FetchFeedReadsTheFeedAtTheAddress) {
    test::FakeCloud cloud;
    cloud.setFeed(200, R"({"version": "9.0.1", "url": "https://tolvex.app/mac.zip"})");
    const auto feed = AppServices::live().fetchFeed(cloud.base() + "/updates.json", cloud.base(), {});
    ASSERT_TRUE(feed);
    EXPECT_EQ(feed->version, "9.0.1");

    cloud.setFeed(404, "");
    EXPECT_FALSE(AppServices::live().fetchFeed(cloud.base() + "/updates.json", cloud.base(), {}));
}

// A substitute names only what it replaces; every other member keeps its live default.
TEST(AppServices, ASubstituteReplacesOnlyTheMembersItNames) {
    int fetched = 0;
    AppServices services{.fetchFeed = [&](const std::string&, const std::string&, std::stop_token) {
        ++fetched;
        return std::optional<UpdateFeed>();
    }};
    EXPECT_FALSE(services.fetchFeed("http://127.0.0.1:9/updates.json", "", {}));
    EXPECT_EQ(fetched, 1);
    EXPECT_EQ(services.deviceLabel(), DeviceIdentity::label());
}

// The browser is opened through the desktop's opener, whose exit says whether a browser took the page: a stand-in
// opener on PATH answers as xdg-open does with no browser (3), with one (0), or keeps running with the browser.
TEST(AppServicesLive, OpeningABrowserIsToldByTheOpenersExit) {
    struct Case {
        std::string name;
        std::string script;
        std::optional<bool> opened;  // none: no answer while the browser runs
    };
    const std::vector<Case> cases{{"no browser", "exit 3", false},
                                  {"a browser", "exit 0", true},
                                  {"a browser in the foreground", "sleep 5", std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir bin;
        const auto opener = bin.path() / "xdg-open";
        std::ofstream(opener) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << (bin.path() / "opened").string() << "'\n"
                              << c.script << "\n";
        std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
        test::ScopedEnv path("PATH", bin.path().string() + ":/usr/bin:/bin");
        std::optional<bool> opened;
        AppServices::live().openInBrowser("https://example.org/account?app=1", [&](bool answer) { opened = answer; });
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(c.opened ? 10 : 1);
        while (!opened && std::chrono::steady_clock::now() < end) {
            QApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(test::readFile(bin.path() / "opened"), "https://example.org/account?app=1");
        // A browser still in the foreground outlives the app: nothing the application object ends holds it.
        EXPECT_TRUE(QCoreApplication::instance()->findChildren<QProcess*>().isEmpty());
    }
}

}  // namespace
}  // namespace tolvex
