/*
 * Builds the page top to bottom from one early answer: whether the model chosen for the assistant
 * can run. That answer, unfit, decides whether the switches can be used, what their tooltips say
 * and whether a note with a link to the models section follows them. The switches write into the
 * draft, while the hotkeys are only displayed from it. Links to other sections go through
 * workspace_, and the instruction's own page opens through open_.
 */
#include "SettingsSection/SAssist.hpp"

#include <QVBoxLayout>

#include <tuple>

#include "Desktop/Hotkey.hpp"
#include "Kit/A/AContainers.hpp"
#include "Kit/A/AKeys.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Popups/ToolTip.hpp"
#include "PageKit/GrammarModelSelect.hpp"
#include "SettingsSection/InstructionLink.hpp"
#include "SettingsSection/SCap.hpp"
#include "SettingsSection/SNote.hpp"
#include "SettingsSection/SSource.hpp"
#include "SettingsSection/SToggle.hpp"
#include "State/InterfaceState.hpp"
#include "State/ModelsState.hpp"
#include "State/SettingsDraft.hpp"
#include "State/WorkspaceRoute.hpp"
#include "TextEngine/Translation/Translator.hpp"

namespace tolvex {

SAssist::SAssist(InterfaceState& ui, const SharedData& shared, const ModelsState& models, WorkspaceRoute& workspace,
                 ServiceLinks& links, AccountState& account, SettingsDraft& draft, OpenSubpage open, QWidget* parent)
    : SPage(ui, draft, std::move(open), parent),
      shared_(shared),
      models_(models),
      workspace_(workspace),
      links_(links),
      account_(account) {
    buildNow();
}

// A switch that cannot be used now says why to the pointer and to a screen reader, which reads a disabled
// control's description.
void SAssist::explainGreyed(SToggle& toggle, const std::string& why) {
    kit::setToolTip(toggle.toggleSwitch(), why);
    toggle.toggleSwitch()->setAccessibleDescription(QString::fromStdString(why));
}

void SAssist::build(QVBoxLayout* column) {
    const auto& t = ui_.t();
    // The switches' closures outlive this call. Capturing this reference binds them to the page's
    // draft and not to a local object, so it stays valid as long as the draft does.
    SettingsDraft& draft = draft_;
    // Makes a switch that reads and writes one flag of the draft. The setting is captured by value
    // because the parameter is gone by the time the switch is used.
    const auto toggle = [&](const SettingsKeys::Switch& setting, const char* label) {
        return new SToggle(t(label),
                           {[&draft, setting] { return draft.flag(setting); },
                            [&draft, setting](const bool& on) { draft.setToggle(std::string(setting.key), on); }});
    };

    // Holds a translation key for the reason, or nothing when the model can run. It is computed
    // from the draft's values, so a provider chosen but not yet saved already counts.
    const auto unfit = GrammarModelSelect(ui_, models_, draft.values(), SettingsKeys::assistProvider).unfitReason();
    auto* switches = new AGroup;
    for (const auto& [setting, title, desc] :
         {std::tuple{SettingsKeys::enableGrammarFix, "s.as.check", "s.as.checkDesc"},
          std::tuple{SettingsKeys::enableNextWordPrediction, "s.as.words", "s.as.wordsDesc"}}) {
        SToggle* control = toggle(setting, title);
        // Each switch gets the reason itself, since the pointer and a screen reader meet the
        // single control; the group as a whole is disabled after the loop.
        if (unfit) explainGreyed(*control, t(*unfit));
        switches->addRow(row(title, desc, control));
    }
    setUsable(switches, !unfit);
    column->addWidget(switches);
    // Greyed switches say why under them, at full strength, with the way to what enables them.
    if (unfit)
        column->addWidget(
            uiAnchor(new SNote(t(*unfit), t("s.as.toModels"), "",
                               [this] { workspace_.openSettings(SettingsSection::models, std::nullopt); }),
                     "assist.why"));

    auto* source = new AGroup;
    // The last argument is false only when the provider is exactly "local"; any other text makes
    // it true. The provider comes from the translator here, not from the draft that unfitReason
    // was given.
    source->addRow(
        row("s.source", "s.inModels",
            new SSource(ui_, workspace_, links_, account_, models_.translator().assistProvider() != "local")));
    // Copied into the closure below, which opens the instruction's page after this local has
    // ended.
    const EditablePrompt grammar{EditablePrompt::Kind::grammar};
    source->addRow(row("s.as.own", "s.as.ownDesc", new InstructionLink(ui_, shared_, draft, grammar, [this, grammar] {
                           open_(SettingsSubpage::instruction(grammar));
                       })));
    column->addWidget(source);

    column->addWidget(new SCap(t("s.keys")));
    auto* keys = new AGroup;
    // Titles and descriptions are translation keys. Each hotkey's text is read from the draft
    // while building and turned into keycaps, so the rows hold no closures and write nothing.
    const struct {
        const char *title, *desc;
        SettingsKeys::TextSetting setting;
    } hotkeys[]{{"s.as.checkKey", "s.as.checkKeyDesc", SettingsKeys::inlineCheckHotkey},
                {"s.as.wordKey", "s.as.wordKeyDesc", SettingsKeys::inlineCompleteHotkey},
                {"s.quickFix", "s.as.quickDesc", SettingsKeys::grammarHotkey}};
    for (const auto& hotkey : hotkeys)
        keys->addRow(
            row(hotkey.title, hotkey.desc, new AKeys(Hotkey::keycaps(draft.text(hotkey.setting), t), false, 12)));
    column->addWidget(keys);

    column->addWidget(new SNote(t("s.as.note1"), t("s.as.hkLink"), t("s.as.noPasswords"),
                                [this] { workspace_.openSettings(SettingsSection::hotkeys, std::nullopt); }));
}

}  // namespace tolvex
