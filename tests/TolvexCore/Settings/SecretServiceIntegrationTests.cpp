#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <thread>

#include "Settings/KeychainSecrets.hpp"
#include "Settings/SettingsSeal.hpp"
#include "Settings/SettingsStore.hpp"
#include "support/SecretServiceFixture.hpp"
#include "support/TestPaths.hpp"

// KeychainSecrets and the settings store against a real gnome-keyring on a private session bus.
namespace tolvex {
namespace {

using nlohmann::json;
using test::SecretServiceFixture;
using test::TempDir;

constexpr const char* testService = "com.tolvex.test";

// What secret-tool (another client of the same service) lists for one account.
std::string listedItems(const TempDir& folder, const std::string& service, const std::string& account) {
    test::ChildProcess tool("secret-tool", {"search", "--all", "service", service, "account", account},
                            {.environment = {}, .output = folder / "secret-tool.txt"});
    tool.wait();
    return test::readFile(folder / "secret-tool.txt");
}

// Runs the call and tells whether it came back within the store's limit on one call (with a margin for a busy
// machine); a frozen service otherwise holds each bus call for the bus's own 25 seconds, a prompt for good.
template <class Call>
testing::AssertionResult withinCallLimit(Call call) {
    const auto start = std::chrono::steady_clock::now();
    call();
    const auto took = std::chrono::steady_clock::now() - start;
    if (took <= platform::SecretServiceStore::callLimit + std::chrono::seconds(5)) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "took " << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                                       << " ms";
}

std::size_t countOf(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// The Unlock calls that the Secret Service is asked for on the fixture's bus, as a bus monitor sees them.
class UnlockCalls {
public:
    UnlockCalls() { awaitMarker(); }  // the monitor sees nothing before it has joined the bus

    // The calls seen so far: a search for a new marker account goes after them on the bus, so once the
    // monitor has printed the marker it has printed them all.
    std::size_t count() {
        awaitMarker();
        return countOf(test::readFile(log_), "member=Unlock\n");
    }

private:
    void awaitMarker() {
        const std::string marker = "monitor-marker-" + std::to_string(++markers_);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (test::readFile(log_).find(marker) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("the bus monitor saw nothing");
            KeychainSecrets(testService).lookup(marker);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    TempDir folder_;
    std::filesystem::path log_ = folder_ / "calls.log";
    test::ChildProcess monitor_{"dbus-monitor",
                                {"--session", "type='method_call',interface='org.freedesktop.Secret.Service'"},
                                {.environment = {}, .output = log_}};
    int markers_ = 0;
};

class SecretServiceTest : public testing::Test {
protected:
    SecretServiceFixture service;
    KeychainSecrets store{testService};
    TempDir folder;
};

TEST_F(SecretServiceTest, SetReplacesTheOneItemOfAName) {
    ASSERT_TRUE(store.set("a", "name"));
    ASSERT_TRUE(store.set("b", "name"));
    EXPECT_EQ(store.lookup("name"), SecretLookup::found("b"));
    const auto listed = listedItems(folder, testService, "name");
    EXPECT_EQ(countOf(listed, "label = "), 1u) << listed;
    EXPECT_NE(listed.find("label = Tolvex: name"), std::string::npos) << listed;
}

TEST_F(SecretServiceTest, LookupTellsTextsFromMissingItems) {
    ASSERT_TRUE(store.set("", "empty"));
    ASSERT_TRUE(store.set("zażółć 🎙 日本", "unicode"));
    EXPECT_EQ(store.lookup("empty"), SecretLookup::found(""));
    EXPECT_EQ(store.lookup("unicode"), SecretLookup::found("zażółć 🎙 日本"));
    EXPECT_EQ(store.lookup("never"), SecretLookup::none());
}

TEST_F(SecretServiceTest, ItemThatIsNotTextReadsAsNone) {
    std::ofstream(folder / "bytes", std::ios::binary) << "\xff\xfe\x80 binary";
    test::ChildProcess tool("sh", {"-c",
                                   "exec secret-tool store --label=raw xdg:schema com.tolvex.app.Secret service \"$1\" "
                                   "account raw < \"$2\"",
                                   "sh", testService, (folder / "bytes").string()});
    ASSERT_EQ(tool.wait(), 0);
    ASSERT_NE(listedItems(folder, testService, "raw").find("label = raw"), std::string::npos);
    EXPECT_EQ(store.lookup("raw"), SecretLookup::none());
    EXPECT_EQ(store.all(), Secrets{});
}

TEST_F(SecretServiceTest, AllListsEveryNameOfItsServiceOnly) {
    KeychainSecrets other("com.tolvex.test.other");
    ASSERT_TRUE(other.set("elsewhere", "cloudApiKey"));
    EXPECT_EQ(store.all(), Secrets{});  // empty, and readable

    ASSERT_TRUE(store.set("x", "cloudApiKey"));
    ASSERT_TRUE(store.set("y", "providerConfigs.p.apiKey"));
    ASSERT_TRUE(store.set("z", "apiKey"));
    EXPECT_EQ(store.all(), (Secrets{{"cloudApiKey", "x"}, {"providerConfigs.p.apiKey", "y"}, {"apiKey", "z"}}));

    UnlockCalls unlocks;
    EXPECT_TRUE(store.remove("apiKey"));
    EXPECT_TRUE(store.remove("never"));
    EXPECT_EQ(store.all(), (Secrets{{"cloudApiKey", "x"}, {"providerConfigs.p.apiKey", "y"}}));
    EXPECT_TRUE(store.removeAll());
    EXPECT_EQ(store.all(), Secrets{});
    EXPECT_EQ(unlocks.count(), 0u) << "an unlocked keyring is not asked to unlock";
    EXPECT_EQ(other.lookup("cloudApiKey"), SecretLookup::found("elsewhere"));
}

// A locked keyring must never read as an empty one, and a refused write keeps the old secret.
TEST_F(SecretServiceTest, LockedKeyringIsUnreachableNeverEmpty) {
    ASSERT_TRUE(store.set("old", "name"));
    service.lockKeyring();

    EXPECT_EQ(store.lookup("name"), SecretLookup::unreachable());
    EXPECT_EQ(store.lookup("never"), SecretLookup::none());  // a search that includes locked items found nothing
    EXPECT_EQ(store.all(), std::nullopt);
    EXPECT_FALSE(store.set("new", "name"));

    service.stopKeyring();
    service.startKeyring();  // unlocked again by its password
    EXPECT_EQ(store.lookup("name"), SecretLookup::found("old"));
}

// Deleting from a locked keyring asks it once to unlock (here nobody can answer, so it stays locked), deletes
// nothing, and says so: the item is there again once the keyring is unlocked.
TEST_F(SecretServiceTest, DeletingFromALockedKeyringFailsAndKeepsTheItem) {
    struct Case {
        const char* name;
        std::function<bool()> erase;
    };
    const Case cases[] = {
        {"remove", [&] { return store.remove("name"); }},
        {"removeAll", [&] { return store.removeAll(); }},
    };
    for (const auto& [name, erase] : cases) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(store.set("old", "name"));
        service.lockKeyring();
        UnlockCalls unlocks;
        EXPECT_FALSE(erase());
        EXPECT_EQ(unlocks.count(), 1u);

        service.stopKeyring();
        service.startKeyring();  // unlocked again by its password
        EXPECT_EQ(store.lookup("name"), SecretLookup::found("old"));
    }
}

// A keyring that keeps its name on the bus but answers nothing: every call gives up in time as unreachable,
// and what it held is there again once it answers.
TEST_F(SecretServiceTest, FrozenKeyringIsUnreachableInTimeAndLosesNothing) {
    ASSERT_TRUE(store.set("old", "name"));
    service.freezeKeyring();

    EXPECT_TRUE(withinCallLimit([&] { EXPECT_EQ(store.lookup("name"), SecretLookup::unreachable()); }));
    EXPECT_TRUE(withinCallLimit([&] { EXPECT_EQ(store.all(), std::nullopt); }));
    EXPECT_TRUE(withinCallLimit([&] { EXPECT_FALSE(store.set("new", "name")); }));
    EXPECT_TRUE(withinCallLimit([&] { EXPECT_FALSE(store.remove("name")); }));

    service.thawKeyring();
    EXPECT_EQ(store.lookup("name"), SecretLookup::found("old"));
}

TEST(SecretServiceMissing, NoServiceOnTheBusIsUnreachableUntilItComes) {
    SecretServiceFixture service(SecretServiceFixture::Start::busOnly);
    KeychainSecrets store{testService};
    EXPECT_EQ(store.lookup("name"), SecretLookup::unreachable());
    EXPECT_EQ(store.all(), std::nullopt);
    EXPECT_FALSE(store.set("a", "name"));
    EXPECT_FALSE(store.remove("name"));
    EXPECT_FALSE(store.removeAll());

    service.startKeyring();
    EXPECT_TRUE(store.set("a", "name"));
    EXPECT_EQ(store.lookup("name"), SecretLookup::found("a"));
}

TEST(SecretServiceMissing, NoBusAtAllIsUnreachable) {
    TempDir folder;
    test::ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (folder / "no-bus").string());
    KeychainSecrets store{testService};
    EXPECT_EQ(store.lookup("name"), SecretLookup::unreachable());
    EXPECT_EQ(store.all(), std::nullopt);
    EXPECT_FALSE(store.set("a", "name"));
}

// --- The settings store over the keyring --------------------------------------------------------

const SettingsMap defaults = json::parse(R"({"cloudApiKey": "", "interpreterRecordAudio": false,
                                              "dictationTerms": "", "theme": "light"})")
                                 .get<SettingsMap>();

class SettingsOverKeyringTest : public SecretServiceTest {
protected:
    std::unique_ptr<SettingsStore> open() {
        return std::make_unique<SettingsStore>(folder / "config.json", defaults, apiKeys, seals);
    }
    std::string fileText() const { return test::readFile(folder / "config.json"); }

