#include <gtest/gtest.h>

#include "Tolvex/State/AppStateFixture.hpp"
#include "support/FreePort.hpp"
#include "support/ProcessWatch.hpp"
#include "support/ScriptedHttpServer.hpp"

// The manual update check over the live fetch, at a site that TOLVEX_SITE_URL points at a local server.
namespace tolvex {
namespace {

class UpdateCheckIntegrationTest : public test::AppStateFixture {
protected:
    UpdatesState::Check checkAt(const std::string& site) {
        switches({{"TOLVEX_SITE_URL", site}});
        auto environment = this->environment();
        environment.services.fetchFeed = AppServices::liveFetchFeed;
        state = make(std::move(environment));
        state->updates().checkForUpdates(true);
        EXPECT_EQ(state->updates().updateCheck(), UpdatesState::Check::checking);
        EXPECT_TRUE(test::waitFor(
            [&] {
                main->drain();
                return !state->updates().fetchingUpdate();
            },
            std::chrono::seconds(30)));
        main->drain();
        return state->updates().updateCheck();
    }

    test::ScriptedHttpServer server;
    std::unique_ptr<test::CountingState> state;
};

TEST_F(UpdateCheckIntegrationTest, AnOlderFeedIsUpToDate) {
    server.on("GET", "/updates.json",
              test::ScriptedHttpServer::reply(200, R"({"version": "0.0.1", "url": "https://127.0.0.1/a.dmg",
                  "downloads": {"linux-x86_64": "https://127.0.0.1/download/linux/0.0.1",
                                "linux-aarch64": "https://127.0.0.1/download/linux/0.0.1"}})",
                                              {}, "application/json"));
    EXPECT_EQ(checkAt(server.baseUrl()), UpdatesState::Check::upToDate);
    EXPECT_EQ(state->updates().update(), std::nullopt);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].path, "/updates.json");
}

TEST_F(UpdateCheckIntegrationTest, ANewerFeedIsKnownWithItsOwnDownloadPage) {
    server.on("GET", "/updates.json",
              test::ScriptedHttpServer::reply(200, R"({"version": "99.0", "url": "https://127.0.0.1/a.dmg",
                  "notes": {"en": "Быстрее 🎙 速い"},
                  "downloads": {"linux-x86_64": "https://127.0.0.1/download/linux/99.0",
                                "linux-aarch64": "https://127.0.0.1/download/linux/99.0"}})",
                                              {}, "application/json"));
    EXPECT_EQ(checkAt(server.baseUrl()), UpdatesState::Check::idle);
    ASSERT_TRUE(state->updates().update());
    EXPECT_EQ(state->updates().update()->url, "https://127.0.0.1/download/linux/99.0");
    EXPECT_EQ(state->updates().update()->notesFor("en"), "Быстрее 🎙 速い");
}

TEST_F(UpdateCheckIntegrationTest, ARefusedPortFails) {
    EXPECT_EQ(checkAt("http://127.0.0.1:" + std::to_string(test::freeLocalPort())), UpdatesState::Check::failed);
    EXPECT_EQ(state->updates().update(), std::nullopt);
}

}  // namespace
}  // namespace tolvex
