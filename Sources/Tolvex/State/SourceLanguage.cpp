#include "State/SourceLanguage.hpp"

#include "Settings/SettingsStore.hpp"

namespace tolvex {

std::string SourceLanguage::of(const SettingsStore& settings) { return settings.text(SettingsKeys::sourceLanguage); }

std::string SourceLanguage::of(const SettingsMap& settings) {
    return SettingsStore::text(settings, SettingsKeys::sourceLanguage);
}

std::optional<std::string> SourceLanguage::fixed(const SettingsStore& settings) {
    std::string code = of(settings);
    if (code == detected) return std::nullopt;
    return code;
}

}  // namespace tolvex
