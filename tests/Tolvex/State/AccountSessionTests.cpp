/*
 * Takes the account of a running state through browser sign-in, refresh, sign-out and the queue of
 * sessions still to be released, with the cloud, keyring, clock and browser replaced by
 * substitutes. A sign-in starts by opening a page whose address carries a state token, and ends
 * when a callback address brings that token back with a code. Work that ends elsewhere is awaited
 * through `until`, `completes` or `outboxIdle` before its effects are checked. Substitute answers
 * must be set before the step that asks for them. Tests that loop clear the keyrings and mostly
 * remove the data folder between rounds, and compare differences in the cloud's call counts.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>

#include "Net/UrlParts.hpp"
#include "Settings/KeychainSecrets.hpp"
#include "State/BuildIdentity.hpp"
#include "State/SettingsSection.hpp"
#include "Tolvex/State/AccountFixture.hpp"

namespace tolvex::test {
namespace {

using namespace std::chrono_literals;

// A callback is taken with a code of exactly 43 characters; the tests below show 42 and 44 being
// ignored.
const std::string codeOf43(43, 'c');

// Both values go in as they stand, without percent-encoding, so they must be free of characters
// such as & or #.
std::string callback(const std::string& code, const std::string& stateToken) {
    return "tolvex://account?code=" + code + "&state=" + stateToken;
}

// The "state" of the sign-in page address the browser was given.
std::string stateIn(const std::string& page) {
    // An address that does not parse, has no "state" or has one without a value gives "", so a
    // caller cannot tell these apart. With several, the first one counts.
    const auto parts = UrlParts::parse(page);
    if (!parts) return "";
    for (const auto& [name, value] : parts->queryItems())
        if (name == "state") return value.value_or("");
    return "";
}

// A file that is missing reads as empty text. A check that something is absent from it therefore
// needs a second check that something else is there.
std::string wholeFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// The third field of the grant stays empty, so an account made from it names no service of its
// own.
AccountGrant grantOf(const std::string& email, const std::optional<std::string>& session) {
    return {email, session, std::nullopt};
}

class AccountSessionTest : public AccountFixture {
protected:
    // Looked up through `state` at each call and not kept, so a test that replaces the state in a
    // loop never holds a reference into the old one.
    AccountSession& session() { return state->account().session(); }

    // Starts a sign-in and answers the state the browser was sent with.
    std::string startSignIn() {
        // The count tells a page opened by this start from one opened earlier. Without it, a start
        // that opens nothing would answer with the token of the previous sign-in.
        const auto before = calls.opened.size();
        session().signInWithAccount();
        return calls.opened.size() > before ? stateIn(calls.opened.back()) : "";
    }
    // A sign-in whose exchange grants `grant`, up to its outcome; false when none came.
    bool signIn(const AccountGrant& grant) {
        // The exchange must be in place before the callback arrives, as the callback sets it off.
        cloud.exchange = [grant](const std::string&) { return std::optional(grant); };
        // The sign-in starts while the argument is being built, so its token is already pending
        // when the callback is handed over.
        state->finishAccountSignIn(callback(codeOf43, startSignIn()));
        // A failure ends the waiting too: a refused grant also gives true here, so callers still
        // have to check the result itself.
        return until([&] { return state->account().result() != AccountResult::waiting(); });
    }
    // A refresh that asks the service nothing still calls `done`. The tests of the daily limit and
    // of the debug account rely on this to get true with no request made.
    bool refresh(bool force) {
        return completes([&](auto done) { session().refreshFromAccount(force, done); });
    }
    bool signOut() {
        return completes([&](auto done) { session().signOutOfAccount(done); });
    }
    // Reads the keyring and not the state's account, so it shows what would survive a restart. The
    // key is looked for first because `at` throws when it is absent.
    std::optional<std::string> storedSession() {
        return accountKeyring().stored().contains("session") ? std::optional(accountKeyring().stored().at("session"))
                                                             : std::nullopt;
    }
};

// --- The browser sign-in ---

TEST_F(AccountSessionTest, TheCallbacksOfTheLastFourStartsAreTakenAndTheFirstOfFiveIsIgnored) {
    // One round for each of the five starts, oldest first, each over a state of its own, because a
    // callback that is taken clears the requests the next round needs.
    for (int answered = 0; answered < 5; ++answered) {
        SCOPED_TRACE(answered);
        keyrings.clear();
        start();
        std::vector<std::string> tokens;
        for (int i = 0; i < 5; ++i) tokens.push_back(startSignIn());
        // Three earlier requests and the current one make the four that are remembered; the fifth
        // start pushed out tokens[0].
        EXPECT_EQ(session().accountRequestsBefore().size(), 3U);
        const auto exchanges = cloud.count("exchange");
        cloud.exchange = [](const std::string&) { return grantOf("ann@example.org", "s-1"); };
        state->finishAccountSignIn(callback(codeOf43, tokens[answered]));
        if (answered == 0) {
            // Runs whatever the callback might have queued, so that the checks below do not pass
            // merely because it has not run yet.
            main->drain();
            EXPECT_EQ(state->account().result(), AccountResult::waiting());
            EXPECT_EQ(cloud.count("exchange"), exchanges);
            // The unknown token leaves the newer requests pending, so the page opened last can
            // still finish the sign-in.
            EXPECT_TRUE(session().accountRequest().has_value());
            continue;
        }
        ASSERT_TRUE(until([&] { return state->account().result() == AccountResult::done("ann@example.org"); }));
        // One taken callback ends all pending requests and not just its own: with tokens[1]
        // answered, the three newer ones go as well.
        EXPECT_FALSE(session().accountRequest().has_value());
        EXPECT_TRUE(session().accountRequestsBefore().empty());
        EXPECT_EQ(state->account().signedIn()->session, "s-1");
    }
}

TEST_F(AccountSessionTest, TheSignInPageCarriesTheRequestAndTheLanguageOfTheSite) {
    translatedAsEnglish = {"pl"};  // the one language of the site's own pages
    switches({{"TOLVEX_SITE_URL", "http://site.test/"}});
    start();
    const auto token = startSignIn();
    ASSERT_EQ(calls.opened.size(), 1U);
    // The address is checked up to "challenge=" and no further, since the value after it is not
    // known to the test.
    EXPECT_TRUE(calls.opened[0].starts_with("http://site.test/account?app=1&state=" + token + "&challenge="))
        << calls.opened[0];
    EXPECT_EQ(token, session().accountRequest()->state);
    EXPECT_EQ(state->account().result(), AccountResult::waiting());
    EXPECT_EQ(BuildIdentity::site(), "http://site.test/");
    // The account page keeps the site's slash; a site language goes before the path.
    session().openAccountPage();
    // The site address ends in a slash and "/account" is added to it, which gives the two slashes.
    // The sign-in address above has one.
    EXPECT_EQ(calls.opened.back(), "http://site.test//account");
    // The language must be saved before the reload, which reads it from the settings.
    ASSERT_TRUE(state->settings().save({{"uiLanguage", "pl"}}));
    state->ui().reloadLocale();
    session().openAccountPage();
    EXPECT_EQ(calls.opened.back(), "http://site.test//pl/account");
    // A site that is no address opens nothing and leaves the sign-in waiting.
    switches({{"TOLVEX_SITE_URL", "not an address"}});
    session().signInWithAccount();
    session().openAccountPage();
    // The three are the sign-in page and the two account pages from before; the two calls just
    // made add none.
    EXPECT_EQ(calls.opened.size(), 3U);
    EXPECT_EQ(state->account().result(), AccountResult::waiting());
}

TEST_F(AccountSessionTest, ACallbackThatIsNotOneChangesNothing) {
    start();
    const auto token = startSignIn();
    // Each address differs from a good callback in one respect: code length, a missing or empty
    // state, the scheme, or the host. The token is a pending one wherever it appears, so no
    // refusal can be put down to an unknown token.
    for (const auto& address : {callback(std::string(42, 'c'), token), callback(std::string(44, 'c'), token),
                                "tolvex://account?code=" + codeOf43, "tolvex://account?code=" + codeOf43 + "&state=",
                                "https://account?code=" + codeOf43 + "&state=" + token,
                                "tolvex://other?code=" + codeOf43 + "&state=" + token}) {
        state->finishAccountSignIn(address);
        main->drain();
        EXPECT_EQ(state->account().result(), AccountResult::waiting()) << address;
    }
    EXPECT_EQ(cloud.count("exchange"), 0U);
    // The request outlives all six addresses, so a stray one cannot use up a sign-in that is under
    // way.
    EXPECT_TRUE(session().accountRequest().has_value());
    EXPECT_EQ(state->workspace().settings(), std::nullopt);
}

TEST_F(AccountSessionTest, ASignInSavesTheSessionInTheKeyringAndShowsTheAccountPage) {
    start();
    int opened = 0;
    state->links().mainWindowOpener = [&] { ++opened; };
    ASSERT_TRUE(signIn(grantOf("ann@example.org", "s-1")));
    EXPECT_EQ(state->account().result(), AccountResult::done("ann@example.org"));
    EXPECT_EQ(state->account().signedIn(), (AccountStore::Account{"ann@example.org", "s-1", std::nullopt}));
    EXPECT_EQ(state->workspace().settings(), SettingsSection::account);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(storedSession(), "s-1");
    // The file holds the word "keychain" where the session would be. The two checks belong
    // together: the first would also pass for a file that does not exist.
    EXPECT_EQ(wholeFile(support() / "account.json").find("s-1"), std::string::npos);
    EXPECT_NE(wholeFile(support() / "account.json").find("keychain"), std::string::npos);

    // The same callback again finds nothing pending: failed, the page shown again, the account kept.
    state->workspace().openSettings(SettingsSection::about, std::nullopt);
    // Would sign in another account if the exchange ran, so the e-mail checked at the end shows
    // that it did not.
    cloud.exchange = [](const std::string&) { return grantOf("bob@example.org", "s-2"); };
    // The finished sign-in has cleared its request, so the token is normally "old"; a request left
    // behind would be answered with its own token.
    const auto token = session().accountRequest() ? session().accountRequest()->state : std::string("old");
    state->finishAccountSignIn(callback(codeOf43, token));
    main->drain();
    EXPECT_EQ(state->account().result(), AccountResult::failed(AccountResult::Failure::notStarted));
    EXPECT_EQ(state->workspace().settings(), SettingsSection::account);
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(state->account().signedIn()->email, "ann@example.org");
}

// What a grant does to the account stored before it.
TEST_F(AccountSessionTest, AGrantRetiresTheSessionItReplacesUnlessItIsTheSameOne) {
    struct Case {
        std::string name;
        std::optional<std::string> granted;  // the grant's session
        std::optional<AccountResult> result;
        std::string account;                // the session signed in afterwards
        std::vector<std::string> released;  // the outbox's sends
    };
    const std::vector<Case> cases{
        {"a new session", "s-new", AccountResult::done("new@example.org"), "s-old", {"release s-old"}},
        {"the same session", "s-old", AccountResult::done("new@example.org"), "s-old", {}},
        {"no session", std::nullopt, AccountResult::failed(AccountResult::Failure::refused), "s-old", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        keyrings.clear();
        std::filesystem::remove_all(support());
        signedInAtStart("old@example.org", "s-old");
        const auto releasesBefore = cloud.count("release");
        ASSERT_TRUE(signIn(grantOf("new@example.org", c.granted)));
        // The release of the replaced session is sent in the background, so the counts below mean
        // something only once the outbox is idle.
        ASSERT_TRUE(outboxIdle());
        EXPECT_EQ(state->account().result(), c.result);
        const std::string expected = c.granted.value_or("s-old");
        EXPECT_EQ(state->account().signedIn()->session, expected);
        EXPECT_EQ(storedSession(), expected);
        // A grant with the same session still brings its new e-mail; a grant without a session
        // changes neither.
        EXPECT_EQ(state->account().signedIn()->email, c.granted ? "new@example.org" : "old@example.org");
        EXPECT_EQ(cloud.count("release") - releasesBefore, c.released.size());
        // An entry leaves the queue once the service has taken it, so a sent release and no
        // release at all both end with an empty queue.
        EXPECT_TRUE(queued().empty());
    }
}

TEST_F(AccountSessionTest, AnExchangeWithoutAGrantFails) {
    start();
    // No grant at all ends in the same refusal as a grant without a session.
    cloud.exchange = [](const std::string&) { return std::nullopt; };
    state->finishAccountSignIn(callback(codeOf43, startSignIn()));
    ASSERT_TRUE(
        until([&] { return state->account().result() == AccountResult::failed(AccountResult::Failure::refused); }));
    EXPECT_FALSE(state->account().signedIn());
    // The failed exchange has used up the request: another try needs a new start.
    EXPECT_FALSE(session().accountRequest());
}

// --- Refreshing ---

TEST_F(AccountSessionTest, ARefreshAsksOnceADayUnlessForced) {
    signedInAtStart("ann@example.org", "s-1");
    cloud.grants = [](const std::string&) { return AccountRefresh::granted(grantOf("ann@example.org", "s-1")); };
    ASSERT_TRUE(refresh(false));  // the first of a run always asks
    EXPECT_EQ(cloud.count("grants"), 1U);
    // One second short of a day of 86,400 seconds, so the answer from before still counts.
    time.advance(86'399s);
    ASSERT_TRUE(refresh(false));
    EXPECT_EQ(cloud.count("grants"), 1U);
    ASSERT_TRUE(refresh(true));
    EXPECT_EQ(cloud.count("grants"), 2U);
    // The forced refresh started the day anew. This is 172,798 seconds after the first answer but
    // 86,399 after the forced one, so nothing is asked until the next second.
    time.advance(86'399s);
    ASSERT_TRUE(refresh(false));
    EXPECT_EQ(cloud.count("grants"), 2U);
    time.advance(1s);
    ASSERT_TRUE(refresh(false));
    EXPECT_EQ(cloud.count("grants"), 3U);
    // An unreachable service does not count as an answer: the next refresh asks again at once.
    cloud.grants = [](const std::string&) { return AccountRefresh::unreachable(); };
    time.advance(86'400s);
    ASSERT_TRUE(refresh(false));
    ASSERT_TRUE(refresh(false));
    // Three from before and two from the unreachable service, which was asked twice with no time
    // in between.
    EXPECT_EQ(cloud.count("grants"), 5U);
    EXPECT_FALSE(session().accountRefreshing());
}

TEST_F(AccountSessionTest, ARefreshAppliesItsAnswerToTheAccountItAskedFor) {
    struct Case {
        std::string name;
        AccountRefresh answer;
        std::optional<std::string> email;  // the account afterwards; none: signed out
        bool fileRewritten;
    };
    const std::vector<Case> cases{
        {"granted, same e-mail", AccountRefresh::granted(grantOf("ann@example.org", std::nullopt)), "ann@example.org",
         false},
        {"granted, new e-mail", AccountRefresh::granted(grantOf("anna@example.org", std::nullopt)), "anna@example.org",
         true},
        {"signed out", AccountRefresh::signedOut(), std::nullopt, false},
        {"unreachable", AccountRefresh::unreachable(), "ann@example.org", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        keyrings.clear();
        std::filesystem::remove_all(support());
        signedInAtStart("ann@example.org", "s-1");
        // The file is removed after the start has read it, so its presence later can mean nothing
        // but a new write.
        std::filesystem::remove(support() / "account.json");
        cloud.grants = [&](const std::string&) { return c.answer; };
        ASSERT_TRUE(refresh(true));
        ASSERT_EQ(state->account().signedIn().has_value(), c.email.has_value());
        if (c.email) {
            EXPECT_EQ(state->account().signedIn()->email, *c.email);
            // The grants in this table carry no session; a refresh then keeps the one it asked
            // with.
            EXPECT_EQ(state->account().signedIn()->session, "s-1");
        }
        EXPECT_EQ(std::filesystem::exists(support() / "account.json"), c.fileRewritten);
        if (c.fileRewritten) {
            EXPECT_NE(wholeFile(support() / "account.json").find(*c.email), std::string::npos);
        }
        if (!c.email) {
            EXPECT_FALSE(storedSession());
            EXPECT_TRUE(queued().empty());  // the service ended the session itself
        }
    }
}

TEST_F(AccountSessionTest, ALateRefreshAnswerLeavesASignOutOrANewSignInAlone) {
    for (const bool signInAnew : {false, true}) {
        SCOPED_TRACE(signInAnew ? "new sign-in" : "sign-out");
        keyrings.clear();
        std::filesystem::remove_all(support());
        signedInAtStart("ann@example.org", "s-1");
        std::promise<void> release;
        // A shared future can be copied along with the function that holds it and be waited for by
        // more than one call.
        auto answer = release.get_future().share();
        cloud.grants = [answer](const std::string&) {
            answer.wait();
            // The answer that would do the most harm if applied: it would remove whichever account
            // is signed in by then.
            return AccountRefresh::signedOut();
        };
        auto finished = std::make_shared<bool>(false);
        // Called directly, as `refresh` would wait for an answer that is held back until further
        // down.
        session().refreshFromAccount(true, [finished] { *finished = true; });
        EXPECT_TRUE(session().accountRefreshing());
        if (signInAnew)
            ASSERT_TRUE(signIn(grantOf("bob@example.org", "s-2")));
        else
            ASSERT_TRUE(signOut());
        // Taken after the change and before the late answer: empty after the sign-out, bob's
        // account after the new sign-in.
        const auto account = state->account().signedIn();
        release.set_value();
        ASSERT_TRUE(until([&] { return *finished; }));
        EXPECT_EQ(state->account().signedIn(), account);
        EXPECT_FALSE(session().accountRefreshing());
    }
}

TEST_F(AccountSessionTest, ADebugAccountIsNeverRefreshed) {
    switches({{"TOLVEX_ACCOUNT", "dev@example.org"}});
    start();
    ASSERT_TRUE(state->account().signedIn());
    ASSERT_TRUE(refresh(true));
    EXPECT_EQ(cloud.count("grants"), 0U);
}

// --- Signing out ---

TEST_F(AccountSessionTest, ASignOutIsImmediateAndQueuesOnlyALogoutThatCouldNotBeSent) {
    struct Case {
        ReleaseAnswer answer;
        std::size_t queued;
    };
    // A refusal is an answer like any other, so the session is not queued; an unreachable service
    // alone leaves an entry for later.
    for (const auto& c :
         {Case{ReleaseAnswer::done, 0}, Case{ReleaseAnswer::refused, 0}, Case{ReleaseAnswer::unreachable, 1}}) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        keyrings.clear();
        std::filesystem::remove_all(support());
        signedInAtStart("ann@example.org", "s-1");
        // Put there by hand so that its clearing by the sign-out can be seen.
        state->account().result.set(AccountResult::done("ann@example.org"));
        cloud.signOut = [&](const std::string&) { return c.answer; };
        const auto signOuts = cloud.count("signOut s-1");
        auto finished = std::make_shared<bool>(false);
        session().signOutOfAccount([finished] { *finished = true; });
        // Checked before anything is waited for: the account and the result go at once, whatever
        // the service answers later.
        EXPECT_FALSE(state->account().signedIn());
        EXPECT_FALSE(state->account().result());
        ASSERT_TRUE(until([&] { return *finished; }));
        EXPECT_EQ(cloud.count("signOut s-1") - signOuts, 1U);
        EXPECT_FALSE(storedSession());
        EXPECT_FALSE(std::filesystem::exists(support() / "account.json"));
        const auto entries = queued();
        ASSERT_EQ(entries.size(), c.queued);
        if (c.queued) {
            // The entry carries both the session and its service, since the account they came from
            // is gone by the time it is sent.
            EXPECT_EQ(entries[0].secret, "s-1");
            EXPECT_EQ(entries[0].service, AppState::serviceURL());
        }
    }
}

// The keyring was locked at start: the session is the marker until the keyring gives it.
TEST_F(AccountSessionTest, AMarkerSessionIsReadAgainBeforeARefreshAndASignOut) {
    for (const bool unlocked : {true, false}) {
        SCOPED_TRACE(unlocked ? "unlocked meanwhile" : "still locked");
        keyrings.clear();
        std::filesystem::remove_all(support());
        // Saved while the keyring is open, so the session really goes in. The deleter does nothing
        // because the keyring belongs to the fixture and must outlive this store.
        AccountStore(std::shared_ptr<SecretStorage>(&accountKeyring(), [](SecretStorage*) {}),
                     support() / "account.json", AppState::serviceURL())
            .save({"ann@example.org", "s-1", std::nullopt});
        accountKeyring().setLocked(true);
        start();
        ASSERT_EQ(state->account().signedIn()->session, AccountStore::inKeychain);
        accountKeyring().setLocked(!unlocked);
        // The substitute answers by what it is given: the marker gets no answer, a real session is
        // granted back.
        cloud.grants = [](const std::string& session) {
            return session == AccountStore::inKeychain ? AccountRefresh::unreachable()
                                                       : AccountRefresh::granted(grantOf("ann@example.org", session));
        };
        // One count takes in all refresh requests, the other just those with the real session.
        // Still locked, a request goes out with the marker, so they differ by 1 and 0.
        const auto grants = cloud.count("grants"), realGrants = cloud.count("grants s-1");
        const auto signOuts = cloud.count("signOut");
        ASSERT_TRUE(refresh(true));
        EXPECT_EQ(cloud.count("grants") - grants, 1U);
        EXPECT_EQ(cloud.count("grants s-1") - realGrants, unlocked ? 1U : 0U);
        EXPECT_EQ(state->account().signedIn()->session, unlocked ? "s-1" : AccountStore::inKeychain);

        // A sign-out with the marker reads the keyring again; still locked, it calls no service.
        state->account().setSignedIn(
            AccountStore::Account{"ann@example.org", std::string(AccountStore::inKeychain), std::nullopt});
        ASSERT_TRUE(signOut());
        EXPECT_EQ(cloud.count("signOut") - signOuts, unlocked ? 1U : 0U);
        EXPECT_EQ(cloud.count("signOut keychain"), 0U);
        EXPECT_FALSE(state->account().signedIn());
    }
}

TEST_F(AccountSessionTest, AKeyringThatLostTheSessionSignsOutAtTheRefresh) {
    signedInAtStart("ann@example.org", "s-1");
    // Puts the marker in the place of the session, as after a start with a locked keyring. Here
    // the keyring can be read and is simply empty, which ends the account without a question to
    // the service.
    state->account().setSignedIn(
        AccountStore::Account{"ann@example.org", std::string(AccountStore::inKeychain), std::nullopt});
    ASSERT_TRUE(accountKeyring().removeAll());
    ASSERT_TRUE(refresh(true));
    EXPECT_FALSE(state->account().signedIn());
    EXPECT_EQ(cloud.count("grants"), 0U);
}

// --- The outbox ---

TEST_F(AccountSessionTest, TheOutboxSendsAfterARefreshAndKeepsWhatIsStillUnreachable) {
    signedInAtStart("ann@example.org", "s-1");
    cloud.signOut = [](const std::string&) { return ReleaseAnswer::unreachable; };
    ASSERT_TRUE(signOut());
    ASSERT_EQ(queued().size(), 1U);

    cloud.release = [](const std::string&) { return ReleaseAnswer::unreachable; };
    state->account().releaseOutbox().send();
    ASSERT_TRUE(outboxIdle());
    EXPECT_EQ(cloud.count("release s-1"), 1U);
    EXPECT_EQ(queued().size(), 1U);

    // A refresh needs a signed-in account, and the sign-out above left none.
    ASSERT_TRUE(signIn(grantOf("bob@example.org", "s-2")));
    cloud.release = [](const std::string&) { return ReleaseAnswer::done; };
    // No `send` is called here: the refresh itself sets the outbox going, which makes the second
    // release of s-1.
    ASSERT_TRUE(refresh(true));
    ASSERT_TRUE(outboxIdle());
    EXPECT_EQ(cloud.count("release s-1"), 2U);
    EXPECT_TRUE(queued().empty());
}

TEST_F(AccountSessionTest, TheOutboxRunsOnePassAtATimeAndOneMoreForWhatCameMeanwhile) {
    start();
    std::promise<void> release;
    auto answer = release.get_future().share();
    // The releases run on another thread than the test, so the counts shared with them are atomic.
    std::atomic<int> running = 0, most = 0;
    cloud.release = [&](const std::string&) {
        most = std::max(most.load(), ++running);
        answer.wait();
        --running;
        return ReleaseAnswer::done;
    };
    state->account().pendingReleases().add({PendingRelease::Kind::session, "s-1", AppState::serviceURL(), time.date()});
    state->account().releaseOutbox().send();
    // The second entry must come while the first pass is inside its release, so that pass cannot
    // have it in its list by chance of timing.
    ASSERT_TRUE(until([&] { return cloud.count("release") == 1; }));
    state->account().pendingReleases().add({PendingRelease::Kind::session, "s-2", AppState::serviceURL(), time.date()});
    state->account().releaseOutbox().send();
    // Two calls during a pass ask for one more pass between them, not for two.
    state->account().releaseOutbox().send();
    release.set_value();
    // The substitute refers to variables of this test, so no release may still be running when it
    // returns.
    ASSERT_TRUE(outboxIdle());
    EXPECT_EQ(most, 1);
    // The exact list also shows that s-1 was gone from the queue before the second pass, which
    // would otherwise have sent it again.
    EXPECT_EQ(cloud.calls(), (std::vector<std::string>{"release s-1", "release s-2"}));
    EXPECT_TRUE(queued().empty());
}

}  // namespace
}  // namespace tolvex::test