    std::shared_ptr<KeychainSecrets> apiKeys = std::make_shared<KeychainSecrets>(KeychainSecrets::apiKeysService);
    std::shared_ptr<KeychainSecrets> seals = std::make_shared<KeychainSecrets>(KeychainSecrets::settingsService);
};

TEST_F(SettingsOverKeyringTest, KeysAndSealKeyLiveInTheKeyringOnly) {
    std::ofstream(folder / "config.json") << R"({"cloudApiKey": "sk-live-1", "interpreterRecordAudio": true,
                                               "providerConfigs": {"p": {"apiKey": "sk-p-2"}}})";
    auto store = open();
    EXPECT_TRUE(store->flag(SettingsKeys::interpreterRecordAudio));
    EXPECT_TRUE(store->unsavedSecrets().empty());
    EXPECT_EQ(fileText().find("sk-"), std::string::npos) << fileText();
    EXPECT_EQ(apiKeys->lookup("cloudApiKey"), SecretLookup::found("sk-live-1"));
    EXPECT_EQ(apiKeys->lookup("providerConfigs.p.apiKey"), SecretLookup::found("sk-p-2"));
    const auto key = seals->lookup(std::string(SettingsSeal::keyAccount)).value();
    ASSERT_TRUE(key);
    EXPECT_EQ(fileText().find(*key), std::string::npos);

