#include "State/SourceLanguage.hpp"

#include "Settings/SettingsStore.hpp"

namespace tolvex {

std::string SourceLanguage::chosen(const std::optional<std::string>& stored) {
    return stored.value_or(std::string(detected));
}

std::string SourceLanguage::of(const SettingsStore& settings) { return chosen(settings.string(key)); }

std::string SourceLanguage::of(const SettingsMap& settings) { return chosen(SettingsStore::string(settings, key)); }

std::optional<std::string> SourceLanguage::fixed(const SettingsStore& settings) {
    std::string code = of(settings);
    if (code == detected) return std::nullopt;
    return code;
}

}  // namespace tolvex
