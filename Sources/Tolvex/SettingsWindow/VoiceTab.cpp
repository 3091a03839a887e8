#include "SettingsWindow/VoiceTab.hpp"

#include <QVBoxLayout>

#include <string>
#include <utility>

#include "Kit/A/Callout.hpp"
#include "Kit/Base/KitContext.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/DS/DSSegmented.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/RoundedGround.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "PageKit/DictationLanguages.hpp"
#include "PageKit/GrammarModelSelect.hpp"
#include "PageKit/NeedsFittingModel.hpp"
#include "PageKit/SpeechSourceSelect.hpp"
#include "SettingsSection/ChangedOutsideNote.hpp"
#include "SettingsWindow/DictationTextEditor.hpp"
#include "SettingsWindow/ExtraLanguageChips.hpp"
#include "SettingsWindow/InsetRadius.hpp"
#include "SettingsWindow/KeyCapRun.hpp"
#include "SettingsWindow/LanguagePicker.hpp"
#include "SettingsWindow/ModelMissingCallout.hpp"
#include "SettingsWindow/ModelPicker.hpp"
#include "SettingsWindow/SettingsCard.hpp"
#include "SettingsWindow/SettingsField.hpp"
#include "SettingsWindow/ToggleRow.hpp"
#include "State/ModelsState.hpp"
#include "State/SettingsDraft.hpp"

