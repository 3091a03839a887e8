#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Cloud/AccountStore.hpp"
#include "Cloud/PendingReleases.hpp"
#include "Settings/KeychainSecrets.hpp"
#include "support/SecretServiceFixture.hpp"
#include "support/TestPaths.hpp"

// The account store and the sign-out outbox over a real Secret Service (gnome-keyring on a private bus).
namespace tolvex {
namespace {

using Account = AccountStore::Account;

constexpr const char* service = "https://cloud.tolvex.app";

class KeyringTest : public testing::Test {
protected:
    test::SecretServiceFixture keyring;
    test::TempDir folder;
    std::shared_ptr<KeychainSecrets> secrets = std::make_shared<KeychainSecrets>(KeychainSecrets::accountService);
    AccountStore store{secrets, folder / "account.json", std::string(service)};
};

TEST_F(KeyringTest, TheCredentialLivesOnlyInTheSecretService) {
    store.save({"ada@example.com", "credential-xyz", std::nullopt});
    EXPECT_EQ(test::readFile(folder / "account.json").find("credential-xyz"), std::string::npos);
    EXPECT_EQ(secrets->lookup("session"), SecretLookup::found("credential-xyz"));
    EXPECT_EQ(store.account(), (Account{"ada@example.com", "credential-xyz", std::string(service)}));
}

TEST_F(KeyringTest, ALockedKeyringGivesTheMarkerAndNeverSignsOut) {
    store.save({"ada@example.com", "credential-xyz", std::nullopt});
    keyring.lockKeyring();
    EXPECT_EQ(store.account(), (Account{"ada@example.com", "keychain", std::string(service)}));
    EXPECT_TRUE(std::filesystem::exists(folder / "account.json"));
}

// A sign-out over a locked keyring cannot delete the credential: forget says so, and the account does not come
// back once the keyring is unlocked.
TEST_F(KeyringTest, ForgettingOverALockedKeyringSaysSoAndTheAccountStaysGone) {
    store.save({"ada@example.com", "credential-xyz", std::nullopt});
    keyring.lockKeyring();
    EXPECT_FALSE(store.forget());

    keyring.stopKeyring();
    keyring.startKeyring();
    EXPECT_EQ(secrets->lookup("session"), SecretLookup::found("credential-xyz"));
    EXPECT_EQ(store.account(), std::nullopt);
    EXPECT_TRUE(store.forget());
    EXPECT_EQ(secrets->lookup("session"), SecretLookup::none());
}

TEST_F(KeyringTest, WithoutASecretServiceNothingIsKept) {
    keyring.stopKeyring();
    store.save({"ada@example.com", "credential-xyz", std::nullopt});
    EXPECT_FALSE(std::filesystem::exists(folder / "account.json"));
    EXPECT_EQ(store.account(), std::nullopt);

    PendingReleases outbox(std::make_shared<KeychainSecrets>(KeychainSecrets::releaseService),
                           folder / "pending-release.json");
    outbox.add({PendingRelease::Kind::session, "s", service, std::chrono::system_clock::now()});
    EXPECT_EQ(outbox.all().size(), 1u) << "held for this run, to be sent by its passes";
    EXPECT_TRUE(PendingReleases(std::make_shared<KeychainSecrets>(KeychainSecrets::releaseService),
                                folder / "pending-release.json")
                    .all()
                    .empty());
    EXPECT_FALSE(std::filesystem::exists(folder / "pending-release.json"));
}

TEST_F(KeyringTest, TheOutboxKeepsItsListInTheSecretService) {
    PendingReleases outbox(std::make_shared<KeychainSecrets>(KeychainSecrets::releaseService),
                           folder / "pending-release.json");
    const auto now = std::chrono::system_clock::now();
    outbox.add({PendingRelease::Kind::session, "s1", service, now});
    outbox.add({PendingRelease::Kind::session, "s2", service, now});
    PendingReleases again(std::make_shared<KeychainSecrets>(KeychainSecrets::releaseService), std::nullopt);
    ASSERT_EQ(again.all().size(), 2u);
    EXPECT_EQ(again.all()[1].secret, "s2");
    EXPECT_TRUE(again.removeAll());
    EXPECT_EQ(KeychainSecrets(KeychainSecrets::releaseService).lookup("pending"), SecretLookup::none());
}

TEST_F(KeyringTest, EmptyingTheOutboxOverALockedKeyringSaysSoAndKeepsTheList) {
    PendingReleases outbox(std::make_shared<KeychainSecrets>(KeychainSecrets::releaseService), std::nullopt);
    outbox.add({PendingRelease::Kind::session, "s1", service, std::chrono::system_clock::now()});
    keyring.lockKeyring();
    EXPECT_FALSE(outbox.removeAll());

    keyring.stopKeyring();
    keyring.startKeyring();
    ASSERT_EQ(outbox.all().size(), 1u);
    EXPECT_EQ(outbox.all()[0].secret, "s1");
}

}  // namespace
}  // namespace tolvex
