#include "SettingsWindow/AssistantTab.hpp"

#include <QTextCharFormat>
#include <QTextCursor>
#include <QVBoxLayout>

#include <string>

#include "Kit/Base/KitContext.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Kit/Text/KitText.hpp"
#include "PageKit/GrammarModelSelect.hpp"
#include "PageKit/NeedsFittingModel.hpp"
#include "SettingsWindow/DemoBox.hpp"
#include "SettingsWindow/KeyCapRun.hpp"
#include "SettingsWindow/ModelPicker.hpp"
#include "SettingsWindow/PromptEditor.hpp"
#include "SettingsWindow/SettingsCard.hpp"
#include "SettingsWindow/SettingsField.hpp"
#include "SettingsWindow/SymbolNote.hpp"
#include "SettingsWindow/ToggleRow.hpp"
#include "State/ModelsState.hpp"
#include "State/SettingsDraft.hpp"
#include "Text/CaseMapping.hpp"

namespace tolvex {

namespace {

using AssistColour = std::function<QColor(const DynColor&)>;

void assistRun(QTextCursor& cursor, const std::string& text, QColor colour, bool italic = false, bool struck = false) {
    QTextCharFormat format;
    format.setForeground(colour);
    format.setFontItalic(italic);
    format.setFontStrikeOut(struck);
    cursor.insertText(QString::fromStdString(text), format);
}

KitText* assistText(KitText::Writer writer) {
    auto* text = new KitText;
    text->setWriter(std::move(writer));
    return text;
}

SettingsCard* assistCard(std::initializer_list<QWidget*> items) {
    auto* card = new SettingsCard;
    for (QWidget* item : items) card->add(item);
    return card;
}

}  // namespace

AssistantTab::AssistantTab(const KitContext& ui, const ModelsState& models, const SharedData& shared,
                           SettingsDraft& draft, QWidget* parent)
    : QWidget(parent), ui_(ui), models_(models), draft_(draft) {
    const auto& t = ui_.t();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    auto* intro = new KitLabel(t("settings.assistantIntro"));
    intro->setFont(kit::font(13));
    intro->setColour(SkinColors::current().muted);
    intro->setWrapping(true);
    column->addWidget(intro);
    // Never dimmed: a model that cannot serve can always be replaced.
    column->addWidget(
        assistCard({new SettingsField(t("settings.assistModel"), t("settings.assistModelHint"), nullptr,
                                      ModelPicker::grammar(ui_, models_, draft_, SettingsKeys::assistProvider))}));
    completion_ = uiAnchor(completionCard(), "assist.completion");
    column->addWidget(completion_);
    proofreading_ = uiAnchor(proofreadingCard(), "assist.proofread");
    column->addWidget(proofreading_);
    column->addWidget(uiAnchor(
        new SymbolNote("lock.shield", t("settings.assistPrivacy"), 12, SkinColors::current().muted), "assist.privacy"));
    prompt_ = uiAnchor(promptCard(shared), "assist.prompt");
    column->addWidget(prompt_);
    column->addStretch(1);

    connect(&draft_, &SettingsDraft::valuesChanged, this, &AssistantTab::refresh);
    models_.localStatus.onChange(this, &AssistantTab::refresh);
    refresh();
}

QWidget* AssistantTab::completionCard() {
    const auto& t = ui_.t();
    SettingsDraft& draft = draft_;
    auto* description = assistText([desc = t("settings.completionDesc"), accept = t("settings.accept"),
                                    hide = t("settings.hide")](QTextCursor& cursor, const AssistColour& colour) {
        const QColor muted = colour(SkinColors::current().muted);
        assistRun(cursor, desc + " ", muted);
        kbd(cursor, "Tab", colour);
        assistRun(cursor, " " + accept + " ", muted);
        kbd(cursor, "Esc", colour);
        assistRun(cursor, " " + hide, muted);
    });
    auto* toggle = new ToggleRow(t("settings.completion"),
                                 {[&draft] { return draft.flag(SettingsKeys::enableNextWordPrediction); },
                                  [&draft](const bool& on) { draft.setToggle("enableNextWordPrediction", on); }},
                                 description);
    auto* demo = assistText([prefix = t("settings.demo.prefix"), ending = t("settings.demo.ending"),
                             typo = t("settings.demo.typo"),
                             fix = t("settings.demo.fix")](QTextCursor& cursor, const AssistColour& colour) {
        const auto& colours = SkinColors::current();
        assistRun(cursor, prefix, colour(colours.fg));
        assistRun(cursor, ending, colour(colours.subtle), true);
        assistRun(cursor, "  ", colour(colours.fg));
        kbd(cursor, "Tab", colour);
        assistRun(cursor, "   \u00B7   " + typo + " ", colour(colours.fg));
        assistRun(cursor, fix, colour(colours.subtle), true);
    });
    return assistCard({toggle, new DemoBox(demo)});
}

QWidget* AssistantTab::proofreadingCard() {
    const auto& t = ui_.t();
    SettingsDraft& draft = draft_;
    auto* description = new KitLabel(t("settings.proofreadDesc"));
    auto* toggle = new ToggleRow(t("settings.proofread"),
                                 {[&draft] { return draft.flag(SettingsKeys::enableGrammarFix); },
                                  [&draft](const bool& on) { draft.setToggle("enableGrammarFix", on); }},
                                 description);
    auto* demo = assistText([del = t("settings.demo.del"), ins = t("settings.demo.ins"),
                             rest = t("settings.demo.rest")](QTextCursor& cursor, const AssistColour& colour) {
        const auto& colours = SkinColors::current();
        assistRun(cursor, del, colour(colours.dangerText), false, true);
        assistRun(cursor, ins, colour(colours.success));
        assistRun(cursor, rest, colour(colours.fg));
        assistRun(cursor, "?", colour(colours.success));
    });
    return assistCard({toggle, new DemoBox(demo)});
}

QWidget* AssistantTab::promptCard(const SharedData& shared) {
    const auto& t = ui_.t();
    auto* heading = new KitLabel(t("settings.prompts"));
    heading->setFont(kit::font(13, kit::FontWeight::semibold));
    // The hotkey's name also stands inside sentences: as a label it starts with a capital.
    std::string label = text::withFirstUppercased(t("settings.hk.grammar"), ui_.localeTag());
    if (const std::string caps = keycapsText(draft_.text(SettingsKeys::grammarHotkey), ui_.t()); !caps.empty())
        label += " (" + caps + ")";
    return assistCard({heading, new SettingsField(label, std::nullopt, nullptr,
                                                  new PromptEditor(ui_, shared, draft_,
                                                                   EditablePrompt{EditablePrompt::Kind::grammar}, 6))});
}

void AssistantTab::refresh() {
    const bool fits = GrammarModelSelect(ui_, models_, draft_.values(), SettingsKeys::assistProvider).fits();
    for (QWidget* card : {completion_, proofreading_, prompt_}) needsFittingModel(card, fits);
}

}  // namespace tolvex
