#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "App/AppInfo.hpp"
#include "Kit/A/AButton.hpp"
#include "Kit/A/AContainers.hpp"
#include "Kit/DS/DSLink.hpp"
#include "SettingsSection/SAbout.hpp"
#include "SettingsSection/SExt.hpp"
#include "Tolvex/SettingsSection/SettingsPageFixture.hpp"
#include "support/FreePort.hpp"
#include "support/ScriptedHttpServer.hpp"

// The about page over the live update fetch at a local site, reached past a proxy that the environment names, and
// over a home folder of its own.
namespace tolvex::test {
namespace {

class SAboutIntegrationTest : public SettingsPageFixture {
protected:
    SAboutIntegrationTest() {
        for (const auto& [name, folder] :
             std::vector<std::pair<std::string, std::string>>{{"XDG_DATA_HOME", ".local/share"},
                                                              {"XDG_STATE_HOME", ".local/state"},
                                                              {"XDG_CACHE_HOME", ".cache"},
                                                              {"XDG_CONFIG_HOME", ".config"}})
            homeVariables.push_back(std::make_unique<ScopedEnv>(name, (home.path() / folder).string()));
        switches({{"TOLVEX_SITE_URL", site.baseUrl()}});
    }

    void startLive() {
        start({}, [](AppEnvironment& environment) { environment.services.fetchFeed = AppServices::liveFetchFeed; });
    }
    std::string text(const std::string& key, const TextParams& values = {}) const { return state->t()(key, values); }
    AButton* button(const char* anchor) {
        for (auto* found : controls<AButton>())
            if (found->objectName() == anchor) return found;
        return nullptr;
    }
    std::vector<APill*> pills() { return controls<APill>(); }
    void checkByHand() {
        AButton* check = button("about.check");
        ASSERT_TRUE(check);
        check->click();
        // The press shows the spinner in a disabled button until the feed's answer is in.
        ASSERT_TRUE(button("about.check"));
        EXPECT_FALSE(button("about.check")->isEnabled());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                main->drain();
                return !state->fetchingUpdate();
            },
            30'000));
        main->drain();
        QApplication::processEvents();
    }
    void feedOf(const std::string& version) {
        site.on("GET", "/updates.json",
                ScriptedHttpServer::reply(200,
                                          R"({"version": ")" + version + R"(", "url": "https://127.0.0.1/a",
                    "downloads": {"linux-x86_64": "https://127.0.0.1/download/linux/)" +
                                              version + R"(",
                                  "linux-aarch64": "https://127.0.0.1/download/linux/)" +
                                              version + R"("}})",
                                          {}, "application/json"));
    }

    TempDir home;
    ScopedEnv homeVariable{"HOME", home.path().string()};
    ScopedEnv proxy{"http_proxy", "http://127.0.0.1:" + std::to_string(freeLocalPort())};
    ScopedEnv secureProxy{"https_proxy", "http://127.0.0.1:" + std::to_string(freeLocalPort())};
    std::vector<std::unique_ptr<ScopedEnv>> homeVariables;
    ScriptedHttpServer site;
};

TEST_F(SAboutIntegrationTest, AManualCheckShowsWhatTheFeedSays) {
    startLive();
    page<SAbout>();
    EXPECT_TRUE(pills().empty());

    // No feed at the site: the check failed.
    checkByHand();
    ASSERT_EQ(pills().size(), 1u);
    EXPECT_EQ(pills()[0]->kind(), APill::Kind::neu);
    EXPECT_EQ(pills()[0]->text(), text("upd.failed"));

    feedOf("0.0.1");
    checkByHand();
    ASSERT_EQ(pills().size(), 1u);
    EXPECT_EQ(pills()[0]->kind(), APill::Kind::ok);
    EXPECT_EQ(pills()[0]->text(), text("upd.none"));

    feedOf("99.0");
    checkByHand();
    ASSERT_EQ(pills().size(), 1u);
    EXPECT_EQ(pills()[0]->kind(), APill::Kind::warn);
    EXPECT_EQ(pills()[0]->text(), text("s.ab.available", {{"version", "99.0"}}));
    EXPECT_FALSE(button("about.check"));
    AButton* download = button("about.download");
    ASSERT_TRUE(download);
    download->click();
    EXPECT_EQ(calls.opened, std::vector<std::string>{"https://127.0.0.1/download/linux/99.0"});
    for (const auto& request : site.requests()) EXPECT_EQ(request.path, "/updates.json");
}

TEST_F(SAboutIntegrationTest, TheLinksOpenTheSitesPagesAndTheMailProgram) {
    startLive();
    page<SAbout>();
    std::vector<std::string> hosts;
    for (auto* link : controls<SExt>()) {
        hosts.push_back(link->title().toStdString());
        link->click();
    }
    EXPECT_EQ(hosts, std::vector<std::string>(3, "tolvex.app"));
    auto mail = controls<DSLink>();
    ASSERT_EQ(mail.size(), 1u);
    EXPECT_EQ(nameOf(mail[0]).toStdString(), std::string(AppInfo::contactEmail));
    mail[0]->click();
    EXPECT_EQ(calls.opened, (std::vector<std::string>{site.url("/terms"), site.url("/privacy"), site.url("/review"),
                                                      "mailto:" + std::string(AppInfo::contactEmail)}));
}

}  // namespace
}  // namespace tolvex::test
