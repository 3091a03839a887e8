#include <gtest/gtest.h>

#include "Cloud/CloudAccess.hpp"
#include "LanguageModels/ProviderChoice.hpp"

namespace tolvex {
namespace {

using nlohmann::json;

// Sets the maker's credential for one test and clears it after.
class WithCredential {
public:
    explicit WithCredential(bool present) { CloudAccess::set("https://cloud.example", present ? "pass" : ""); }
    ~WithCredential() { CloudAccess::set("", std::nullopt); }
};

SettingsMap settings(const json& object) { return object.get<SettingsMap>(); }

TEST(ProviderChoice, Names) {
    EXPECT_EQ(ModelSourceName::local, "Tolvex Offline");
    EXPECT_EQ(ModelSourceName::cloud, "Tolvex Cloud");
    EXPECT_EQ(cloudPresetPrefix, "cloud:");
    EXPECT_EQ(apiProviderFor(settings({{"apiProvider", "local"}})), "cloud");
}

TEST(ProviderChoice, MakerCloudSelected) {
    EXPECT_TRUE(makerCloudSelected(settings({{"apiProvider", "cloud"}})));
    EXPECT_TRUE(makerCloudSelected(settings({{"apiProvider", "cloud"}, {"activeCloudPreset", 5}})));
    EXPECT_TRUE(makerCloudSelected(settings({{"apiProvider", "cloud"}, {"activeCloudPreset", "tolvex"}})));
    EXPECT_FALSE(makerCloudSelected(settings({{"apiProvider", "cloud"}, {"activeCloudPreset", "openrouter"}})));
    EXPECT_FALSE(makerCloudSelected(settings({{"apiProvider", "local"}})));
    EXPECT_FALSE(makerCloudSelected(settings({{"activeCloudPreset", "tolvex"}})));
    EXPECT_FALSE(makerCloudSelected(settings({{"apiProvider", true}})));
}

TEST(ProviderChoice, HasCloudKeyOnlyForTheMakersPresetWithACredential) {
    const auto other = settings({{"activeCloudPreset", "openrouter"}});
    {
        WithCredential credential(true);
        EXPECT_TRUE(hasCloudKey({}, std::nullopt));
        EXPECT_TRUE(hasCloudKey({}, "tolvex"));
        EXPECT_FALSE(hasCloudKey({}, "openrouter"));
        EXPECT_FALSE(hasCloudKey(other, std::nullopt));
        EXPECT_TRUE(hasCloudKey(other, "tolvex"));
    }
    WithCredential none(false);
    EXPECT_FALSE(hasCloudKey({}, "tolvex"));
}

struct Resolution {
    std::optional<std::string> provider;
    bool selected;  // the maker's cloud is the selected provider
    bool key;       // its credential is present
    bool ready, usable, fallback;
    std::string expected;
};

TEST(ProviderChoice, ResolveProvider) {
    const std::vector<Resolution> cases = {
        // 1: local and both
        {"local", false, true, true, true, false, "local"},
        // local stays local, whatever the credential and the model: signing in moves nothing set to this computer
        {"local", false, true, true, false, false, "local"},
        {"local", false, false, true, false, false, "local"},
        {"local", true, true, false, false, true, "local"},
        // following the main provider while it is local: local, signed in or not
        {"default", false, true, false, false, true, "local"},
        {std::nullopt, false, true, false, true, false, "local"},
        // 5 before 6: local asked for, selected, no credential, no fallback
        {"local", true, false, false, false, false, "local"},
        // 2: the maker's cloud asked for by name
        {"cloud", false, true, true, true, true, "cloud"},
        {"cloud:tolvex", false, true, false, false, true, "cloud"},
        {"cloud", false, false, true, true, true, "local"},
        {"cloud", false, false, true, true, false, "cloud"},
        // the cloud chosen, no credential, no local model that can do it: the cloud's road, which asks for a sign-in
        {"cloud:tolvex", false, false, false, false, true, "cloud"},
        {"cloud", false, false, true, false, true, "cloud"},
        {"default", true, false, false, false, true, "cloud"},
        // 3: selected with a credential
        {"default", true, true, true, true, true, "cloud"},
        {std::nullopt, true, true, false, false, false, "cloud"},
        // 4: a local fallback takes the fallback
        {"default", true, false, true, true, true, "local"},
        {"cloud:openrouter", false, true, false, true, true, "cloud"},
        {"default", false, false, false, false, true, "local"},
        // 6: selected without a credential and no fallback
        {"default", true, false, true, true, false, "cloud"},
        // 7: the fallback
        {"default", false, true, true, true, false, "local"},
        {"default", false, true, false, true, false, "local"},
        // another preset: the fallback
        {"cloud:openrouter", false, true, true, true, false, "local"},
        {"cloud:openrouter", false, false, false, false, true, "local"},
        {std::nullopt, false, false, false, false, false, "local"},
    };
    for (const auto& c : cases) {
        WithCredential credential(c.key);
        const auto map = c.selected ? settings({{"apiProvider", "cloud"}}) : settings({{"apiProvider", "local"}});
        EXPECT_EQ(resolveProvider(c.provider, map, c.ready, c.usable, c.fallback), c.expected)
            << c.provider.value_or("(none)") << " selected " << c.selected << " key " << c.key << " ready " << c.ready
            << " usable " << c.usable << " fallback " << c.fallback;
    }
}

TEST(ProviderChoice, SignInIsNeededOnlyForTheCloudWithoutACredential) {
    {
        WithCredential credential(true);
        EXPECT_FALSE(needsCloudSignIn("cloud"));
    }
    WithCredential none(false);
    EXPECT_TRUE(needsCloudSignIn("cloud"));
    EXPECT_FALSE(needsCloudSignIn("local"));
}

}  // namespace
}  // namespace tolvex
