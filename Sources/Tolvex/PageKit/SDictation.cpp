/*
 * Words the languages that dictation listens for, as a short label and as a full sentence. Both
 * functions read the main language first, stop there when it stands for any language, and then
 * take the extra languages without the main one, so that label and sentence agree on which extras
 * there are.
 */
#include "PageKit/SDictation.hpp"

#include <optional>
#include <vector>

#include "Kit/Base/KitContext.hpp"
#include "Kit/Text/LanguageNames.hpp"
#include "Localization/ListText.hpp"
#include "Settings/SettingsStore.hpp"
#include "Text/CaseMapping.hpp"

namespace tolvex::SDictation {

namespace {

// The main language; none for any language.
std::optional<std::string> mainLanguage(const SettingsMap& values) {
    const auto main = SettingsStore::text(values, SettingsKeys::dictationLanguage);
    if (main == "auto") return std::nullopt;
    return main;
}

// The extra languages in their stored order, without those equal to `main`.
std::vector<std::string> extraLanguages(const SettingsMap& values, const std::string& main) {
    auto extras = SettingsStore::list(values, SettingsKeys::dictationExtraLanguages);
    // Drops each entry equal to the main language, so it is not named twice. Extras that repeat
    // one another stay and are counted.
    std::erase(extras, main);
    return extras;
}

}  // namespace

std::string languagesLabel(const SettingsMap& values, const KitContext& context) {
    const auto main = mainLanguage(values);
    if (!main) return context.t()("s.di.any");
    const auto extras = extraLanguages(values, *main);
    auto label = LanguageNames::inInterface(*main, context);
    // With main "de" and the stored extras "en", "de", "fr", two are left and the label ends in "
    // + 2".
    if (!extras.empty()) label += " + " + std::to_string(extras.size());
    return label;
}

std::string languagesDesc(const SettingsMap& values, const KitContext& context) {
    const auto& t = context.t();
    const auto main = mainLanguage(values);
    if (!main) return t("s.di.anyDesc");
    const auto extras = extraLanguages(values, *main);
    if (extras.empty()) return t("s.di.oneDesc", {{"main", LanguageNames::inSentence(*main, context)}});
    std::vector<std::string> names;
    names.reserve(extras.size());
    // Names are made in stored order; joining them is left to ListText, which gets the locale tag
    // for it.
    for (const auto& code : extras) names.push_back(LanguageNames::inSentence(code, context));
    return t("s.di.manyDesc", {{"main", LanguageNames::inSentence(*main, context)},
                               {"rest", ListText::joined(names, context.localeTag())}});
}

}  // namespace tolvex::SDictation
