#include "SettingsSection/DictationLanguagesMenu.hpp"

#include <QHBoxLayout>

#include <algorithm>

#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/RoundedGround.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Kit/Text/LanguageNames.hpp"
#include "State/AppState.hpp"
#include "State/SettingsDraft.hpp"

namespace tolvex {

namespace {

constexpr double menuWidth = 240;
constexpr double labelSize = 13;
constexpr int labelPadding = 10;
constexpr int labelHeight = 28;
constexpr double labelRadius = 10;
constexpr const char* mainKey = "dictationLanguage";
constexpr const char* extraKey = "dictationExtraLanguages";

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

// The stored extra languages; none when the value is not a list of texts.
std::vector<std::string> extras(const SettingsDraft& draft) {
    return SettingsStore::texts(draft.values(), extraKey).value_or(std::vector<std::string>{});
}

void writeExtras(SettingsDraft& draft, const std::vector<std::string>& codes) {
    draft.set(extraKey, nlohmann::json(codes));
}

}  // namespace

DictationLanguagesMenu::DictationLanguagesMenu(AppState& state, SettingsDraft& draft, const std::string& label,
                                               QWidget* parent)
    : AMenu([&state, &draft] { return entries(state, draft); }, buttonLabel(label), menuWidth, parent) {
    uiAnchor(this, "dictation.languages");
    setAccessibleName(QString::fromStdString(state.t()("s.languages") + ": " + label));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

std::vector<AMenuEntry> DictationLanguagesMenu::entries(AppState& state, SettingsDraft& draft) {
    const auto& t = state.t();
    const std::string main = draft.string(mainKey, "auto");
    std::vector<AMenuEntry> list;
    const auto add = [&list](AMenuEntry entry) {
        entry.id = int(list.size());
        list.push_back(std::move(entry));
    };
    add({.title = t("s.di.any"), .icon = "sparkles", .checked = main == "auto", .action = [&draft] {
             draft.setText(mainKey, "auto");
         }});
    add({.kind = AMenuEntry::Kind::header, .title = t("s.di.main")});
    for (const auto& item : languageItems(state, {})) {
        add({.title = item.name, .flag = item.flag, .checked = item.code == main, .action = [&draft, code = item.code] {
                 draft.setText(mainKey, code);
                 auto rest = extras(draft);
                 std::erase(rest, code);
                 writeExtras(draft, rest);
             }});
    }
    if (main == "auto") return list;
    add({.kind = AMenuEntry::Kind::header, .title = t("s.di.also")});
    const auto chosen = extras(draft);
    for (const auto& item : languageItems(state, {main})) {
        const bool extra = std::ranges::find(chosen, item.code) != chosen.end();
        add({.title = item.name, .flag = item.flag, .checked = extra, .action = [&draft, code = item.code, extra] {
                 auto rest = extras(draft);
                 if (extra)
                     std::erase(rest, code);
                 else
                     rest.push_back(code);
                 writeExtras(draft, rest);
             }});
    }
    return list;
}

}  // namespace tolvex
