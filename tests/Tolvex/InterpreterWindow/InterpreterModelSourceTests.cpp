// Where the interpreter's window badge and page header say it works, against the translator's own resolution of the
// provider its translations take.
#include <QApplication>
#include <gtest/gtest.h>

#include "InterpreterKit/InterpreterView.hpp"
#include "InterpreterPage/EmbeddedHeader.hpp"
#include "InterpreterWindow/ModelBadge.hpp"
#include "Kit/A/AChip.hpp"
#include "Net/HTTP.hpp"
#include "TextEngine/Translation/Translator.hpp"
#include "Tolvex/InterpreterKit/ViewFixture.hpp"
#include "support/FreePort.hpp"

namespace tolvex::test {
namespace {

// The interpreter set to work on this machine, whose local model was never downloaded. An account, when there is
// one, names a port that refuses, so the badge's connection test stays on this machine.
class InterpreterModelSourceTest : public ViewFixture {
protected:
    InterpreterModelSourceTest() { state->settings().save({{"interpreterProvider", "local"}}); }
    ~InterpreterModelSourceTest() override {
        header.reset();
        badge.reset();
        state->account().setSignedIn(std::nullopt);
        HTTP::shared().renewSession();
    }

    void signIn(bool signedIn) {
        state->account().setSignedIn(signedIn ? std::optional(AccountStore::Account{"a@b.c", "pass", refusing.url()})
                                              : std::nullopt);
    }
    // The badge of the interpreter's own window and the header of its page, each over its own view as in the app.
    void show() {
        badge = std::make_unique<ModelBadge>(state->ui(), state->settings(), state->models(), state->account(),
                                             *service, windowView, [] {});
        header = std::make_unique<EmbeddedHeader>(state->ui(), state->settings(), state->models(), state->workspace(),
                                                  state->links(), state->account(), *service, *service, pageView, true,
                                                  [] {});
    }
    // The text of the header's source chip as it is now: the row is built again after a change.
    std::string headerSource() const {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const auto* chip = header->findChild<AChip*>("ws.source");
        return chip ? chip->label().title : "no chip";
    }

    RefusingPort refusing;
    InterpreterView windowView{state->settings(), state->models(),    *service, *service,
                               service->speech(), [](SettingsTab) {}, [] {}};
    InterpreterView pageView{state->settings(), state->models(),    *service, *service,
                             service->speech(), [](SettingsTab) {}, [] {}};
    std::unique_ptr<ModelBadge> badge;
    std::unique_ptr<EmbeddedHeader> header;
};

TEST_F(InterpreterModelSourceTest, ALocalChoiceWithoutItsModelStaysHereAndIsNamedSoWhenSignedIn) {
    signIn(true);
    ASSERT_EQ(state->models().translator().interpreterProvider(), "local")
        << "signing in moves nothing set to this machine";
    show();
    EXPECT_EQ(badge->currentLook().name, "Tolvex Offline");
    EXPECT_EQ(badge->objectName(), "interp.source.local");
    EXPECT_EQ(headerSource(), "Tolvex Offline \u203A");
}

// Set to the cloud: signed out, the translations wait for the sign-in and both names ask for it.
TEST_F(InterpreterModelSourceTest, SigningInAndOutWhileShownMovesTheNamesWithTheTranslations) {
    state->settings().save({{"interpreterProvider", "cloud:tolvex"}});
    show();
    const std::string signInText = state->ui().t()("ws.signInToUse");
    for (const bool signedIn : {false, true, false}) {
        SCOPED_TRACE(signedIn ? "signed in" : "signed out");
        signIn(signedIn);
        const std::string name = signedIn ? "Tolvex Cloud" : signInText;
        EXPECT_EQ(state->models().translator().interpreterProvider(), "cloud");
        EXPECT_EQ(windowView.badge.id, "cloud");
        EXPECT_EQ(badge->currentLook().name, name);
        EXPECT_EQ(headerSource(), name + " \u203A");
    }
}

TEST_F(InterpreterModelSourceTest, AForcedProviderMovesThePageHeaderToo) {
    signIn(true);
    show();
    EXPECT_EQ(headerSource(), "Tolvex Offline \u203A");
    service->debugProvider.set("cloud");
    EXPECT_EQ(headerSource(), "Tolvex Cloud \u203A");
    service->debugProvider.set("local");
    EXPECT_EQ(headerSource(), "Tolvex Offline \u203A");
}

}  // namespace
}  // namespace tolvex::test
