#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "Kit/Base/Observed.hpp"
#include "LanguageModels/Prompts.hpp"
#include "Localization/Localizer.hpp"
#include "Settings/SettingsStore.hpp"
#include "State/SettingsRetry.hpp"

namespace tolvex {

// The user's settings as the app keeps them: the store, its writes with their outcome and retries, the counter
// that every write raises, and the readings several windows share. Main thread only.
class SettingsState {
public:
    // How the last write went.
    struct LastSave {
        // "settings.notSaved" with the reason while the last write failed, or "settings.keysKept" with the API keys
        // that it could not delete from the keyring; none after a save that did all it was asked.
        std::optional<std::string> error;
        // Whether the last write failed: the store holds changes that config.json lacks, and a new attempt is due
        // (retry()).
        bool unsaved = false;
        bool operator==(const LastSave&) const = default;
    };

    // Takes over `store`; the failures' texts come from `texts`, and `modelChoiceChanged` runs whenever the assist
    // engine's model choice in the settings differs from the one last seen. All three must outlive the state.
    SettingsState(std::unique_ptr<SettingsStore> store, const Localizer& texts,
                  std::function<void()> modelChoiceChanged);
    SettingsState(const SettingsState&) = delete;
    SettingsState& operator=(const SettingsState&) = delete;

    SettingsStore& store() const { return *store_; }

    // The settings counter, which only ever grows by one; written through setVersion().
    Observed<std::int64_t> version;
    // Stores the counter, told only on a change, and runs the model-choice check at every call, told or not.
    void setVersion(std::int64_t value);
    // Told when the error or the unsaved flag changes.
    Observed<LastSave> lastSave;
    const SettingsRetry& retry() const { return retry_; }

    // Writes the changes to config.json and raises the counter. Answers whether the file was written; when it was
    // not, the changes stay in memory, lastSave says why, a settings interface keeps its draft and the store's
    // settings are written again later (retry()) until a write succeeds. No changes write the store's settings as
    // they are.
    bool save(const SettingsMap& changes);
    // What applies saved settings to the app (the shell sets it), given the keys that changed.
    std::function<void(const std::set<std::string>& keys)> onSaved = [](const std::set<std::string>&) {};

    // The assist engine's model choice last seen by the settings counter.
    const std::optional<std::string>& assistModelChoice() const { return assistModelChoice_; }

    TranslationStyle activeStyle() const;   // "activeStyle", else formal
    TranslationStyle grammarStyle() const;  // "grammarStyle", else direct
    std::string targetLanguage() const;     // "targetLanguage" when a text, else "ru"
    // "historyDays" within 1 ... 365, else 30; 365 while the setting stands in for one lost with its file.
    int historyDays() const;

private:
    void checkAssistModelChoice();

    std::unique_ptr<SettingsStore> store_;
    const Localizer& texts_;
    std::function<void()> modelChoiceChanged_;
    std::optional<std::string> assistModelChoice_;
    SettingsRetry retry_{[this] { return save({}); }};
};

}  // namespace tolvex
