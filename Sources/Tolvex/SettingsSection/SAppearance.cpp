/*
 * Lays out the page from the draft and gives its segmented control and dropdowns a pair of
 * closures, one that reads the draft and one that stores a choice. Choices take two paths: the
 * theme and the skin go through saveAtOnce to AppearanceChoices, while the language and the
 * opacities are only written into the draft. The language restart note is decided during a build,
 * so it comes or goes with the next one.
 */
#include "SettingsSection/SAppearance.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>

#include "Kit/A/AContainers.hpp"
#include "Kit/A/ADropdown.hpp"
#include "Kit/A/ASeg.hpp"
#include "SettingsSection/AppearanceChoices.hpp"
#include "SettingsSection/SCap.hpp"
#include "SettingsSection/SNote.hpp"
#include "SettingsSection/SSkinCard.hpp"
#include "State/InterfaceState.hpp"
#include "State/SettingsDraft.hpp"

namespace tolvex {

namespace {

// An opacity row: its setting and its title.
struct OpacityRow {
    SettingsKeys::NumberSetting setting;
    // A translation key, not the text shown; it serves both as the row's title and as the name
    // given to its dropdown.
    const char* title;
};
// opacityGroup makes one dropdown for each entry, in this order, so another opacity needs only
// another entry here.
constexpr OpacityRow opacityRows[] = {{SettingsKeys::hudOpacity, "s.ap.hud"}, {SettingsKeys::cardOpacity, "s.ap.card"}};

}  // namespace

SAppearance::SAppearance(InterfaceState& ui, SettingsState& settings, const SharedData& shared, SettingsDraft& draft,
                         OpenSubpage open, QWidget* parent)
    : SPage(ui, draft, std::move(open), parent), settings_(settings), shared_(shared) {
    buildNow();
}

void SAppearance::saveAtOnce(const std::string& key, const std::string& value) {
    AppearanceChoices::saveAtOnce(ui_, settings_, draft_, key, value);
}

void SAppearance::build(QVBoxLayout* column) {
    column->addWidget(themeGroup());
    column->addWidget(new SCap(ui_.t()("s.ap.skin")));
    column->addWidget(skinCards());
    column->addWidget(languageGroup());
    if (AppearanceChoices::needsRestart(draft_)) column->addWidget(new SNote(ui_.t()("settings.uiLanguageRestart")));
    column->addWidget(opacityGroup());
}

QWidget* SAppearance::themeGroup() {
    const auto& t = ui_.t();
    // The key is spelled out for writing and comes from SettingsKeys::theme for reading; the two
    // must name the same setting, or the control would not show what it stored. The first text of
    // each pair is the stored value, the second the label.
    auto* theme = new ASeg<std::string>(
        {[this] { return draft_.text(SettingsKeys::theme); },
         [this](const std::string& value) { saveAtOnce("theme", value); }},
        {{"system", t("s.ap.system")}, {"light", t("settings.themeLight")}, {"dark", t("settings.themeDark")}}, "seg");
    // The segments only carry the names of the choices, so the control needs the setting's name
    // for a screen reader.
    theme->setAccessibleName(QString::fromStdString(t("settings.theme")));
    auto* group = new AGroup;
    group->addRow(row("settings.theme", "", theme));
    return group;
}

QWidget* SAppearance::skinCards() {
    auto* cards = new QWidget;
    cards->setAccessibleName(QString::fromStdString(ui_.t()("s.ap.skin")));
    auto* line = new QHBoxLayout(cards);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    // Read once for the whole row, so all the cards are compared with the same skin.
    const Skin chosen = Skins::from(draft_.text(SettingsKeys::uiSkin));
    for (const Skin skin : Skins::allCases) {
        // The skin's raw value is the stored text, the end of its translation key and the end of
        // the card's object name, so changing it affects all three. The click closure takes a
        // copy, since this string ends with the loop's pass.
        const std::string name(rawValue(skin));
        auto* card = new SSkinCard(skin, ui_.t()("settings.skin." + name), skin == chosen,
                                   [this, name] { saveAtOnce("uiSkin", name); });
        card->setObjectName(QString::fromStdString("skin." + name));
        line->addWidget(card);
    }
    return cards;
}

QWidget* SAppearance::languageGroup() {
    const auto& t = ui_.t();
    auto* group = new AGroup;
    auto* language = new ADropdown<std::string>(
        {[this] {
             // A stored language the app does not translate fully shows in English: the row names English.
             const std::string stored = draft_.text(SettingsKeys::uiLanguage);
             // Empty when the stored text is no language code known here. "system" is let through
             // by its own test below, so it need not be a language.
             const auto asked = UILanguages::fromRawValue(stored);
             const bool shown = stored == "system" || (asked && ui_.t().translatesFully(*asked));
             // Only the value shown is replaced: the draft keeps the stored code until the user
             // picks another. A known language without a full translation and an unknown code both
             // show as English, while "system" shows as itself.
             return shown ? stored : std::string(rawValue(UILanguage::en));
         },
         [this](const std::string& code) { draft_.setText("uiLanguage", code); }},
        AppearanceChoices::languageChoices(ui_, shared_, "s.ap.asSystem", true), std::nullopt,
        t("settings.uiLanguage"));
    group->addRow(row("settings.uiLanguage", "s.ap.langs", language));
    // No choice of the taskbar entry: the taskbar lists the app's open windows itself, whatever "dockIcon" holds.
    return group;
}

QWidget* SAppearance::opacityGroup() {
    std::vector<DSOption<double>> options;
    // Rounding matters because the product can fall just under the whole number: 0.29 * 100 gives
    // 28.999999999999996 as a double, which would be cut to 28 but rounds to 29.
    for (const double value : AppearanceChoices::opacities())
        options.push_back(DSOption<double>::item(value, std::to_string(std::lround(value * 100)) + " %"));
    auto* group = new AGroup;
    for (const auto& entry : opacityRows) {
        // An owned copy for the write closure, which runs long after this loop has ended.
        const std::string key(entry.setting.key);
        // The stored number need not be one of those offered, so the dropdown is given the nearest
        // one to show. Reading it this way writes nothing back; the draft changes only on a
        // choice.
        auto* opacity = new ADropdown<double>(
            {[this, setting = entry.setting] { return AppearanceChoices::nearestOpacity(draft_.number(setting)); },
             [this, key](const double& value) { draft_.setDouble(key, value); }},
            options, std::nullopt, ui_.t()(entry.title));
        group->addRow(row(entry.title, "", opacity));
    }
    return group;
}

}  // namespace tolvex
