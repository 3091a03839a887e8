#include <QClipboard>
#include <QGuiApplication>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "Concurrency/ManualClock.hpp"
#include "Kit/A/AButton.hpp"
#include "Kit/Text/KitText.hpp"
#include "SettingsSection/PairQR.hpp"
#include "SettingsSection/SAccount.hpp"
#include "SettingsSection/SSignInStatus.hpp"
#include "State/AccountSession.hpp"
#include "State/PhonePairing.hpp"
#include "Tolvex/SettingsSection/SettingsPageFixture.hpp"
#include "support/FakeCloud.hpp"
#include "support/FreePort.hpp"

// The account page over the app state's own account and pairing flows, talking to the stand-in Tolvex Cloud: what
// the page says while a browser sign-in is out, when the service refuses it or cannot be reached, when no browser
// opens, and when the pairing service gives no code or forgets the one it gave.
namespace tolvex::test {
namespace {

using namespace std::chrono_literals;

// The stand-in and the clock outlive the state built over them, and every wait of its workers.
struct StandInService {
    FakeCloud cloud;
    ManualClock time;
};

class SAccountOnTheService : public StandInService, public SettingsPageFixture {
protected:
    void TearDown() override {
        SettingsPageFixture::TearDown();
        EXPECT_TRUE(cloud.problems().empty()) << testing::PrintToString(cloud.problems());
    }

    // The page over a state whose account service is `service` (the stand-in unless told), on the manual clock.
    SAccount* show(const std::string& service = {}) {
        switches({{"TOLVEX_SERVICE_URL", service.empty() ? cloud.base() : service}, {"TOLVEX_SITE_URL", cloud.base()}});
        clock = &time;
        window.reset();
        draft.reset();
        start();
        return page<SAccount>(state->ui(), state->account(), state->services(), state->records().clock());
    }
    // Serves the main queue and the window until `condition` holds; false after `limit`.
    bool until(const std::function<bool()>& condition, std::chrono::milliseconds limit = 10s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (true) {
            main->drain();
            QApplication::processEvents();
            if (condition()) return true;
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(1ms);
        }
    }
    // Lets the loop's next wait begin, then moves the clock past it.
    void waitThenAdvance(std::chrono::milliseconds by) {
        ASSERT_TRUE(until([&] { return time.sleeperCount() >= 1; }));
        time.advance(by);
    }

