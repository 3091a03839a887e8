#include "SettingsSection/AppearanceChoices.hpp"

#include <QGuiApplication>

#include <cmath>
#include <optional>

#include "Localization/UILanguage.hpp"
#include "Settings/SharedData.hpp"
#include "State/InterfaceState.hpp"
#include "State/SettingsDraft.hpp"
#include "State/SettingsState.hpp"

namespace tolvex::AppearanceChoices {

namespace {

using nlohmann::json;

// The text under `key` of an entry of the language list; empty when it is missing.
std::string entryText(const json& entry, const char* key) {
    const auto found = entry.find(key);
    return found != entry.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// The name the shared data's language list gives the interface language the system would give; "English" when
// the list does not hold it.
std::string systemLanguageName(const SharedData& shared) {
    const std::string code(rawValue(UILanguages::system(UILanguages::systemPreferred())));
    for (const auto& entry : shared.locales())
        if (entryText(entry, "code") == code) return entryText(entry, "name");
    return "English";
}

// The flag of the app's first language whose code is the first two letters of `code`; none when it has no flag.
std::optional<std::string> flagOf(const KitContext& kit, const std::string& code) {
    const std::string language = code.substr(0, 2);
    for (const auto& known : kit.languages())
        if (known.code == language) return known.flag.empty() ? std::nullopt : std::optional(known.flag);
    return std::nullopt;
}

}  // namespace

const std::vector<double>& opacities() {
    static const std::vector<double> steps = [] {
        std::vector<double> made;
        for (double value = SettingsKeys::hudOpacity.lower; value < 1.0001; value += opacityStep)
            made.push_back(std::round(value * 100) / 100);
        return made;
    }();
    return steps;
}

double nearestOpacity(double value) {
    double kept = opacities().front();
    for (const double option : opacities())
        if (std::abs(option - value) < std::abs(kept - value)) kept = option;
    return kept;
}

std::vector<DSOption<std::string>> languageChoices(const KitContext& kit, const SharedData& shared,
                                                   const std::string& systemKey, bool flags) {
    std::vector<DSOption<std::string>> choices{
        DSOption<std::string>::item("system", kit.t()(systemKey, {{"language", systemLanguageName(shared)}})),
        DSOption<std::string>::separator()};
    for (const auto& entry : shared.locales()) {
        const std::string code = entryText(entry, "code");
        choices.push_back(DSOption<std::string>::item(code, entryText(entry, "name"), true, std::nullopt, std::nullopt,
                                                      flags ? flagOf(kit, code) : std::nullopt));
    }
    return choices;
}

bool needsRestart(const SettingsDraft& draft) {
    const UILanguage chosen =
        UILanguages::resolve(draft.text(SettingsKeys::uiLanguage), UILanguages::systemPreferred());
    return tolvex::isRightToLeft(chosen) != (QGuiApplication::layoutDirection() == Qt::RightToLeft);
}

void saveAtOnce(InterfaceState& ui, SettingsState& settings, SettingsDraft& draft, const std::string& key,
                const std::string& value) {
    draft.setText(key, value);
    // An autosaving draft has stored it already; any other keeps it as an edit until it is stored here.
    if (draft.changes().contains(key) && settings.save({{key, value}})) draft.adopt({key});
    ui.applyTheme();
}

}  // namespace tolvex::AppearanceChoices
