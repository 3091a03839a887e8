#include <gtest/gtest.h>

#include <algorithm>
#include <future>

#include "Text/InternetDate.hpp"
#include "Tolvex/State/AccountFixture.hpp"

namespace tolvex::test {
namespace {

using namespace std::chrono_literals;

class PhonePairingTest : public AccountFixture {
protected:
    PhonePairing& pairing() { return state->account().phonePairing(); }

    // An internet date-time `after` from the clock's now, with a fraction of a second when asked.
    std::string expiresIn(std::chrono::milliseconds after, bool fraction = false) {
        return InternetDate::format(time.date() + after, fraction);
    }
    PairingClient::Code code(const std::string& name, const std::string& expires) {
        return {name, "poll-" + name, "https://tolvex.example/pair/" + name, expires};
    }
    // Starts a loop that runs until `hidden` is requested.
    void show() { pairing().pairWhileShown(hidden.get_token()); }
    // Lets the loop's next wait begin, then moves the clock past it.
    void waitThenAdvance(std::chrono::milliseconds by) {
        ASSERT_TRUE(until([&] { return time.sleeperCount() >= 1; }));
        time.advance(by);
    }
    // Serves the main queue until the loops have ended.
    bool loopsEnded() {
        return until([&] { return pairing().pairShown() == 0; });
    }

