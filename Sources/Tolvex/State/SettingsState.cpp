#include "State/SettingsState.hpp"

#include <system_error>
#include <utility>

#include "App/DebugLog.hpp"
#include "Localization/FileFailures.hpp"
#include "TextEngine/Assist/AssistEngine.hpp"

namespace tolvex {

namespace {

// Why config.json could not be written, in the user's words: the file system's words and the file's path are for
// the log only.
std::string settingsFailure(const std::exception& error, const Localizer& t) {
    const auto* system = dynamic_cast<const std::system_error*>(&error);
    const auto named = system ? FileFailures::named(system->code(), t) : std::nullopt;
    return named.value_or(t("settings.reason.other"));
}

}  // namespace

SettingsState::SettingsState(std::unique_ptr<SettingsStore> store, const Localizer& texts,
                             std::function<void()> modelChoiceChanged)
    : store_(std::move(store)), texts_(texts), modelChoiceChanged_(std::move(modelChoiceChanged)) {}

void SettingsState::setVersion(std::int64_t value) {
    version.set(value);
    checkAssistModelChoice();
}

bool SettingsState::save(const SettingsMap& changes) {
    bool written = true;
    std::optional<std::string> problem;
    try {
        store_->save(changes);
    } catch (const SettingsStore::KeysKept& kept) {
        // config.json was written; only API keys that could not be deleted stay as they were, and the user must know.
        debugLog(
            "AppState", [&] { return std::string(kept.what()); }, true);
        problem = texts_("settings.keysKept", {{"names", kept.listed()}});
    } catch (const std::exception& error) {
        written = false;
        debugLog(
            "AppState", [&] { return std::string("settings not saved: ") + error.what(); }, true);
        problem = texts_("settings.notSaved", {{"reason", settingsFailure(error, texts_)}});
    }
    if (written)
        retry_.succeeded();
    else
        retry_.failed();
    lastSave.set({std::move(problem), !written});
    setVersion(version() + 1);
    return written;
}

void SettingsState::checkAssistModelChoice() {
    auto choice = AssistEngine::modelChoice(store_->all());
    if (assistModelChoice_ == choice) return;
    assistModelChoice_ = std::move(choice);
    modelChoiceChanged_();
}

TranslationStyle SettingsState::activeStyle() const {
    return TranslationStyles::fromRawValue(store_->text(SettingsKeys::activeStyle)).value_or(TranslationStyle::formal);
}

TranslationStyle SettingsState::grammarStyle() const {
    return TranslationStyles::fromRawValue(store_->text(SettingsKeys::grammarStyle)).value_or(TranslationStyle::direct);
}

std::string SettingsState::targetLanguage() const { return store_->text(SettingsKeys::targetLanguage); }

int SettingsState::historyDays() const {
    // While the default stands in for a choice lost with an unreadable settings file, nothing is pruned that the
    // user may have chosen to keep.
    if (store_->provisional(SettingsKeys::historyDays.key)) return static_cast<int>(SettingsKeys::historyDays.upper);
    return static_cast<int>(store_->integer(SettingsKeys::historyDays));
}

}  // namespace tolvex
