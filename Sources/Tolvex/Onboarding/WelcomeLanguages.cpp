/*
 * Keeps the spoken languages as one main language and a list of others, read from the settings on
 * each call and saved back on each change. The value "auto" stands for no main language, and the
 * methods here treat it as a free place rather than a language.
 */
#include "Onboarding/WelcomeLanguages.hpp"

#include <set>

#include "Kit/Text/LanguageNames.hpp"
#include "State/AppState.hpp"

namespace tolvex {

std::string WelcomeLanguages::mainLanguage() const { return state_.settings().text(SettingsKeys::dictationLanguage); }

std::vector<std::string> WelcomeLanguages::extraLanguages() const {
    auto extras = state_.settings().list(SettingsKeys::dictationExtraLanguages);
    // The stored list may also hold the main language; dropping it keeps it from showing twice.
    // Main "de" with "de", "fr" stored gives just "fr".
    std::erase(extras, mainLanguage());
    return extras;
}

std::vector<std::string> WelcomeLanguages::spoken() const {
    auto extras = extraLanguages();
    const auto main = mainLanguage();
    if (main != "auto") extras.insert(extras.begin(), main);
    return extras;
}

std::string WelcomeLanguages::target() const { return state_.targetLanguage(); }

void WelcomeLanguages::addSpoken(const std::string& code) {
    // The first language fills the free main place, and the stored others are left as they are.
    if (mainLanguage() == "auto") {
        state_.save({{"dictationLanguage", code}});
        return;
    }
    auto extras = extraLanguages();
    extras.push_back(code);
    state_.save({{"dictationExtraLanguages", extras}});
}

void WelcomeLanguages::removeSpoken(const std::string& code, const std::string& main,
                                    const std::vector<std::string>& extras) {
    if (code != main) {
        auto kept = extras;
        std::erase(kept, code);
        state_.save({{"dictationExtraLanguages", kept}});
        return;
    }
    // Removing main "de" with "fr", "it" beside it makes "fr" the main one and leaves "it"; with
    // no others the main one goes back to "auto". Both keys are saved in one call.
    const std::string next = extras.empty() ? "auto" : extras.front();
    const std::vector<std::string> rest = extras.empty() ? extras : std::vector(extras.begin() + 1, extras.end());
    state_.save({{"dictationLanguage", next}, {"dictationExtraLanguages", rest}});
}

std::vector<AMenuEntry> WelcomeLanguages::addMenuEntries() {
    const auto languages = spoken();
    const std::set<std::string> taken(languages.begin(), languages.end());
    std::vector<AMenuEntry> entries;
    int id = 0;
    for (const auto& item : languageItems(state_.ui(), taken)) {
        AMenuEntry entry;
        entry.id = id++;
        entry.title = item.name;
        entry.flag = item.flag;
        // The code is copied into the action, but the object is held by pointer and must outlive
        // the menu's entries.
        entry.action = [this, code = item.code] { addSpoken(code); };
        entries.push_back(std::move(entry));
    }
    return entries;
}

void WelcomeLanguages::setTarget(const std::string& code) { state_.save({{"targetLanguage", code}}); }

}  // namespace tolvex
