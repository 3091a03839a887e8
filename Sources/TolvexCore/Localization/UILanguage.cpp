/*
 * Maps interface languages to their codes and locale tags, picks one from a stored setting or the
 * environment, and keeps the record the toolkit reads. resolve tries the stored code first and
 * falls back to system, which scans a preference list such as the one systemPreferred builds.
 * applyToSystem works apart from that fallback: it replaces one process-wide record, guarded by a
 * mutex, that toolkitLanguage copies out.
 */
#include "Localization/UILanguage.hpp"

#include <mutex>
#include <ostream>

#include "App/AppPaths.hpp"
#include "App/DebugEnvironment.hpp"
#include "Settings/SettingsFile.hpp"
#include "Settings/SettingsStore.hpp"
#include "Text/CaseMapping.hpp"
#include "Text/FieldPrinter.hpp"
#include "Text/Graphemes.hpp"
#include "Text/RawValue.hpp"

namespace tolvex {

namespace {

struct LanguageFacts {
    std::string_view code;
    std::string_view tag;
};

// In the order of UILanguages::allCases.
constexpr std::array<LanguageFacts, 28> facts{{
    {"en", "en-US"}, {"ru", "ru-RU"}, {"uk", "uk-UA"}, {"pl", "pl-PL"}, {"id", "id-ID"}, {"cs", "cs-CZ"},
    {"de", "de-DE"}, {"es", "es-ES"}, {"fr", "fr-FR"}, {"it", "it-IT"}, {"nl", "nl-NL"}, {"pt", "pt-PT"},
    {"vi", "vi-VN"}, {"tr", "tr-TR"}, {"ar", "ar"},    {"hi", "hi-IN"}, {"ko", "ko-KR"}, {"ja", "ja-JP"},
    {"bg", "bg-BG"}, {"da", "da-DK"}, {"el", "el-GR"}, {"fi", "fi-FI"}, {"hr", "hr-HR"}, {"hu", "hu-HU"},
    {"ro", "ro-RO"}, {"sk", "sk-SK"}, {"sl", "sl-SI"}, {"sv", "sv-SE"},
}};

// The enum value is the index, so the table must follow the declaration order of UILanguage: ru is
// 1 and finds "ru-RU". A language inserted in only one of the two would shift the ones after it.
const LanguageFacts& factsOf(UILanguage language) { return facts[static_cast<std::size_t>(language)]; }

std::mutex toolkitLock;
UILanguages::ToolkitLanguage toolkit;  // guarded by toolkitLock

void appendNonEmpty(std::vector<std::string>& list, std::string_view value) {
    if (!value.empty()) list.emplace_back(value);
}

}  // namespace

std::string_view rawValue(UILanguage language) { return factsOf(language).code; }

std::string_view tag(UILanguage language) { return factsOf(language).tag; }

bool isRightToLeft(UILanguage language) { return language == UILanguage::ar; }

namespace UILanguages {

std::optional<UILanguage> fromRawValue(std::string_view raw) { return caseWithRawValue(allCases, raw); }

std::vector<std::string> systemPreferred() {
    std::vector<std::string> preferred;
    std::string_view list;
    auto languages = DebugEnvironment::value("LANGUAGE");
    if (languages) list = *languages;
    while (!list.empty()) {
        auto colon = list.find(':');
        appendNonEmpty(preferred, list.substr(0, colon));
        // With "de:en" the first pass adds "de" and leaves "en"; the second finds no colon, adds
        // the rest and empties the list, which ends the loop.
        list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
    }
    for (auto name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (auto value = DebugEnvironment::value(name)) appendNonEmpty(preferred, *value);
    }
    return preferred;
}

UILanguage system(const std::vector<std::string>& preferred) {
    for (const auto& entry : preferred) {
        // "C.UTF-8" shortens to "c.", matches no code and lets the next entry decide.
        if (auto language = fromRawValue(text::graphemePrefix(text::lowercased(entry), 2))) return *language;
    }
    return UILanguage::en;
}

UILanguage resolve(const std::optional<std::string>& stored, const std::vector<std::string>& preferred) {
    if (stored) {
        // A stored value that matches no code, such as "DE" in capitals, is treated like an absent
        // one.
        if (auto language = fromRawValue(*stored)) return *language;
    }
    return system(preferred);
}

void applyToSystem(const std::optional<std::string>& stored) {
    ToolkitLanguage chosen;
    if (stored) chosen.language = fromRawValue(*stored);
    chosen.rightToLeft = chosen.language && isRightToLeft(*chosen.language);
    // Language and direction are replaced together under the lock, so a reader never gets one from
    // an earlier call and the other from a later one.
    std::lock_guard guard(toolkitLock);
    toolkit = chosen;
}

void applyToSystemFromConfig(const std::filesystem::path& configFile) {
    const auto config = SettingsFile::read(configFile);
    if (config.state != SettingsFile::State::read) return;
    applyToSystem(SettingsStore::text(config.settings, SettingsKeys::uiLanguage));
}

void applyToSystemAtStart() { applyToSystemFromConfig(AppPaths::support() / "config.json"); }

ToolkitLanguage toolkitLanguage() {
    std::lock_guard guard(toolkitLock);
    return toolkit;
}

}  // namespace UILanguages

}  // namespace tolvex

namespace tolvex::UILanguages {

std::ostream& operator<<(std::ostream& out, const ToolkitLanguage& toolkitLanguage) {
    return FieldPrinter(out)("language", toolkitLanguage.language)("rightToLeft", toolkitLanguage.rightToLeft).done();
}

}  // namespace tolvex::UILanguages
