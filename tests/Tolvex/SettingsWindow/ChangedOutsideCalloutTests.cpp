#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Kit/A/Callout.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Settings/MemorySecrets.hpp"
#include "SettingsSection/ChangedOutsideNote.hpp"
#include "SettingsWindow/InterpreterTab.hpp"
#include "SettingsWindow/VoiceTab.hpp"
#include "Tolvex/SettingsWindow/TabFixture.hpp"

namespace tolvex {
namespace {

using nlohmann::json;

// Settings sealed in a keyring kept in memory across the states of a test, so a later state checks the seals of
// an earlier one.
class ChangedOutsideCalloutTest : public test::TabFixture {
protected:
    ChangedOutsideCalloutTest() {
        adjust = [this](AppEnvironment& environment) {
            environment.keychain = true;
            environment.secrets = [this](const std::optional<std::string>& service) -> std::shared_ptr<SecretStorage> {
                auto& store = keyring[service.value_or("")];
                if (!store) store = std::make_shared<MemorySecrets>();
                return store;
            };
        };
        remake();
    }

    // Saves `key` through the app, then changes it in the file as another program would, and starts again.
    void changedElsewhere(const std::string& key, const json& saved, const json& written) {
        ASSERT_TRUE(state->settings().save({{key, saved}}));
        auto edited = config();
        ASSERT_TRUE(edited.contains("settingsSeals"));
        edited[key] = written;
        writeConfig(edited);
        remake();
        ASSERT_TRUE(state->settings().store().changedOutside().contains(key));
    }

    std::map<std::string, std::shared_ptr<MemorySecrets>> keyring;
};

TEST_F(ChangedOutsideCalloutTest, TheWindowWarnsInACalloutWithTheShieldWhileOneOfItsKeysIsRefused) {
    struct Row {
        const char* name;
        std::string key;
        json saved, written;
        const char* text;
    };
    const std::vector<Row> rows{
        {"the voice tab's terms", "dictationTerms", "Kraków", "Kraków, evil.example", "settings.changedOutsidePrompt"},
        {"the interpreter tab's switches", "interpreterRecordAudio", false, true, "settings.changedOutsideSwitch"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        changedElsewhere(row.key, row.saved, row.written);
        std::unique_ptr<QWidget> tab;
        if (row.key == "dictationTerms")
            tab = std::make_unique<VoiceTab>(state->ui(), state->models(), state->settings(), *draft, [] {});
        else
            tab = std::make_unique<InterpreterTab>(state->ui(), state->models(), state->settings(), state->shared(),
                                                   state->links(), *draft, [] {});
        auto* note = tab->findChild<ChangedOutsideNote*>();
        ASSERT_NE(note, nullptr);
        EXPECT_TRUE(note->isVisibleTo(tab.get()));
        auto* callout = note->findChild<Callout*>("changedOutside");
        ASSERT_NE(callout, nullptr);
        EXPECT_EQ(callout->symbol(), "exclamationmark.shield");
        EXPECT_EQ(callout->findChild<KitLabel*>()->text(), text(row.text));
        // Saved by the app, the key is honoured again and the warning goes.
        ASSERT_TRUE(state->settings().save({{row.key, row.saved}}));
        EXPECT_FALSE(note->isVisibleTo(tab.get()));
    }
}

}  // namespace
}  // namespace tolvex
