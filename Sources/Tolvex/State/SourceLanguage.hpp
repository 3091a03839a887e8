#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Settings/SettingsSecrets.hpp"

namespace tolvex {

class SettingsStore;

// The language a translation names as its source, kept under "sourceLanguage": "auto" while the language is detected
// from the text (also when no text is stored there), else the one language every text is translated from. The
// settings' switch, the translate page and the quick panel all read it here.
class SourceLanguage {
public:
    static constexpr std::string_view key = "sourceLanguage";
    static constexpr std::string_view detected = "auto";

    // The stored choice: a language code, or "auto".
    static std::string of(const SettingsStore& settings);
    static std::string of(const SettingsMap& settings);
    // The language the user fixed; none while it is detected.
    static std::optional<std::string> fixed(const SettingsStore& settings);

private:
    static std::string chosen(const std::optional<std::string>& stored);
};

}  // namespace tolvex