    std::stop_source hidden;
};

TEST_F(PhonePairingTest, ACodeIsPolledUntilItComesWithinTenSecondsOfItsExpiry) {
    struct Case {
        std::string name;
        std::chrono::milliseconds expiresAfter;
        bool fraction;
        bool requestsAnew;
    };
    const std::vector<Case> cases{{"9 s", 9s, false, true},
                                  {"exactly 10 s", 10s, false, false},
                                  {"11 s", 11s, false, false},
                                  {"10.5 s with a fraction", 10'500ms, true, false},
                                  {"9.5 s with a fraction", 9'500ms, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        cloud.pairStart = [&] { return std::optional(code("fresh", expiresIn(600s))); };
        state->account().pairCode.set(code("shown", expiresIn(c.expiresAfter, c.fraction)));
        hidden = std::stop_source();
        const auto polls = cloud.count("pairPoll");
        const auto before = cloud.calls().size();
        show();
        if (c.requestsAnew) {
            ASSERT_TRUE(until([&] { return state->account().pairCode()->code == "fresh"; }));
        }
        waitThenAdvance(1'999ms);
        EXPECT_EQ(cloud.count("pairPoll"), polls);
        time.advance(1ms);
        ASSERT_TRUE(until([&] { return cloud.count("pairPoll") == polls + 1; }));
        // What this case asked up to its first poll; the round after it may already ask again.
        const auto calls = cloud.calls();
        const auto first = std::find_if(calls.begin() + std::ptrdiff_t(before), calls.end(),
                                        [](const std::string& call) { return call.starts_with("pairPoll"); });
        ASSERT_NE(first, calls.end());
        EXPECT_EQ(std::count(calls.begin() + std::ptrdiff_t(before), first, "pairStart"), c.requestsAnew ? 1 : 0);
        EXPECT_EQ(*first, c.requestsAnew ? "pairPoll poll-fresh" : "pairPoll poll-shown");
        hidden.request_stop();
        ASSERT_TRUE(loopsEnded());
    }
}

TEST_F(PhonePairingTest, AnExpiryThatCannotBeReadAsksForANewCodeEveryRound) {
    start();
    int made = 0;
    cloud.pairStart = [&] { return std::optional(code("c" + std::to_string(++made), "next tuesday")); };
    show();
    for (std::size_t round = 1; round <= 3; ++round) {
        ASSERT_TRUE(until([&] { return cloud.count("pairStart") == round; }));
        waitThenAdvance(2s);
        ASSERT_TRUE(until([&] { return cloud.count("pairPoll") == round; }));
    }
    EXPECT_EQ(state->account().pairCode()->code, "c3");
    hidden.request_stop();
    EXPECT_TRUE(loopsEnded());
}

TEST_F(PhonePairingTest, AnExpiredCodeGoesAndTheNextIsAskedForAtOnce) {
    start();
    cloud.pairStart = [&] {
        return std::optional(code("c" + std::to_string(cloud.count("pairStart")), expiresIn(600s)));
    };
    cloud.pairPoll = [](const std::string& poll) {
        return PairingClient::Polled{
            poll == "poll-c1" ? PairingClient::Polled::Kind::expired : PairingClient::Polled::Kind::waiting,
            std::nullopt};
    };
    std::vector<std::optional<std::string>> shown;
    QObject::connect(&state->account().pairCode.changes(), &ObservedSignal::changed, [&] {
        shown.push_back(state->account().pairCode() ? std::optional(state->account().pairCode()->code) : std::nullopt);
    });
    show();
    waitThenAdvance(2s);
    ASSERT_TRUE(until([&] { return cloud.count("pairStart") == 2; }));  // no clock moved
    // The new code reaches the state by the main queue after the request that made it.
    EXPECT_TRUE(until([&] { return shown.size() >= 3; }));
    EXPECT_EQ(shown, (std::vector<std::optional<std::string>>{"c1", std::nullopt, "c2"}));
    hidden.request_stop();
    EXPECT_TRUE(loopsEnded());
}

TEST_F(PhonePairingTest, FailedCodeRequestsAreFifteenSecondsApartUntilOneSucceeds) {
    start();
    bool answers = false;
    cloud.pairStart = [&] { return answers ? std::optional(code("c", expiresIn(600s))) : std::nullopt; };
    state->account().pairCode.set(code("old", expiresIn(5s)));
    show();
    ASSERT_TRUE(until([&] { return state->account().pairStatus().failed; }));
    waitThenAdvance(14'999ms);
    until([] { return false; }, 20ms);
    EXPECT_EQ(cloud.count("pairStart"), 1U);
    EXPECT_EQ(state->account().pairCode()->code, "old");  // still shown while the requests fail
    answers = true;
    time.advance(1ms);
    ASSERT_TRUE(until([&] { return !state->account().pairStatus().failed; }));
    EXPECT_EQ(cloud.count("pairStart"), 2U);
    EXPECT_EQ(state->account().pairCode()->code, "c");
    hidden.request_stop();
    EXPECT_TRUE(loopsEnded());
}

TEST_F(PhonePairingTest, AnApprovalSignsInClearsTheCodeAndEndsTheLoop) {
    start();
    cloud.pairStart = [&] { return std::optional(code("c", expiresIn(600s))); };
    cloud.pairPoll = [](const std::string&) {
        return PairingClient::Polled{PairingClient::Polled::Kind::paired, AccountGrant{"ann@example.org", "s-9", {}}};
    };
    show();
    EXPECT_EQ(pairing().pairShown(), 1);
    waitThenAdvance(2s);
    ASSERT_TRUE(loopsEnded());
    EXPECT_EQ(state->account().signedIn()->email, "ann@example.org");
    EXPECT_EQ(state->account().signedIn()->session, "s-9");
    EXPECT_EQ(accountKeyring().stored().at("session"), "s-9");
    EXPECT_EQ(state->account().result(), AccountResult::done("ann@example.org"));
    EXPECT_FALSE(state->account().pairCode());
    EXPECT_EQ(cloud.count("pairPoll"), 1U);
}

// The view goes while the approval is on its way: the sign-in still happens.
TEST_F(PhonePairingTest, AnApprovalArrivingAsTheViewGoesStillSignsIn) {
    start();
    cloud.pairStart = [&] { return std::optional(code("c", expiresIn(600s))); };
    cloud.pairPoll = [this](const std::string&) {
        hidden.request_stop();
        return PairingClient::Polled{PairingClient::Polled::Kind::paired, AccountGrant{"", "s-phone", {}}};
    };
    show();
    waitThenAdvance(2s);
    ASSERT_TRUE(loopsEnded());
    ASSERT_TRUE(state->account().signedIn());
    EXPECT_EQ(state->account().signedIn()->session, "s-phone");
    EXPECT_EQ(state->account().result(), AccountResult::done(""));
}

TEST_F(PhonePairingTest, TheLoopEndsAtItsNextCheckWhenHiddenOrSignedInElsewhere) {
    for (const bool signedInElsewhere : {false, true}) {
        SCOPED_TRACE(signedInElsewhere ? "signed in elsewhere" : "hidden");
        start();
        hidden = std::stop_source();
        cloud.pairStart = [&] { return std::optional(code("c", expiresIn(600s))); };
        const auto polls = cloud.count("pairPoll");
        show();
        ASSERT_TRUE(until([&] { return state->account().pairCode().has_value() && time.sleeperCount() >= 1; }));
        if (signedInElsewhere) {
            state->account().setSignedIn(AccountStore::Account{"ann@example.org", "s-1", std::nullopt});
            time.advance(2s);
        } else {
            hidden.request_stop();  // the wait ends early
        }
        ASSERT_TRUE(loopsEnded());
        EXPECT_EQ(cloud.count("pairPoll"), polls);
        EXPECT_EQ(state->account().pairCode()->code, "c");
    }
}

// --- The link watch ---

TEST_F(PhonePairingTest, TheLinkIsCheckedAtOnceThenEveryThreeSecondsAndAfterTwoMinutesEveryThirty) {
    signedInAtStart("ann@example.org", "s-1");
    pairing().watchLink(3, hidden.get_token());
    ASSERT_TRUE(until([&] { return cloud.count("pairLinked") == 1; }));
    for (std::size_t check = 2; check <= 41; ++check) {
        waitThenAdvance(3s);
        ASSERT_TRUE(until([&] { return cloud.count("pairLinked") == check; })) << check;
    }
    waitThenAdvance(29s);
    until([] { return false; }, 20ms);
    EXPECT_EQ(cloud.count("pairLinked"), 41U);
    time.advance(1s);
    EXPECT_TRUE(until([&] { return cloud.count("pairLinked") == 42; }));
    hidden.request_stop();
}

TEST_F(PhonePairingTest, ALostLinkForcesOneRefreshAndEndsTheWatch) {
    signedInAtStart("ann@example.org", "s-1");
    cloud.pairLinked = [](const std::string&) { return PairingClient::Link{PairingClient::Link::Kind::signedOut, {}}; };
    cloud.grants = [](const std::string&) { return AccountRefresh::signedOut(); };
    pairing().watchLink(3, hidden.get_token());
    ASSERT_TRUE(until([&] { return !state->account().signedIn(); }));
    EXPECT_EQ(cloud.count("grants s-1"), 1U);
    time.advance(60s);
    until([] { return false; }, 20ms);
    EXPECT_EQ(cloud.count("pairLinked"), 1U);
}

TEST_F(PhonePairingTest, ALostLinkOfASessionReplacedMeanwhileIsIgnored) {
    signedInAtStart("ann@example.org", "s-1");
    std::promise<void> answer;
    auto answered = answer.get_future().share();
    cloud.pairLinked = [answered](const std::string& session) {
        if (session == "s-1") answered.wait();
        return PairingClient::Link{
            session == "s-1" ? PairingClient::Link::Kind::signedOut : PairingClient::Link::Kind::linked, {}};
    };
    pairing().watchLink(3, hidden.get_token());
    ASSERT_TRUE(until([&] { return cloud.count("pairLinked") == 1; }));
    state->account().setSignedIn(AccountStore::Account{"ann@example.org", "s-2", std::nullopt});
    answer.set_value();
    waitThenAdvance(3s);
    ASSERT_TRUE(until([&] { return cloud.count("pairLinked s-2") == 1; }));
    EXPECT_EQ(cloud.count("grants"), 0U);
    EXPECT_TRUE(state->account().signedIn());
    hidden.request_stop();
}

TEST_F(PhonePairingTest, TheWatchEndsAtOnceForASessionTheKeyringCouldNotGive) {
    start();
    state->account().setSignedIn(
        AccountStore::Account{"ann@example.org", std::string(AccountStore::inKeychain), std::nullopt});
    pairing().watchLink(3, hidden.get_token());
    until([] { return false; }, 20ms);
    time.advance(10s);
    until([] { return false; }, 20ms);
    EXPECT_EQ(cloud.count("pairLinked"), 0U);
    EXPECT_EQ(time.sleeperCount(), 0U);
}

}  // namespace
}  // namespace tolvex::test
