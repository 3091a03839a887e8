/*
 * Turns stored provider settings into the choice they stand for, and idle minutes into menu
 * options. The provider questions start from storedProvider(), so an empty value and "default"
 * count as the same thing throughout. provider() and cloud() follow a default onwards, while
 * unset() looks at the setting's own value.
 */
#include "PageKit/SChoices.hpp"

#include "LanguageModels/ProviderChoice.hpp"
#include "Localization/Localizer.hpp"
#include "Settings/SettingsStore.hpp"

namespace tolvex::SChoices {

namespace {

// The setting's text; one that reads empty (missing, empty, not a text) is "default".
std::string storedProvider(const SettingsMap& values, const SettingsKeys::TextSetting& setting) {
    const auto value = SettingsStore::text(values, setting);
    return value.empty() ? "default" : value;
}

}  // namespace

std::string provider(const SettingsMap& values, const SettingsKeys::TextSetting& setting) {
    const auto value = storedProvider(values, setting);
    // One step only: with dictation empty and assist "local" this gives "local", while unset()
    // still says true for dictation. If assist is empty too, the result stays "default".
    if (value == "default" && setting.key == SettingsKeys::dictationProvider.key)
        return storedProvider(values, SettingsKeys::assistProvider);
    return value;
}

bool unset(const SettingsMap& values, const SettingsKeys::TextSetting& setting) {
    return storedProvider(values, setting) == "default";
}

bool cloud(const SettingsMap& values, const SettingsKeys::TextSetting& setting) {
    const auto value = provider(values, setting);
    // "default" names no provider, so the main provider decides here.
    if (value == "default") return makerCloudSelected(values);
    return value != "local";
}

std::vector<DSOption<std::int64_t>> idle(const Localizer& t, const std::vector<std::int64_t>& minutes,
                                         std::string_view minutesKey) {
    std::vector<DSOption<std::int64_t>> choices;
    choices.reserve(minutes.size());
    for (const auto value : minutes) {
        // Negative values and zero are tested first because they have words of their own; the
        // plural form gets positive counts alone.
        const auto title = value < 0    ? t("idle.never")
                           : value == 0 ? t("idle.now")
                                        : t.plural(std::string(minutesKey), value);
        choices.push_back(DSOption<std::int64_t>::item(value, title));
    }
    return choices;
}

}  // namespace tolvex::SChoices