    auto next = open();
    EXPECT_EQ(next->string("cloudApiKey"), "sk-live-1");
    EXPECT_EQ(next->all()["providerConfigs"]["p"]["apiKey"], "sk-p-2");
    EXPECT_TRUE(next->flag(SettingsKeys::interpreterRecordAudio));
    EXPECT_TRUE(next->changedOutside().empty());
}

TEST_F(SettingsOverKeyringTest, LockedKeyringAtStartIsWaitedFor) {
    open()->save(json::parse(R"({"cloudApiKey": "sk-kept-1", "dictationTerms": "Tolvex"})").get<SettingsMap>());
    const auto key = seals->lookup(std::string(SettingsSeal::keyAccount));
    ASSERT_EQ(key.kind, SecretLookup::Kind::found);
    service.lockKeyring();

    auto store = open();
    EXPECT_EQ(store->string("dictationTerms"), "");  // not checkable yet: the default
    EXPECT_TRUE(store->changedOutside().empty());
    EXPECT_EQ(store->string("cloudApiKey"), "");  // not readable yet
    EXPECT_FALSE(store->recheckSeals());

    service.stopKeyring();
    service.startKeyring();
    EXPECT_TRUE(store->recheckSeals());
    EXPECT_EQ(store->string("dictationTerms"), "Tolvex");
    EXPECT_EQ(store->string("cloudApiKey"), "sk-kept-1");
    EXPECT_EQ(seals->lookup(std::string(SettingsSeal::keyAccount)), key);  // never replaced
}

