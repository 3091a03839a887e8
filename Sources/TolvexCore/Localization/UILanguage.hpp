#pragma once

#include <array>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Text/RawValue.hpp"

namespace tolvex {

// An interface language. Its raw value is the two-letter code used as the key of the UI texts.
enum class UILanguage {
    en,
    ru,
    uk,
    pl,
    id,
    cs,
    de,
    es,
    fr,
    it,
    nl,
    pt,
    vi,
    tr,
    ar,
    hi,
    ko,
    ja,
    bg,
    da,
    el,
    fi,
    hr,
    hu,
    ro,
    sk,
    sl,
    sv
};

// The two-letter code: "en", "ru", ...
std::string_view rawValue(UILanguage language);

// The locale identifier for number and date formatting: "en-US", "ru-RU", ..., "ar".
std::string_view tag(UILanguage language);

// Only Arabic is written right to left.
bool isRightToLeft(UILanguage language);

namespace UILanguages {

inline constexpr std::array<UILanguage, 28> allCases{
    UILanguage::en, UILanguage::ru, UILanguage::uk, UILanguage::pl, UILanguage::id, UILanguage::cs, UILanguage::de,
    UILanguage::es, UILanguage::fr, UILanguage::it, UILanguage::nl, UILanguage::pt, UILanguage::vi, UILanguage::tr,
    UILanguage::ar, UILanguage::hi, UILanguage::ko, UILanguage::ja, UILanguage::bg, UILanguage::da, UILanguage::el,
    UILanguage::fi, UILanguage::hr, UILanguage::hu, UILanguage::ro, UILanguage::sk, UILanguage::sl, UILanguage::sv};

// Exactly one of the 28 codes (case-sensitive); anything else gives none.
std::optional<UILanguage> fromRawValue(std::string_view raw);

// The user's preferred languages, in order, from the start-time environment snapshot: the entries of
// LANGUAGE (a colon-separated list), then LC_ALL, LC_MESSAGES and LANG; empty values are skipped.
std::vector<std::string> systemPreferred();

// The first entry of `preferred` whose first two characters, lowercased, are one of our codes
// ("pt_BR.UTF-8" gives pt, "zh-Hans" is skipped); en when none is.
UILanguage system(const std::vector<std::string>& preferred);

// The language of a stored setting value when it is exactly one of our codes, else system(preferred).
UILanguage resolve(const std::optional<std::string>& stored, const std::vector<std::string>& preferred);

// What the toolkit is told about the interface language, recorded once at start for the Qt app:
// the chosen language (none when the setting names none of ours) and whether layouts run right to left.
struct ToolkitLanguage {
    std::optional<UILanguage> language;
    bool rightToLeft = false;
    bool operator==(const ToolkitLanguage&) const = default;
};

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, const ToolkitLanguage& toolkitLanguage);

// Records the language of a stored setting value (none when it matches no code) and right-to-left
// layout for Arabic alone. The process environment (LANGUAGE and the rest) is never changed.
void applyToSystem(const std::optional<std::string>& stored);

// At start, before the settings store exists: reads `configFile` as the store reads it (SettingsFile) and,
// when it holds settings, applies its "uiLanguage" member (absent when it is not a text). A file that cannot
// be read as settings changes nothing and is left where it is. applyToSystemAtStart reads
// AppPaths::support()/config.json.
void applyToSystemFromConfig(const std::filesystem::path& configFile);
void applyToSystemAtStart();

// What applyToSystem recorded last; no language and left to right before the first call.
ToolkitLanguage toolkitLanguage();

}  // namespace UILanguages

}  // namespace tolvex
