#pragma once

#include <string>
#include <vector>

#include "Kit/Popups/AMenuEntry.hpp"

namespace tolvex {

class KitContext;
class SettingsState;

// The languages step's settings: the spoken languages ("dictationLanguage", "auto" for none, and
// "dictationExtraLanguages") and the translation target ("targetLanguage"). Reads and writes the settings each time.
class WelcomeLanguages {
public:
    explicit WelcomeLanguages(const KitContext& kit, SettingsState& settings) : kit_(kit), settings_(settings) {}

    // The spoken languages: the main one ("auto" for none), the others, and all of them, the main one first.
    std::string mainLanguage() const;
    std::vector<std::string> extraLanguages() const;
    std::vector<std::string> spoken() const;
    std::string target() const;

    // Adds a spoken language: the main one while there is none, else another one.
    void addSpoken(const std::string& code);
    // Removes a spoken language from the `main` and `extras` the step shows; the first other one becomes the main
    // one in its place.
    void removeSpoken(const std::string& code, const std::string& main, const std::vector<std::string>& extras);
    void setTarget(const std::string& code);
    // The add menu's entries: every language without a chip, each adding itself when picked.
    std::vector<AMenuEntry> addMenuEntries();

private:
    const KitContext& kit_;
    SettingsState& settings_;
};

}  // namespace tolvex
