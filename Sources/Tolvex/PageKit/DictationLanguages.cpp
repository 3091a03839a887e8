/*
 * Edits the dictation languages held in a settings draft. Both edits read the whole extra list,
 * change the copy and write it back through store().
 */
#include "PageKit/DictationLanguages.hpp"

#include <algorithm>

#include "State/SettingsDraft.hpp"

namespace tolvex::DictationLanguages {

namespace {

void store(SettingsDraft& draft, const std::vector<std::string>& codes) {
    draft.set(std::string(SettingsKeys::dictationExtraLanguages.key), nlohmann::json(codes));
}

}  // namespace

std::vector<std::string> extras(const SettingsMap& values) {
    return SettingsStore::list(values, SettingsKeys::dictationExtraLanguages);
}

void setMain(SettingsDraft& draft, const std::string& code) {
    draft.setText("dictationLanguage", code);
    auto rest = extras(draft.values());
    // Keeps the main language from also being listed as an extra.
    std::erase(rest, code);
    store(draft, rest);
}

void toggleExtra(SettingsDraft& draft, const std::string& code, bool newestFirst) {
    auto codes = extras(draft.values());
    if (std::ranges::find(codes, code) != codes.end())
        std::erase(codes, code);
    else
        codes.insert(newestFirst ? codes.begin() : codes.end(), code);
    store(draft, codes);
}

}  // namespace tolvex::DictationLanguages
