#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Settings/SettingsSecrets.hpp"
#include "Settings/SettingsTexts.hpp"

namespace tolvex {

class SettingsStore;

// The language a translation names as its source, kept under "sourceLanguage": "auto" while the language is detected
// from the text (also when no language is stored there), else the one language every text is translated from. The
// settings' switch, the translate page and the quick panel all read it here.
class SourceLanguage {
public:
    static constexpr std::string_view key = SettingsKeys::sourceLanguage.key;
    static constexpr std::string_view detected = SettingsKeys::sourceLanguage.otherwise;

    // The stored choice: a language code, or "auto".
    static std::string of(const SettingsStore& settings);
    static std::string of(const SettingsMap& settings);
    // The language the user fixed; none while it is detected.
    static std::optional<std::string> fixed(const SettingsStore& settings);
};

}  // namespace tolvex
