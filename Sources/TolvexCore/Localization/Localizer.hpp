#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "Localization/UILanguage.hpp"

namespace tolvex {

// The UI texts: language code → text key → text.
using UITextTable = std::map<std::string, std::string, std::less<>>;
using UITexts = std::map<std::string, UITextTable, std::less<>>;

// Named values for the "{name}" placeholders of a text, each in its textual form (callers write
// integers in plain decimal, e.g. with std::to_string).
using TextParams = std::map<std::string, std::string, std::less<>>;

// Looks up UI texts by dotted key ("err.whisperStart") in the current interface language, then in
// English, and shows the key itself when neither knows it. A value: copies share the text tables,
// which never change, so copies are cheap and may be used on any thread. The tables are kept in the shared data's
// own form (language code → text key → text), so the app's texts can be the shared data's parsed tree itself.
// The current language is the one asked for only when the texts translate it fully (every English
// key, a plural form counting as there when the language has the key's ".other"); else it is
// English, so texts, numbers and language names never mix two languages.
class Localizer {
public:
    Localizer(const UITexts& texts, UILanguage locale);
    // Over the UI texts of the shared data (SharedData::texts()); entries that are not texts are skipped.
    Localizer(const nlohmann::json& texts, UILanguage locale);
    // The same over tables it shares instead of copying (SharedData::textTables()); none is no texts.
    Localizer(std::shared_ptr<const nlohmann::json> texts, UILanguage locale);

    // The tables as given: entries that are not texts are still there.
    const nlohmann::json& texts() const;
    // The language in use: the one asked for when fully translated, else English.
    UILanguage locale() const { return locale_; }
    void setLocale(UILanguage asked);
    // Whether the texts translate a language fully, so that asking for it makes it the language in use.
    bool translatesFully(UILanguage language) const;

    // The raw text of a key in the current language, else in English; none when neither has it.
    std::optional<std::string> text(std::string_view key) const;
    bool has(std::string_view key) const;

    // The text of a key (the key itself when there is none) with its placeholders filled.
    // With no parameters the template comes back unchanged; a placeholder whose name is not in
    // `params`, or holds anything but letters, digits and "_", stays as written.
    std::string operator()(std::string_view key, const TextParams& params = {}) const;

    // The plural form of a key for a count: the text of key + "." + the count's plural category in
    // the current language, else of key + ".other". Unless `params` holds "n", "n" is the count as
    // the language writes it in decimal style ("1,234" in English).
    std::string plural(std::string_view key, std::int64_t count, TextParams params = {}) const;

private:
    std::shared_ptr<const nlohmann::json> texts_;
    UILanguage locale_;
};

}  // namespace tolvex