namespace tolvex {

namespace {

constexpr std::size_t termsLimit = 1200;
constexpr std::size_t wishesLimit = 500;
constexpr int languageWidth = 360;

bool checkedMode(const SettingsDraft& draft) { return draft.text(SettingsKeys::dictationMode) == "proofread"; }

KitLabel* voiceTabText(const std::string& text, double points, DynColor colour) {
    auto* label = new KitLabel(text);
    label->setFont(kit::font(points));
    label->setColour(colour);
    label->setWrapping(true);
    return label;
}

QWidget* voiceColumn(int spacing, std::initializer_list<QWidget*> items) {
    auto* column = new QWidget;
    auto* lines = new QVBoxLayout(column);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(spacing);
    for (QWidget* item : items) lines->addWidget(item);
    return column;
}

ToggleRow* voiceToggle(const std::string& title, const std::string& description, Binding<bool> isOn) {
    return new ToggleRow(title, std::move(isOn), new KitLabel(description));
}

}  // namespace

VoiceTab::VoiceTab(const KitContext& ui, const ModelsState& models, SettingsState& settings, SettingsDraft& draft,
                   std::function<void()> openModels, QWidget* parent)
    : QWidget(parent),
      ui_(ui),
      models_(models),
      settings_(settings),
      draft_(draft),
      openModels_(std::move(openModels)) {
    const auto& t = ui_.t();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    auto* enable = new SettingsCard;
    enable->add(voiceToggle(t("voice.title"), t("voice.desc"),
                            {[&draft] { return draft.flag(SettingsKeys::dictationEnabled); },
                             [&draft](const bool& on) { draft.setToggle("dictationEnabled", on); }}));
    column->addWidget(enable);
    auto* source = new SettingsCard;
    source->add(
        new SettingsField(t("speech.source"), t("speech.sourceHint"), nullptr,
                          ModelPicker::speechSource(ui_, models_, draft_, SettingsKeys::dictationAsrProvider, false)));
    column->addWidget(source);
    missing_ = uiAnchor(new QWidget, "voice.missing");
    new QVBoxLayout(missing_);
    missing_->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(missing_);
    column->addWidget(dictationCard());
    column->addStretch(1);

    connect(&draft_, &SettingsDraft::valuesChanged, this, &VoiceTab::refresh);
    onAnyChange(this, &VoiceTab::refresh, models_.localStatus, models_.whisperStatus);
    refresh();
}

bool VoiceTab::cleanupOn(const SettingsMap& values) {
    return SettingsStore::flag(values, SettingsKeys::dictationCleanup);
}

bool VoiceTab::cleansUp(const KitContext& ui, const ModelsState& models, const SettingsMap& values) {
    return SettingsStore::text(values, SettingsKeys::dictationMode) == "proofread" && cleanupOn(values) &&
           GrammarModelSelect(ui, models, values, SettingsKeys::dictationProvider).fits();
}

QWidget* VoiceTab::dictationCard() {
    const auto& t = ui_.t();
    SettingsDraft& draft = draft_;
    auto* card = new SettingsCard;
    card->add(modeField());
    card->add(new ChangedOutsideNote(settings_, {"dictationTerms", "dictationWishes"},
                                     t("settings.changedOutsidePrompt"), ChangedOutsideNote::Form::callout));
    cleanup_ = cleanupPanel();
    card->add(cleanup_);
    card->add(termsField());
    card->add(voiceToggle(t("voice.livePreview"), t("voice.livePreviewDesc"),
                          {[&draft] { return draft.flag(SettingsKeys::dictationLivePreview); },
                           [&draft](const bool& on) { draft.setToggle("dictationLivePreview", on); }}));
    auto* warning = voiceTabText(t("voice.livePreviewCloud"), 12.5, SkinColors::current().muted);
    liveWarning_ =
        uiAnchor(new Callout(Callout::Tone::warning, "exclamationmark.triangle", warning), "voice.livePreviewCloud");
    card->add(liveWarning_);
    card->add(languageFields());
    card->add(hintLine());
    return card;
}

QWidget* VoiceTab::modeField() {
    const auto& t = ui_.t();
    SettingsDraft& draft = draft_;
    auto* mode = uiAnchor(new DSSegmented<std::string>(
                              {[&draft] { return draft.text(SettingsKeys::dictationMode); },
                               [&draft](const std::string& value) { draft.setText("dictationMode", value); }},
                              {{"raw", t("voice.modeRaw")}, {"proofread", t("voice.modeProofread")}}, DSSize::md, true),
                          "voice.mode");
    modeCaption_ = voiceTabText("", 12, SkinColors::current().muted);
    return new SettingsField(t("voice.mode"), std::nullopt, nullptr, voiceColumn(6, {mode, modeCaption_}));
}

QWidget* VoiceTab::cleanupPanel() {
    const auto& t = ui_.t();
    SettingsDraft& draft = draft_;
    auto* model = new SettingsField(t("voice.model"), t("voice.modelHint"), nullptr,
                                    ModelPicker::grammar(ui_, models_, draft_, SettingsKeys::dictationProvider));
    auto* toggle = voiceToggle(t("voice.cleanup"), t("voice.cleanupDesc"),
                               {[&draft] { return cleanupOn(draft.values()); },
                                [&draft](const bool& on) { draft.setToggle("dictationCleanup", on); }});
    wishes_ =
        uiAnchor(new SettingsField(t("voice.wishes"), t("voice.wishesDesc"), nullptr,
                                   new DictationTextEditor(ui_, draft_, SettingsKeys::dictationWishes, wishesLimit, 3)),
                 "voice.wishesField");
    fitting_ = uiAnchor(voiceColumn(12, {toggle, wishes_}), "voice.cleanupFits");
    auto* panel = voiceColumn(12, {model, fitting_});
    panel->layout()->setContentsMargins(12, 12, 12, 12);
    const auto& colours = SkinColors::current();
    kit::bordered(panel, colours.sunken, insetRadius(Skins::current()), colours.line);
    return uiAnchor(panel, "voice.cleanupPanel");
}

QWidget* VoiceTab::termsField() {
    const auto& t = ui_.t();
    auto* editor = new DictationTextEditor(ui_, draft_, SettingsKeys::dictationTerms, termsLimit, 4);
    termsNote_ = uiAnchor(new Callout(Callout::Tone::info, "info.circle",
                                      voiceTabText(t("voice.termsNoCleanup"), 12, SkinColors::current().muted)),
                          "voice.termsNoCleanup");
    return new SettingsField(t("voice.terms"), t("voice.termsDesc"), nullptr, voiceColumn(6, {editor, termsNote_}));
}

QWidget* VoiceTab::languageFields() {
    const auto& t = ui_.t();
    SettingsDraft& draft = draft_;
    auto* picker = languagePicker(ui_,
                                  {[&draft] { return draft.text(SettingsKeys::dictationLanguage); },
                                   [&draft](const std::string& code) { DictationLanguages::setMain(draft, code); }},
                                  t("voice.autoLanguage"));
    picker->setMaximumWidth(languageWidth);
    auto* language = new SettingsField(t("voice.language"), std::nullopt, nullptr, picker);
    extras_ = uiAnchor(new SettingsField(t("voice.extraLanguages"), t("voice.extraLanguagesDesc"), nullptr,
                                         new ExtraLanguageChips(ui_, draft_)),
                       "voice.extraLanguages");
    return voiceColumn(16, {language, extras_});
}

QWidget* VoiceTab::hintLine() const {
    const auto& t = ui_.t();
    const std::string caps = keycapsText(draft_.text(SettingsKeys::dictationHotkey), ui_.t());
    return voiceTabText(
        t("voice.howTo", {{"hotkey", caps}}) + " " + t("hk.changeIn", {{"section", t("settings.tab.hotkeys")}}), 12,
        SkinColors::current().subtle);
}

void VoiceTab::refresh() {
    const auto& t = ui_.t();
    const SettingsMap& values = draft_.values();
    // The warning is made anew: its text follows the source and the model's download.
    while (auto* item = missing_->layout()->takeAt(0)) {
        item->widget()->hide();
        item->widget()->deleteLater();
        delete item;
    }
    const std::string missing = SpeechSourceSelect::missingText(
        ui_, models_, values, SettingsKeys::dictationAsrProvider, "voice.whisperMissing");
    if (!missing.empty()) {
        auto* callout = new ModelMissingCallout(ui_, missing, openModels_);
        missing_->layout()->addWidget(callout);
        callout->show();
    }
    missing_->setVisible(!missing.empty());

    const bool checked = checkedMode(draft_);
    modeCaption_->setText(t(checked ? "voice.modeProofreadDesc" : "voice.modeRawDesc"));
    cleanup_->setVisible(checked);
    needsFittingModel(fitting_, GrammarModelSelect(ui_, models_, values, SettingsKeys::dictationProvider).fits());
    wishes_->setVisible(cleanupOn(values));
    termsNote_->setVisible(!cleansUp(ui_, models_, values));
    liveWarning_->setVisible(draft_.flag(SettingsKeys::dictationLivePreview) &&
                             draft_.text(SettingsKeys::dictationAsrProvider) == "cloud");
    extras_->setVisible(draft_.text(SettingsKeys::dictationLanguage) != "auto");
}

}  // namespace tolvex
