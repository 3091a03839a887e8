// The account over the desktop's keyring, a private Secret Service: what a locked keyring does to a refresh and a
// sign-out.
#include <gtest/gtest.h>

#include "Settings/KeychainSecrets.hpp"
#include "Tolvex/State/AccountFixture.hpp"
#include "support/SecretServiceFixture.hpp"

namespace tolvex::test {
namespace {

class AccountSessionOverKeyring : public AccountFixture {
protected:
    void startOverKeyring() {
        auto environment = accountEnvironment();
        environment.secrets.reset();  // the Secret Service itself
        state.reset();
        state = make(std::move(environment));
    }
    std::optional<std::string> keyringSession() const {
        return KeychainSecrets(KeychainSecrets::accountService).lookup(std::string(AccountStore::sessionEntry)).value();
    }

    SecretServiceFixture secrets;
};

TEST_F(AccountSessionOverKeyring, ALockedKeyringKeepsTheSessionOutOfReachWithoutLosingIt) {
    startOverKeyring();
    ASSERT_TRUE(completes([&](auto done) {
        state->account().session().signInByPairing(AccountGrant{"ann@example.org", "s-1", std::nullopt}, done);
    }));
    EXPECT_EQ(keyringSession(), "s-1");

    secrets.lockKeyring();
    startOverKeyring();
    ASSERT_TRUE(state->account().signedIn());
    EXPECT_EQ(state->account().signedIn()->session, AccountStore::inKeychain);
    cloud.grants = [](const std::string& session) {
        return session == AccountStore::inKeychain ? AccountRefresh::unreachable() : AccountRefresh::signedOut();
    };
    ASSERT_TRUE(completes([&](auto done) { state->account().session().refreshFromAccount(true, done); }));
    EXPECT_EQ(state->account().signedIn()->session, AccountStore::inKeychain);
    EXPECT_EQ(cloud.count("grants s-1"), 0U);

    // Signed out here at once; the service cannot be told without the session, and nothing is queued for it.
    ASSERT_TRUE(completes([&](auto done) { state->account().session().signOutOfAccount(done); }));
    EXPECT_FALSE(state->account().signedIn());
    EXPECT_EQ(cloud.count("signOut"), 0U);
    EXPECT_TRUE(state->account().pendingReleases().all().empty());
    EXPECT_FALSE(std::filesystem::exists(support() / "account.json"));
    startOverKeyring();
    EXPECT_FALSE(state->account().signedIn());
}

}  // namespace
}  // namespace tolvex::test
