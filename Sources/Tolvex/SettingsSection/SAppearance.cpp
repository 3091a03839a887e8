#include "SettingsSection/SAppearance.hpp"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>

#include "Kit/A/AContainers.hpp"
#include "Kit/A/ADropdown.hpp"
#include "Kit/A/ASeg.hpp"
#include "Localization/UILanguage.hpp"
#include "PageKit/TaskbarEntry.hpp"
#include "SettingsSection/SCap.hpp"
#include "SettingsSection/SNote.hpp"
#include "SettingsSection/SSkinCard.hpp"
#include "State/AppState.hpp"
#include "State/SettingsDraft.hpp"

namespace tolvex {

namespace {

using nlohmann::json;

// An opacity row: its setting, its title and the opacity shown when the setting holds no number.
struct OpacityRow {
    const char* key;
    const char* title;
    double fallback;
};
constexpr OpacityRow opacityRows[] = {{"hudOpacity", "s.ap.hud", 0.95}, {"cardOpacity", "s.ap.card", 1.0}};

// The text under `key` of an entry of the language list; empty when it is missing.
std::string entryText(const json& entry, const char* key) {
    const auto found = entry.find(key);
    return found != entry.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// The name the shared data's language list gives the interface language the system would give; "English" when
// the list does not hold it.
std::string systemLanguageName(const AppState& state) {
    const std::string code(rawValue(UILanguages::system(UILanguages::systemPreferred())));
    for (const auto& entry : state.shared().locales())
        if (entryText(entry, "code") == code) return entryText(entry, "name");
    return "English";
}

// The flag of the app's first language whose code is the first two letters of `code`; none when it has no flag.
std::optional<std::string> flagOf(const AppState& state, const std::string& code) {
    const std::string language = code.substr(0, 2);
    for (const auto& known : state.languages())
        if (known.code == language) return known.flag.empty() ? std::nullopt : std::optional(known.flag);
    return std::nullopt;
}

}  // namespace

SAppearance::SAppearance(AppState& state, SettingsDraft& draft, OpenSubpage open, QWidget* parent)
    : SPage(state, draft, std::move(open), parent) {
    buildNow();
}

const std::vector<double>& SAppearance::opacities() {
    static const std::vector<double> steps = [] {
        std::vector<double> made;
        for (double value = 0.3; value < 1.0001; value += 0.05) made.push_back(std::round(value * 100) / 100);
        return made;
    }();
    return steps;
}

double SAppearance::nearestOpacity(double value) {
    double kept = opacities().front();
    for (const double option : opacities())
        if (std::abs(option - value) < std::abs(kept - value)) kept = option;
    return kept;
}

std::vector<DSOption<std::string>> SAppearance::languageChoices(const AppState& state) {
    std::vector<DSOption<std::string>> choices{
        DSOption<std::string>::item("system", state.t()("s.ap.asSystem", {{"language", systemLanguageName(state)}})),
        DSOption<std::string>::separator()};
    for (const auto& entry : state.shared().locales()) {
        const std::string code = entryText(entry, "code");
        choices.push_back(DSOption<std::string>::item(code, entryText(entry, "name"), true, std::nullopt, std::nullopt,
                                                      flagOf(state, code)));
    }
    return choices;
}

bool SAppearance::needsRestart(const SettingsDraft& draft) {
    const UILanguage chosen =
        UILanguages::resolve(draft.string("uiLanguage", "system"), UILanguages::systemPreferred());
    return tolvex::isRightToLeft(chosen) != (QGuiApplication::layoutDirection() == Qt::RightToLeft);
}

void SAppearance::saveAtOnce(const std::string& key, const std::string& value) {
    draft_.setText(key, value);
    // An autosaving draft has stored it already; any other keeps it as an edit until it is stored here.
    if (draft_.changes().contains(key) && state_.save({{key, value}})) draft_.adopt({key});
    if (key == "dockIcon") {
        TaskbarEntry::load(state_.settings());
        TaskbarEntry::updateTaskbar(nullptr);
    } else {
        state_.applyTheme();
    }
}

void SAppearance::build(QVBoxLayout* column) {
    column->addWidget(themeGroup());
    column->addWidget(new SCap(state_.t()("s.ap.skin")));
    column->addWidget(skinCards());
    column->addWidget(languageGroup());
    if (needsRestart(draft_)) column->addWidget(new SNote(state_.t()("settings.uiLanguageRestart")));
    column->addWidget(opacityGroup());
}

QWidget* SAppearance::themeGroup() {
    const auto& t = state_.t();
    auto* theme = new ASeg<std::string>(
        {[this] { return draft_.string("theme", "system"); },
         [this](const std::string& value) { saveAtOnce("theme", value); }},
        {{"system", t("s.ap.system")}, {"light", t("settings.themeLight")}, {"dark", t("settings.themeDark")}}, "seg");
    theme->setAccessibleName(QString::fromStdString(t("settings.theme")));
    auto* group = new AGroup;
    group->addRow(row("settings.theme", "", theme));
    return group;
}

QWidget* SAppearance::skinCards() {
    auto* cards = new QWidget;
    cards->setAccessibleName(QString::fromStdString(state_.t()("s.ap.skin")));
    auto* line = new QHBoxLayout(cards);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    const Skin chosen = Skins::from(draft_.string("uiSkin", "aurora"));
    for (const Skin skin : Skins::allCases) {
        const std::string name(rawValue(skin));
        auto* card = new SSkinCard(skin, state_.t()("settings.skin." + name), skin == chosen,
                                   [this, name] { saveAtOnce("uiSkin", name); });
        card->setObjectName(QString::fromStdString("skin." + name));
        line->addWidget(card);
    }
    return cards;
}

QWidget* SAppearance::languageGroup() {
    const auto& t = state_.t();
    auto* group = new AGroup;
    auto* language =
        new ADropdown<std::string>({[this] { return draft_.string("uiLanguage", "system"); },
                                    [this](const std::string& code) { draft_.setText("uiLanguage", code); }},
                                   languageChoices(state_), std::nullopt, t("settings.uiLanguage"));
    group->addRow(row("settings.uiLanguage", "s.ap.langs", language));
    auto* taskbar = new ADropdown<std::string>({[this] { return draft_.string("dockIcon", "windows"); },
                                                [this](const std::string& mode) { saveAtOnce("dockIcon", mode); }},
                                               {DSOption<std::string>::item("windows", t("s.ap.dockWindows")),
                                                DSOption<std::string>::item("always", t("s.ap.dockAlways")),
                                                DSOption<std::string>::item("screen", t("s.ap.dockScreen"))},
                                               std::nullopt, t("settings.dockIcon"));
    group->addRow(row("settings.dockIcon", "s.ap.dockDesc", taskbar));
    return group;
}

QWidget* SAppearance::opacityGroup() {
    std::vector<DSOption<double>> options;
    for (const double value : opacities())
        options.push_back(DSOption<double>::item(value, std::to_string(std::lround(value * 100)) + " %"));
    auto* group = new AGroup;
    for (const auto& entry : opacityRows) {
        const std::string key = entry.key;
        auto* opacity = new ADropdown<double>(
            {[this, key, fallback = entry.fallback] { return nearestOpacity(draft_.number(key, fallback)); },
             [this, key](const double& value) { draft_.setDouble(key, value); }},
            options, std::nullopt, state_.t()(entry.title));
        group->addRow(row(entry.title, "", opacity));
    }
    return group;
}

}  // namespace tolvex
