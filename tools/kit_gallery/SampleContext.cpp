/*
 * Fills the sample context from one resource file: the texts, set to English, and the languages
 * listed in its presets.
 */
#include "kit_gallery/SampleContext.hpp"

#include <nlohmann/json.hpp>

#include "Settings/SharedData.hpp"

namespace tolvex {

namespace {

const SharedData& shared() {
    // Loaded on the first call and kept, so both constructor initializers read one copy.
    static const SharedData data(SharedData::resourceFile());
    return data;
}

std::vector<Language> languagesOf(const nlohmann::json& presets) {
    std::vector<Language> languages;
    const auto list = presets.find("SUPPORTED_LANGUAGES");
    // A missing or non-array list gives no languages; a key missing from an entry gives an empty
    // string.
    if (list == presets.end() || !list->is_array()) return languages;
    for (const auto& entry : *list) {
        languages.push_back({entry.value("code", ""), entry.value("name", ""), entry.value("flag", "")});
    }
    return languages;
}

}  // namespace

SampleContext::SampleContext() : t_(shared().texts(), UILanguage::en), languages_(languagesOf(shared().presets())) {}

}  // namespace tolvex
