#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "Cloud/AccountStore.hpp"
#include "Settings/MemorySecrets.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

using json = nlohmann::json;
using Account = AccountStore::Account;

constexpr const char* service = "https://cloud.tolvex.app";

class AccountStoreTest : public testing::Test {
protected:
    void writeFile(const std::string& text) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    json fileJson() const { return json::parse(test::readFile(file)); }
    std::optional<std::string> keychainSession() const { return secrets->lookup("session").value(); }

    test::TempDir folder;
    std::filesystem::path file = folder / "data/Tolvex/account.json";
    std::shared_ptr<MemorySecrets> secrets = std::make_shared<MemorySecrets>();
    AccountStore store{secrets, file, std::string(service)};
};

// A failed comparison of accounts names their fields, and of the session, a secret, only its length.
TEST(AccountStoreAccount, PrintsItsFieldsButNotTheSession) {
    const Account account{"ann@example.com", "s3cr3t-session", service};
    EXPECT_EQ(testing::PrintToString(account),
              R"({email: "ann@example.com", session bytes: 14, service: "https://cloud.tolvex.app"})");
    EXPECT_EQ(testing::PrintToString(std::optional<Account>()), "(nullopt)");
}

TEST_F(AccountStoreTest, SaveKeepsTheCredentialInTheKeychainAndTheMarkerInThePrivateFile) {
    store.save({"ada@example.com", "credential-1", std::nullopt});
    EXPECT_EQ(fileJson(), (json{{"email", "ada@example.com"}, {"session", "keychain"}, {"service", service}}));
    EXPECT_EQ(test::readFile(file).find('\n'), std::string::npos) << "compact JSON";
    EXPECT_EQ(test::fileMode(file), 0600u);
    EXPECT_EQ(keychainSession(), "credential-1");
    EXPECT_EQ(store.account(), (Account{"ada@example.com", "credential-1", std::string(service)}));
}

TEST_F(AccountStoreTest, AStoreWithoutServiceKeepsTheAccountsOwn) {
    AccountStore unbound(secrets, file, std::nullopt);
    unbound.save({"a@b.c", "cred", std::string("https://elsewhere.example")});
    EXPECT_EQ(fileJson()["service"], "https://elsewhere.example");
    unbound.save({"a@b.c", "cred", std::nullopt});
    EXPECT_FALSE(fileJson().contains("service"));
    EXPECT_EQ(unbound.account(), (Account{"a@b.c", "cred", std::nullopt}));
}

TEST_F(AccountStoreTest, AFileOfAnotherServiceIsNeitherReadNorDeleted) {
    secrets->set("cred", "session");
    writeFile(R"({"email":"a@b.c","session":"keychain","service":"https://other.example"})");
    EXPECT_EQ(store.account(), std::nullopt);
    EXPECT_TRUE(std::filesystem::exists(file));

    store.forget();
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(secrets->lookup("session"), SecretLookup::none());
}

TEST_F(AccountStoreTest, AFileWithoutServiceIsReadByAnyStore) {
    secrets->set("cred", "session");
    writeFile(R"({"email":"a@b.c","session":"keychain","extra":[1,2]})");
    EXPECT_EQ(store.account(), (Account{"a@b.c", "cred", std::nullopt}));
}

TEST_F(AccountStoreTest, AMissingKeychainEntryDeletesTheFile) {
    writeFile(R"({"email":"a@b.c","session":"keychain"})");
    EXPECT_EQ(store.account(), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(AccountStoreTest, ALockedKeychainGivesTheMarkerAndKeepsTheFile) {
    store.save({"a@b.c", "cred", std::nullopt});
    secrets->setLocked(true);
    EXPECT_EQ(store.account(), (Account{"a@b.c", "keychain", std::string(service)}));
    EXPECT_TRUE(std::filesystem::exists(file));
    secrets->setLocked(false);
    EXPECT_EQ(store.account(), (Account{"a@b.c", "cred", std::string(service)}));
}

TEST_F(AccountStoreTest, WithoutSecretStorageTheMarkerStaysTheSession) {
    AccountStore bare(nullptr, file, std::string(service));
    writeFile(R"({"email":"a@b.c","session":"keychain"})");
    EXPECT_EQ(bare.account(), (Account{"a@b.c", "keychain", std::nullopt}));
}

TEST_F(AccountStoreTest, UnreadableFilesAndEmptySessionsReadAsNoAccount) {
    secrets->set("cred", "session");
    for (const char* text :
         {R"({"email":"a@b.c","session":""})", R"({"session":"keychain"})", R"({"email":1,"session":"keychain"})",
          R"({"email":"a@b.c","session":"keychain","service":2})", R"(["a@b.c"])", "{not json", ""}) {
        writeFile(text);
        EXPECT_EQ(store.account(), std::nullopt) << text;
    }
    secrets->set("", "session");
    writeFile(R"({"email":"a@b.c","session":"keychain"})");
    EXPECT_EQ(store.account(), std::nullopt) << "an empty credential in the keychain";
    AccountStore noFile(secrets, std::nullopt, std::string(service));
    EXPECT_EQ(noFile.account(), std::nullopt);
}

TEST_F(AccountStoreTest, AServiceThatIsNotTextIsRefusedEvenNull) {
    secrets->set("cred", "session");
    writeFile(R"({"email":"a@b.c","session":"keychain","service":null})");
    EXPECT_EQ(store.account(), std::nullopt);
    EXPECT_EQ(AccountStore(secrets, file, std::nullopt).account(), std::nullopt);
}

TEST_F(AccountStoreTest, AFileThatIsNotReadNeverKeepsACredentialInTheClear) {
    const char* files[] = {
        R"({"email":"a@b.c","session":"plain-credential","service":null})",
        R"({"email":"a@b.c","session":"plain-credential","service":7})",
        R"({"session":"plain-credential"})",
        R"({"email":"a@b.c","session":"plain-credential","service":"https://other.example"})",
    };
    for (const char* text : files) {
        writeFile(text);
        EXPECT_EQ(store.account(), std::nullopt) << text;
        EXPECT_FALSE(std::filesystem::exists(file)) << text;
        EXPECT_EQ(keychainSession(), std::nullopt) << "nobody's credential moves into this store: " << text;

        writeFile(text);
        store.forget();
        EXPECT_FALSE(std::filesystem::exists(file)) << text;
    }
}

TEST_F(AccountStoreTest, ARefusedSaveDeletesTheFile) {
    store.save({"a@b.c", "first", std::nullopt});
    secrets->setRefuse(true);
    store.save({"a@b.c", "second", std::nullopt});
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(store.account(), std::nullopt);

    AccountStore bare(nullptr, file, std::string(service));
    writeFile(R"({"email":"a@b.c","session":"keychain"})");
    bare.save({"a@b.c", "third", std::nullopt});
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(AccountStoreTest, ACredentialInTheClearMovesIntoTheKeychain) {
    writeFile(R"({"email":"a@b.c","session":"plain-credential","service":"https://cloud.tolvex.app"})");
    EXPECT_EQ(store.account(), (Account{"a@b.c", "plain-credential", std::string(service)}));
    EXPECT_EQ(keychainSession(), "plain-credential");
    EXPECT_EQ(fileJson(), (json{{"email", "a@b.c"}, {"session", "keychain"}, {"service", service}}));
    EXPECT_EQ(test::fileMode(file), 0600u);
    EXPECT_EQ(store.account(), (Account{"a@b.c", "plain-credential", std::string(service)}));
}

TEST_F(AccountStoreTest, ACredentialInTheClearThatTheKeychainRefusesLeavesNoFile) {
    secrets->setRefuse(true);
    writeFile(R"({"email":"a@b.c","session":"plain-credential"})");
    EXPECT_EQ(store.account(), (Account{"a@b.c", "plain-credential", std::nullopt}));  // signed in for this run
    EXPECT_FALSE(std::filesystem::exists(file));

    AccountStore bare(nullptr, file, std::string(service));
    writeFile(R"({"email":"a@b.c","session":"plain-credential"})");
    EXPECT_EQ(bare.account(), (Account{"a@b.c", "plain-credential", std::nullopt}));
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(AccountStoreTest, ForgetRemovesCredentialAndFile) {
    store.save({"a@b.c", "cred", std::nullopt});
    EXPECT_TRUE(store.forget());
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(secrets->lookup("session"), SecretLookup::none());
    EXPECT_EQ(store.account(), std::nullopt);
    EXPECT_TRUE(store.forget());  // nothing left
}

// A credential the keychain will not delete: forget says so, and the file goes all the same so that the account
// does not come back once the keychain opens again.
TEST_F(AccountStoreTest, ForgetThatCannotDeleteTheCredentialSaysSoAndSignsOutAllTheSame) {
    for (const bool locked : {true, false}) {
        SCOPED_TRACE(locked ? "locked" : "refusing");
        store.save({"a@b.c", "cred", std::nullopt});
        locked ? secrets->setLocked(true) : secrets->setRefuse(true);
        EXPECT_FALSE(store.forget());
        EXPECT_FALSE(std::filesystem::exists(file));

        secrets->setLocked(false);
        secrets->setRefuse(false);
        EXPECT_EQ(keychainSession(), "cred");
        EXPECT_EQ(store.account(), std::nullopt);
    }
}

TEST(AccountRefreshEffect, AppliesOnlyToTheSessionSignedInNow) {
    const AccountGrant grant{"a@b.c", std::nullopt, std::nullopt};
    using Kind = AccountRefreshEffect::Kind;
    const auto granted = AccountRefresh::granted(grant);
    EXPECT_EQ(AccountRefreshEffect::of(granted, "S", std::string("S")), (AccountRefreshEffect{Kind::grant, grant}));
    EXPECT_EQ(AccountRefreshEffect::of(AccountRefresh::signedOut(), "S", std::string("S")).kind, Kind::signOut);
    EXPECT_EQ(AccountRefreshEffect::of(AccountRefresh::unreachable(), "S", std::string("S")).kind, Kind::ignore);
    for (const auto& refresh : {granted, AccountRefresh::signedOut(), AccountRefresh::unreachable()}) {
        EXPECT_EQ(AccountRefreshEffect::of(refresh, "S", std::string("T")).kind, Kind::ignore);
        EXPECT_EQ(AccountRefreshEffect::of(refresh, "S", std::nullopt).kind, Kind::ignore);
    }
}

TEST(AnswerSubject, AppliesOnlyToAnEqualPresentSubject) {
    EXPECT_FALSE(AnswerSubject::applies(1, std::optional<int>()));
    EXPECT_TRUE(AnswerSubject::applies(1, std::optional<int>(1)));
    EXPECT_FALSE(AnswerSubject::applies(1, std::optional<int>(2)));
}

TEST(AccountGrant, ReadsOnlyCompleteObjects) {
    EXPECT_EQ(AccountGrant::decode(json{{"email", "a@b.c"}}), (AccountGrant{"a@b.c", std::nullopt, std::nullopt}));
    const auto full = json::parse(R"({"email":"","session":"s","unknown":true,
        "paired":[{"id":"1","label":"Desk","platform":"linux","created":"2026-12-16T02:44:57Z"}]})");
    const auto grant = AccountGrant::decode(full);
    ASSERT_TRUE(grant);
    EXPECT_TRUE(grant->isAnonymous());
    EXPECT_EQ(grant->session, "s");
    EXPECT_EQ(grant->paired, (std::vector<PairedComputer>{{"1", "Desk", "linux", "2026-12-16T02:44:57Z"}}));
    EXPECT_EQ(json(*grant), (json::parse(R"({"email":"","session":"s",
        "paired":[{"id":"1","label":"Desk","platform":"linux","created":"2026-12-16T02:44:57Z"}]})")));

    for (const char* text : {R"({"session":"s"})", R"({"email":null})", R"({"email":"a","session":5})",
                             R"({"email":"a","paired":[{"id":"1","label":"Desk","platform":"linux"}]})",
                             R"({"email":"a","paired":{}})", R"([])"})
        EXPECT_EQ(AccountGrant::decode(json::parse(text)), std::nullopt) << text;
}

}  // namespace
}  // namespace tolvex
