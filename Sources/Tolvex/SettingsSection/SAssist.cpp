#include "SettingsSection/SAssist.hpp"

#include <QVBoxLayout>

#include "Desktop/Hotkey.hpp"
#include "Kit/A/AContainers.hpp"
#include "Kit/A/AKeys.hpp"
#include "PageKit/GrammarModelSelect.hpp"
#include "SettingsSection/InstructionLink.hpp"
#include "SettingsSection/SCap.hpp"
#include "SettingsSection/SNote.hpp"
#include "SettingsSection/SSource.hpp"
#include "SettingsSection/SToggle.hpp"
#include "State/AppState.hpp"
#include "State/SettingsDraft.hpp"
#include "TextEngine/Translator.hpp"

namespace tolvex {

SAssist::SAssist(AppState& state, SettingsDraft& draft, OpenSubpage open, QWidget* parent)
    : SPage(state, draft, std::move(open), parent) {
    buildNow();
}

void SAssist::build(QVBoxLayout* column) {
    const auto& t = state_.t();
    SettingsDraft& draft = draft_;
    const auto toggle = [&](const SettingsKeys::Switch& setting, const char* label) {
        return new SToggle(t(label),
                           {[&draft, setting] { return draft.flag(setting); },
                            [&draft, setting](const bool& on) { draft.setToggle(std::string(setting.key), on); }});
    };

    auto* switches = new AGroup;
    switches->addRow(row("s.as.check", "s.as.checkDesc", toggle(SettingsKeys::enableGrammarFix, "s.as.check")));
    switches->addRow(row("s.as.words", "s.as.wordsDesc", toggle(SettingsKeys::enableNextWordPrediction, "s.as.words")));
    setUsable(switches, GrammarModelSelect(state_, draft.values(), "assistProvider").fits());
    column->addWidget(switches);

    auto* source = new AGroup;
    source->addRow(row("s.source", "s.inModels", new SSource(state_, state_.translator().assistProvider() != "local")));
    const EditablePrompt grammar{EditablePrompt::Kind::grammar};
    source->addRow(row("s.as.own", "s.as.ownDesc", new InstructionLink(state_, draft, grammar, [this, grammar] {
                           open_(SettingsSubpage::instruction(grammar));
                       })));
    column->addWidget(source);

    column->addWidget(new SCap(t("s.keys")));
    auto* keys = new AGroup;
    const struct {
        const char *title, *desc;
        SettingsKeys::TextSetting setting;
    } hotkeys[]{{"s.as.checkKey", "s.as.checkKeyDesc", SettingsKeys::inlineCheckHotkey},
                {"s.as.wordKey", "s.as.wordKeyDesc", SettingsKeys::inlineCompleteHotkey},
                {"s.quickFix", "s.as.quickDesc", SettingsKeys::grammarHotkey}};
    for (const auto& hotkey : hotkeys)
        keys->addRow(row(hotkey.title, hotkey.desc, new AKeys(Hotkey::keycaps(draft.text(hotkey.setting)), false, 12)));
    column->addWidget(keys);

    column->addWidget(new SNote(t("s.as.note1"), t("s.as.hkLink"), t("s.as.noPasswords"),
                                [this] { state_.workspace().openSettings(SettingsSection::hotkeys, std::nullopt); }));
}

}  // namespace tolvex
