#pragma once

#include <limits>
#include <span>
#include <string_view>

namespace tolvex {

// The stored on/off settings, each once. A switch holds the JSON value true or false; the effective value (stored,
// else the shipped default) counts only when it is a JSON boolean. Anything else, the number 1, the text "true" or
// a key missing everywhere, reads as `otherwise`, so every page, window and service reads a switch alike.
// SettingsStore::flag and SettingsDraft::flag are the readers, as text, number, integer and list are of the texts,
// numbers and lists; scripts/settings-readers refuses any other reading.
namespace SettingsKeys {

struct Switch {
    std::string_view key;
    bool otherwise;  // the reading when no JSON boolean is stored or shipped
};

// A stored text (SettingsTexts.hpp lists them). The effective value counts when it is a JSON string, is one of
// `allowed` (when there are any) and is not empty where `emptyCounts` is false; anything else reads as `otherwise`.
struct TextSetting {
    std::string_view key;
    std::string_view otherwise;
    std::span<const std::string_view> allowed = {};
    bool emptyCounts = true;
};

// A stored number (SettingsNumbers.hpp lists them). The effective value counts when it is a finite JSON number
// (never a Boolean), above 0 where `positiveOnly`; it is then held to lower ... upper. Anything else reads as
// `otherwise`.
struct NumberSetting {
    std::string_view key;
    double otherwise;
    double lower = -std::numeric_limits<double>::infinity();
    double upper = std::numeric_limits<double>::infinity();
    bool positiveOnly = false;
};

// A stored list of texts (SettingsLists.hpp lists them). The effective value counts when it is a JSON array of texts
// only; its empty texts name nothing and are left out. Anything else reads as no items.
struct ListSetting {
    std::string_view key;
};

inline constexpr Switch capacityOffers{"capacityOffers", false};  // shipped on: offers only while true
inline constexpr Switch dictationCleanup{"dictationCleanup", true};
inline constexpr Switch dictationEnabled{"dictationEnabled", false};
inline constexpr Switch dictationLivePreview{"dictationLivePreview", false};
inline constexpr Switch enableGrammarFix{"enableGrammarFix", false};
inline constexpr Switch enableNextWordPrediction{"enableNextWordPrediction", false};
inline constexpr Switch historyDictations{"historyDictations", true};
inline constexpr Switch historyEnabled{"historyEnabled", false};
inline constexpr Switch historyOtherApps{"historyOtherApps", false};
inline constexpr Switch interpreterAlwaysOnTop{"interpreterAlwaysOnTop", true};
inline constexpr Switch interpreterAutoScroll{"interpreterAutoScroll", true};
inline constexpr Switch interpreterDuckOriginal{"interpreterDuckOriginal", true};
inline constexpr Switch interpreterHideFromSharing{"interpreterHideFromSharing", true};
inline constexpr Switch interpreterHighlightWord{"interpreterHighlightWord", true};
inline constexpr Switch interpreterRecordAudio{"interpreterRecordAudio", false};
inline constexpr Switch interpreterSaveSessions{"interpreterSaveSessions", false};
inline constexpr Switch interpreterShowDraft{"interpreterShowDraft", false};
inline constexpr Switch interpreterShowSource{"interpreterShowSource", true};
inline constexpr Switch interpreterTtsEnabled{"interpreterTtsEnabled", false};
inline constexpr Switch recentLanguages{"recentLanguages", false};
inline constexpr Switch updateCheck{"updateCheck", false};
inline constexpr Switch welcomeDone{"welcomeDone", false};
// Marks of changes the app made once to old settings; the app itself writes them true.
inline constexpr Switch interpreterDraftOffApplied{"interpreterDraftOffApplied", false};
inline constexpr Switch interpreterExtraVoiceOffApplied{"interpreterExtraVoiceOffApplied", false};
inline constexpr Switch interpreterOneChoiceOnce{"interpreterOneChoiceOnce", false};

}  // namespace SettingsKeys

}  // namespace tolvex
