/*
 * Builds the translation page from groups of rows. Each language control holds a getter and a
 * setter on the shared draft, so it keeps no copy of the setting. Which rows exist, and whether
 * the source counts as cloud, is decided while build runs.
 */
#include "SettingsSection/STranslate.hpp"

#include <QVBoxLayout>

#include "Kit/A/AContainers.hpp"
#include "Kit/A/ADropdown.hpp"
#include "Kit/Text/LanguageNames.hpp"
#include "SettingsSection/InstructionLink.hpp"
#include "SettingsSection/SCap.hpp"
#include "SettingsSection/SNote.hpp"
#include "SettingsSection/SSource.hpp"
#include "SettingsSection/SToggle.hpp"
#include "State/InterfaceState.hpp"
#include "State/ModelsState.hpp"
#include "State/SettingsDraft.hpp"
#include "State/SourceLanguage.hpp"
#include "TextEngine/StyleOrder.hpp"
#include "TextEngine/Translation/Translator.hpp"

namespace tolvex {

STranslate::STranslate(InterfaceState& ui, const SharedData& shared, const ModelsState& models,
                       WorkspaceRoute& workspace, ServiceLinks& links, AccountState& account, SettingsDraft& draft,
                       OpenSubpage open, QWidget* parent)
    : SPage(ui, draft, std::move(open), parent),
      shared_(shared),
      models_(models),
      workspace_(workspace),
      links_(links),
      account_(account) {
    // Comes last and from this constructor: build uses the references set above, and a virtual
    // call from the base constructor would not reach this override.
    buildNow();
}

std::string STranslate::fixedSource(const SettingsDraft& draft) {
    // The target "en" gives "ru"; any other target, "ru" included, gives "en". The result
    // therefore never equals the target.
    return draft.text(SettingsKeys::targetLanguage) == "en" ? "ru" : "en";
}

void STranslate::build(QVBoxLayout* column) {
    const auto& t = ui_.t();
    // The bindings below capture the draft object through this reference, so they remain valid
    // after build returns, for as long as the draft lives.
    SettingsDraft& draft = draft_;

    auto* languages = new AGroup;
    auto* target =
        new ADropdown<std::string>({[&draft] { return draft.text(SettingsKeys::targetLanguage); },
                                    [&draft](const std::string& code) { draft.setText("targetLanguage", code); }},
                                   languageOptions(ui_, std::nullopt, {}), std::nullopt, t("s.tr.target"));
    languages->addRow(row("s.tr.target", "s.tr.targetDesc", target));
    // Being static, the key can be used in the setters without a capture and outlives this call.
    static const std::string sourceKey(SourceLanguage::key);
    const auto detects = [&draft] { return SourceLanguage::of(draft.values()) == SourceLanguage::detected; };
    // Switching on stores the detected marker. Switching off has to store a real language in its
    // place, for example "ru" while the target is "en".
    auto* automatic = new SToggle(
        t("s.tr.auto"), {detects, [&draft](const bool& on) {
                             draft.setText(sourceKey, on ? std::string(SourceLanguage::detected) : fixedSource(draft));
                         }});
    languages->addRow(row("s.tr.auto", "s.tr.autoDesc", automatic));
    // The language translated from is chosen only while it is not detected.
    if (!detects()) {
        // The condition is read once per build, so this row comes or goes only when the page is
        // built again.
        auto* from = new ADropdown<std::string>({[&draft] { return SourceLanguage::of(draft.values()); },
                                                 [&draft](const std::string& code) { draft.setText(sourceKey, code); }},
                                                languageOptions(ui_, std::nullopt, {}), std::nullopt, t("s.tr.from"));
        languages->addRow(row("s.tr.from", "s.tr.fromDesc", from));
    }
    auto* recent =
        new SToggle(t("ws.recentLanguages"), {[&draft] { return draft.flag(SettingsKeys::recentLanguages); },
                                              [&draft](const bool& on) { draft.setToggle("recentLanguages", on); }});
    languages->addRow(row("ws.recentLanguages", "s.tr.recentDesc", recent));
    column->addWidget(languages);

    auto* source = new AGroup;
    // Every main provider other than "local" is shown as cloud.
    source->addRow(row("s.source", "s.tr.sourceDesc",
                       new SSource(ui_, workspace_, links_, account_, models_.translator().mainProvider() != "local")));
    column->addWidget(source);

    column->addWidget(new SCap(t("s.tr.styles")));
    auto* styles = new AGroup;
    for (const TranslationStyle style : StyleOrder::all) {
        const std::string name(rawValue(style));
        const auto prompt = EditablePrompt::forStyle(style);
        // The prompt is captured by value because the loop's variable is gone by the time the link
        // is clicked.
        auto* link = new InstructionLink(ui_, shared_, draft, prompt,
                                         [this, prompt] { open_(SettingsSubpage::instruction(prompt)); });
        // The text keys are put together from the style's raw value: a style "x" needs both
        // "style.x.short" and "s.tr.styleDesc.x".
        styles->addRow(row("style." + name + ".short", "s.tr.styleDesc." + name, link));
    }
    column->addWidget(styles);
    column->addWidget(new SNote(t("s.tr.note")));
}

}  // namespace tolvex
