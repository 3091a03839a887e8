/*
 * Builds the languages button and the entries of its menu from the settings draft. The base menu
 * is given a function instead of a finished list, so the check marks come from the draft's values
 * at the time it is called. The entries' actions write back to the same draft, and the button's
 * label is passed in ready made.
 */
#include "SettingsSection/DictationLanguagesMenu.hpp"

#include <QHBoxLayout>

#include <algorithm>

#include "Kit/Base/KitContext.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/RoundedGround.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Kit/Text/LanguageNames.hpp"
#include "PageKit/DictationLanguages.hpp"
#include "State/SettingsDraft.hpp"

namespace tolvex {

namespace {

constexpr double menuWidth = 240;
constexpr double labelSize = 13;
constexpr int labelPadding = 10;
constexpr int labelHeight = 28;
constexpr double labelRadius = 10;
// Has to name the same setting that entries() reads as SettingsKeys::dictationLanguage, else
// choosing any language would not move the check mark.
constexpr const char* mainKey = "dictationLanguage";

QWidget* buttonLabel(const std::string& label) {
    auto* ground = new QWidget;
    auto* row = new QHBoxLayout(ground);
    row->setContentsMargins(labelPadding, 0, labelPadding, 0);
    auto* text = new KitLabel(label + " \u25BE", ground);
    text->setFont(kit::font(labelSize, kit::FontWeight::medium));
    text->setColour(A::fg);
    row->addWidget(text);
    ground->setFixedHeight(labelHeight);
    kit::bordered(ground, A::soft, labelRadius, A::soft);
    return ground;
}

}  // namespace

// The menu function and the entries' actions refer to the context and the draft, so both must
// outlive the menu.
DictationLanguagesMenu::DictationLanguagesMenu(const KitContext& ui, SettingsDraft& draft, const std::string& label,
                                               QWidget* parent)
    : AMenu([&ui, &draft] { return entries(ui, draft); }, buttonLabel(label), menuWidth, parent) {
    uiAnchor(this, "dictation.languages");
    setAccessibleName(QString::fromStdString(ui.t()("s.languages") + ": " + label));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

std::vector<AMenuEntry> DictationLanguagesMenu::entries(const KitContext& ui, SettingsDraft& draft) {
    const auto& t = ui.t();
    const std::string main = draft.text(SettingsKeys::dictationLanguage);
    std::vector<AMenuEntry> list;
    const auto add = [&list](AMenuEntry entry) {
        // Headers are numbered too: the any-language entry is 0, the first header 1 and the first
        // main language 2.
        entry.id = int(list.size());
        list.push_back(std::move(entry));
    };
    add({.title = t("s.di.any"), .icon = "sparkles", .checked = main == "auto", .action = [&draft] {
             draft.setText(mainKey, "auto");
         }});
    add({.kind = AMenuEntry::Kind::header, .title = t("s.di.main")});
    for (const auto& item : languageItems(ui, {})) {
        // The code is copied into the action, which runs long after the loop's item is gone.
        add({.title = item.name, .flag = item.flag, .checked = item.code == main, .action = [&draft, code = item.code] {
                 DictationLanguages::setMain(draft, code);
             }});
    }
    // Without a main language there is nothing for extra languages to add to, so the list ends
    // here.
    if (main == "auto") return list;
    add({.kind = AMenuEntry::Kind::header, .title = t("s.di.also")});
    const auto chosen = DictationLanguages::extras(draft.values());
    for (const auto& item : languageItems(ui, {main})) {
        const bool extra = std::ranges::find(chosen, item.code) != chosen.end();
        add({.title = item.name, .flag = item.flag, .checked = extra, .action = [&draft, code = item.code] {
                 DictationLanguages::toggleExtra(draft, code, false);
             }});
    }
    return list;
}

}  // namespace tolvex