// The settings store at start over a frozen keyring: it opens without waiting for the keyring at every call, and
// a key saved meanwhile is reported unsaved and stays in the owner-only file, as with a locked one.
TEST_F(SettingsOverKeyringTest, FrozenKeyringAtStartIsNotWaitedFor) {
    service.freezeKeyring();
    const auto start = std::chrono::steady_clock::now();
    auto store = open();
    store->save(json::parse(R"({"cloudApiKey": "sk-unsaved-1", "dictationTerms": "Tolvex"})").get<SettingsMap>());
    // The first call waits its limit, the later ones only until the stalled service misses a short ping.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2 * platform::SecretServiceStore::callLimit);
    EXPECT_EQ(store->unsavedSecrets(), std::set<std::string>{"cloudApiKey"});
    EXPECT_EQ(store->string("cloudApiKey"), "sk-unsaved-1");
    EXPECT_EQ(json::parse(fileText())["cloudApiKey"], "sk-unsaved-1");
}

// An emptied key that the locked keyring does not delete: the save says so, and the next start shows it still.
TEST_F(SettingsOverKeyringTest, KeyTheLockedKeyringKeepsIsReportedAndStays) {
    open()->save(json::parse(R"({"cloudApiKey": "sk-kept-1"})").get<SettingsMap>());
    auto store = open();
    service.lockKeyring();
    try {
        store->save(json::parse(R"({"cloudApiKey": ""})").get<SettingsMap>());
        ADD_FAILURE() << "the save did not say the key was kept";
    } catch (const SettingsStore::KeysKept& kept) {
        EXPECT_EQ(kept.names(), std::set<std::string>{"cloudApiKey"});
    }
    EXPECT_EQ(store->string("cloudApiKey"), "sk-kept-1");

    service.stopKeyring();
    service.startKeyring();
    EXPECT_EQ(open()->string("cloudApiKey"), "sk-kept-1");
}

// A key the locked keyring refuses stays in the owner-only file, and moves into the keyring once it takes it.
TEST_F(SettingsOverKeyringTest, KeyTheKeyringRefusesIsReportedAndKeptInTheFileUntilItTakesIt) {
    service.lockKeyring();
    auto store = open();
    store->save(json::parse(R"({"cloudApiKey": "sk-unsaved-1"})").get<SettingsMap>());
    EXPECT_EQ(store->unsavedSecrets(), std::set<std::string>{"cloudApiKey"});
    EXPECT_EQ(store->string("cloudApiKey"), "sk-unsaved-1");
    EXPECT_EQ(json::parse(fileText())["cloudApiKey"], "sk-unsaved-1");
    EXPECT_EQ(test::fileMode(folder / "config.json"), 0600u);

    service.stopKeyring();
    service.startKeyring();
    EXPECT_EQ(open()->string("cloudApiKey"), "sk-unsaved-1");
    EXPECT_EQ(fileText().find("sk-"), std::string::npos) << fileText();
}

}  // namespace
}  // namespace tolvex
