#include "PageKit/SChoices.hpp"

#include "LanguageModels/ProviderChoice.hpp"
#include "Localization/Localizer.hpp"
#include "Settings/SettingsStore.hpp"

namespace tolvex::SChoices {

namespace {

// The value of `key`; missing, empty and non-text values read as "default".
std::string storedProvider(const SettingsMap& values, std::string_view key) {
    const auto value = SettingsStore::string(values, key).value_or("");
    return value.empty() ? "default" : value;
}

}  // namespace

std::string provider(const SettingsMap& values, std::string_view key) {
    const auto value = storedProvider(values, key);
    if (value == "default" && key == "dictationProvider") return storedProvider(values, "assistProvider");
    return value;
}

bool unset(const SettingsMap& values, std::string_view key) { return storedProvider(values, key) == "default"; }

bool cloud(const SettingsMap& values, std::string_view key) {
    const auto value = provider(values, key);
    if (value == "default") return makerCloudSelected(values);
    return value != "local";
}

std::vector<DSOption<std::int64_t>> idle(const Localizer& t, const std::vector<std::int64_t>& minutes,
                                         std::string_view minutesKey) {
    std::vector<DSOption<std::int64_t>> choices;
    choices.reserve(minutes.size());
    for (const auto value : minutes) {
        const auto title = value < 0    ? t("idle.never")
                           : value == 0 ? t("idle.now")
                                        : t.plural(std::string(minutesKey), value);
        choices.push_back(DSOption<std::int64_t>::item(value, title));
    }
    return choices;
}

}  // namespace tolvex::SChoices
