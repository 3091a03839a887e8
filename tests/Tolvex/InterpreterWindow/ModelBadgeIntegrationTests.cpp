// The model badge's connection test against a stand-in Tolvex cloud on 127.0.0.1.
#include <gtest/gtest.h>

#include "Cloud/CloudAccess.hpp"
#include "InterpreterKit/InterpreterView.hpp"
#include "InterpreterWindow/ModelBadge.hpp"
#include "Kit/DS/DSSymbol.hpp"
#include "Net/HTTP.hpp"
#include "Tolvex/InterpreterKit/ViewFixture.hpp"
#include "support/FakeChatServer.hpp"
#include "support/FreePort.hpp"
#include "support/VirtualTime.hpp"

namespace tolvex::test {
namespace {

// Each test builds the badge itself, once the cloud address and the view hold what that test
// needs.
class ModelBadgeOverHttp : public ViewFixture {
protected:
    ModelBadgeOverHttp() {
        CloudAccess::set(cloud.rootUrl(), "pass");
        state->settings().store().save({{"interpreterProvider", "cloud"}});
    }
    // The badge goes first, while the view and the service it was given still stand. CloudAccess
    // and the shared HTTP session outlive the fixture, so both are reset for the tests that
    // follow.
    ~ModelBadgeOverHttp() override {
        badge.reset();
        CloudAccess::set("", std::nullopt);
        HTTP::shared().renewSession();
    }

    // Counts GET requests whose path ends in /models and nothing else, so other traffic to the
    // fake server does not change the numbers.
    std::size_t modelRequests() const {
        std::size_t count = 0;
        for (const auto& request : cloud.requests())
            if (request.method == "GET" && request.path.ends_with("/models")) ++count;
        return count;
    }

    // The badge once its test has answered.
    void answered() {
        // Returns at once if online already holds a value, so it waits only when a started test
        // has emptied it.
        runMainUntil(*main, [&] { return view.online.has_value(); });
    }

    bool warns() const {
        for (const DSSymbol* symbol : badge->findChildren<DSSymbol*>())
            if (symbol->name() == "exclamationmark.triangle.fill") return true;
        return false;
    }

    FakeChatServer cloud{"/model/v1"};
    InterpreterView view{state->settings(), state->models(),    *service, *service,
                         service->speech(), [](SettingsTab) {}, [] {}};
    std::unique_ptr<ModelBadge> badge;
};

TEST_F(ModelBadgeOverHttp, AnAnsweringProviderIsOnlineAndANewSaveTestsOnlyANewProvider) {
    // Seeded with a stale answer: the empty value below then shows that building the badge clears
    // it.
    view.online = false;
    badge = std::make_unique<ModelBadge>(state->ui(), state->settings(), state->models(), state->account(), *service,
                                         view, [] {});
    EXPECT_EQ(view.online, std::nullopt) << "testing";
    EXPECT_TRUE(badge->currentLook().toolTip.starts_with(text("main.checking"))) << "while the test runs";
    EXPECT_FALSE(warns());
    answered();
    EXPECT_EQ(view.online, true);
    EXPECT_TRUE(badge->currentLook().toolTip.starts_with(text("main.connected")));
    EXPECT_EQ(modelRequests(), 1u);

    state->settings().save({{"interpreterFontSize", 20}});
    EXPECT_EQ(badge->testsStarted(), 1) << "the same provider and model";
    EXPECT_EQ(view.online, true);

    // debugProvider takes precedence over the saved "cloud", so the provider changes and a second
    // test starts although nothing is saved.
    service->debugProvider.set("local");
    EXPECT_EQ(view.badge.id, "local");
    EXPECT_EQ(badge->testsStarted(), 2) << "a new provider";
    answered();
    EXPECT_EQ(modelRequests(), 1u) << "the local provider is not the cloud";
}

TEST_F(ModelBadgeOverHttp, ARefusedPortShowsTheWarning) {
    // Replaces the fake server's address before the badge is built, because building it starts the
    // test. Nothing listens on the free port, so the connection is refused.
    CloudAccess::set("http://127.0.0.1:" + std::to_string(freeLocalPort()), "pass");
    badge = std::make_unique<ModelBadge>(state->ui(), state->settings(), state->models(), state->account(), *service,
                                         view, [] {});
    answered();
    EXPECT_EQ(view.online, false);
    EXPECT_TRUE(warns());
    EXPECT_TRUE(badge->currentLook().toolTip.starts_with(text("main.disconnected")));
}

TEST_F(ModelBadgeOverHttp, AnAnswerForAProviderMovedOnIsDropped) {
    badge = std::make_unique<ModelBadge>(state->ui(), state->settings(), state->models(), state->account(), *service,
                                         view, [] {});
    // The provider changes before the cloud's answer is taken from the main queue.
    runMainUntil(*main, [&] { return modelRequests() == 1; });
    service->debugProvider.set("local");
    answered();
    EXPECT_EQ(badge->testsStarted(), 2);
    // Either outcome of the local test will do: it is remembered, and must survive whatever the
    // queue still holds.
    const auto local = view.online;
    main->drain();
    EXPECT_EQ(view.online, local) << "the cloud's late answer does not overwrite the local one";
}

}  // namespace
}  // namespace tolvex::test