    SSignInStatus* status() {
        const auto found = window->findChildren<SSignInStatus*>();
        return found.size() == 1 ? found[0] : nullptr;
    }
    // The status line's words, empty while it is hidden.
    std::string statusText() {
        SSignInStatus* shown = status();
        return shown && shown->isVisible() ? shown->line()->document().toPlainText().toStdString() : std::string();
    }
    // The words under the QR square, empty while they are hidden.
    std::string pairingText() {
        for (auto* text : window->findChildren<KitText*>("pair.failed"))
            if (text->isVisible()) return text->document().toPlainText().toStdString();
        return {};
    }
    void clickSignIn() {
        auto* signIn = window->findChild<AButton*>("account.signIn");
        ASSERT_TRUE(signIn);
        QTest::mouseClick(signIn, Qt::LeftButton);
    }
    // Starts a sign-in from the page and signs in on the stand-in's site as the browser would: the callback.
    std::string signInOnTheSite() {
        clickSignIn();
        if (calls.opened.size() != 1) return {};
        return cloud.signIn(calls.opened.back(), "ann@example.org").value_or("");
    }
    std::string text(const std::string& key, const TextParams& params = {}) const {
        return state->ui().t()(key, params);
    }
    std::string failedBecause(const std::string& reason) const {
        return text("s.ac.failed", {{"reason", text(reason)}});
    }
};

TEST_F(SAccountOnTheService, WhileTheBrowserIsOutThePageSaysSoAndCancelStopsWaiting) {
    show();
    EXPECT_EQ(statusText(), "");
    const std::string callback = signInOnTheSite();
    ASSERT_FALSE(callback.empty());
    ASSERT_EQ(statusText(), "Continue in your browser…");
    EXPECT_TRUE(status()->cancelButton()->isVisible());
    EXPECT_FALSE(status()->copyButton()->isVisible());

    QTest::mouseClick(status()->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(statusText(), "");
    EXPECT_FALSE(state->account().session().accountRequest());

    // The browser finishing after the cancel signs nobody in, and the page says why.
    state->finishAccountSignIn(callback);
    ASSERT_TRUE(until([&] { return !statusText().empty(); }));
    EXPECT_EQ(statusText(), failedBecause("s.ac.whyNotStarted"));
    EXPECT_TRUE(cloud.requests("/account/app/exchange").empty());
    EXPECT_FALSE(state->account().signedIn());
}

// The service refusing the code (its 400) and a service that cannot be reached each say why, in the user's words:
// never the service's own message.
TEST_F(SAccountOnTheService, AFailedExchangeSaysWhyInTheUsersWords) {
    struct Case {
        std::string name;
        std::function<void(FakeCloud&)> script;
        std::string reason;
    };
    const std::vector<Case> cases{
        {"refused",
         [](FakeCloud& cloud) {
             cloud.answerNext("/account/app/exchange", 400, R"({"error":{"message":"unknown code"}})");
         },
         "s.ac.whyRefused"},
        {"garbled", [](FakeCloud& cloud) { cloud.answerNext("/account/app/exchange", 200, "<html>"); },
         "s.ac.whyRefused"},
        {"cut off", [](FakeCloud& cloud) { cloud.cutNext("/account/app/exchange"); }, "s.ac.whyUnreachable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        calls.opened.clear();
        show();
        const std::string callback = signInOnTheSite();
        ASSERT_FALSE(callback.empty());
        c.script(cloud);
        state->finishAccountSignIn(callback);
        ASSERT_TRUE(until([&] { return statusText() != "Continue in your browser…"; }));
        EXPECT_EQ(statusText(), failedBecause(c.reason));
        EXPECT_EQ(statusText().find("unknown code"), std::string::npos);
        EXPECT_EQ(state->account().result()->failure, c.reason == "s.ac.whyRefused"
                                                          ? AccountResult::Failure::refused
                                                          : AccountResult::Failure::unreachable);
        EXPECT_FALSE(status()->cancelButton()->isVisible());
        EXPECT_FALSE(state->account().signedIn());
        EXPECT_TRUE(window->findChild<AButton*>("account.signIn")->isVisible()) << "the way on: sign in again";
    }
    EXPECT_EQ(failedBecause("s.ac.whyRefused"),
              "Sign-in did not complete: the Tolvex service did not accept this sign-in. Please sign in again.");
}

// With no browser to open the page, the page gives its address to open by hand and copies it.
TEST_F(SAccountOnTheService, WithoutABrowserTheAddressIsGivenToOpenByHand) {
    show();
    calls.opens = false;
    clickSignIn();
    ASSERT_EQ(calls.opened.size(), 1u);
    const std::string address = calls.opened.back();
    EXPECT_EQ(statusText(), text("s.ac.byHand"));
    ASSERT_TRUE(status()->address()->isVisible());
    EXPECT_EQ(status()->address()->document().toPlainText().toStdString(), address);
    ASSERT_TRUE(status()->copyButton()->isVisible());
    EXPECT_TRUE(status()->cancelButton()->isVisible());
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(status()->copyButton(), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), address);

    // The address is the sign-in page itself: opened by hand, it signs in.
    const auto callback = cloud.signIn(address, "ann@example.org");
    ASSERT_TRUE(callback);
    state->finishAccountSignIn(*callback);
    ASSERT_TRUE(until([&] { return state->account().signedIn().has_value(); }));
    EXPECT_EQ(state->account().signedIn()->email, "ann@example.org");
}

// A refused or garbled start says so under the square and is tried again after the wait; the code then shows.
TEST_F(SAccountOnTheService, NoPairingCodeIsSaidAndTriedAgainShortly) {
    struct Case {
        std::string name;
        int status;
        std::string body;
    };
    const std::vector<Case> cases{{"refused", 503, R"({"error":{"message":"maintenance"}})"},
                                  {"garbled", 200, R"({"code":"c"})"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cloud.answerNext("/pair/start", c.status, c.body);
        const auto before = cloud.requests("/pair/start").size();
        show();
        ASSERT_TRUE(until([&] { return !pairingText().empty(); }));
        EXPECT_EQ(pairingText(), "Could not get a pairing code. Trying again shortly.");
        EXPECT_EQ(pairingText().find("maintenance"), std::string::npos);
        waitThenAdvance(PhonePairing::failedWait);
        ASSERT_TRUE(until([&] { return state->account().pairCode().has_value(); }));
        EXPECT_EQ(cloud.requests("/pair/start").size() - before, 2u);
        EXPECT_TRUE(until([&] { return pairingText().empty(); }));
    }
}

TEST_F(SAccountOnTheService, WithoutAConnectionTheSquareSaysTheCodeCannotBeFetched) {
    show("http://127.0.0.1:" + std::to_string(freeLocalPort()));
    ASSERT_TRUE(until([&] { return !pairingText().empty(); }));
    EXPECT_EQ(pairingText(), "No connection: the code cannot be fetched now. Tolvex tries again shortly.");
    EXPECT_TRUE(state->account().pairStatus().offline);
    EXPECT_FALSE(window->findChild<PairQR*>()->failedMark()->isHidden());
}

// A poll the service answers 404 (it knows no such token) asks for a new code at once, without the 15 s wait.
TEST_F(SAccountOnTheService, APollTheServiceDoesNotKnowAsksForANewCodeAtOnce) {
    show();
    ASSERT_TRUE(until([&] { return state->account().pairCode().has_value(); }));
    const auto first = *state->account().pairCode();
    cloud.answerNext("/pair/poll", 404, R"({"error":{"message":"unknown poll token"}})");
    waitThenAdvance(PhonePairing::pollWait);
    ASSERT_TRUE(until([&] { return cloud.requests("/pair/start").size() == 2; }, 5s));
    ASSERT_TRUE(until([&] { return state->account().pairCode() && state->account().pairCode()->poll != first.poll; }));
    EXPECT_EQ(cloud.requests("/pair/poll").size(), 1u);
    EXPECT_EQ(pairingText(), "");
}

}  // namespace
}  // namespace tolvex::test
