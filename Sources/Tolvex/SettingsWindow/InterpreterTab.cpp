#include "SettingsWindow/InterpreterTab.hpp"

#include <QVBoxLayout>

#include <cmath>
#include <utility>

#include "Interpreter/InterpreterModels.hpp"
#include "InterpreterKit/InterpreterActions.hpp"
#include "InterpreterPage/InterpreterPanel.hpp"
#include "InterpreterService/InterpreterSpeech.hpp"
#include "Kit/A/Callout.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/DS/DSSelect.hpp"
#include "Kit/DS/DSSlider.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/RoundedGround.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "PageKit/NeedsFittingModel.hpp"
#include "PageKit/SpeechSourceSelect.hpp"
#include "SettingsSection/ChangedOutsideNote.hpp"
#include "SettingsSection/SInterpreter.hpp"
#include "SettingsWindow/InterpreterModelsField.hpp"
#include "SettingsWindow/LanguagePicker.hpp"
#include "SettingsWindow/ModelMissingCallout.hpp"
#include "SettingsWindow/PreviewVoiceButton.hpp"
#include "SettingsWindow/PromptEditor.hpp"
#include "SettingsWindow/SettingsCard.hpp"
#include "SettingsWindow/SettingsField.hpp"
#include "SettingsWindow/ToggleRow.hpp"
#include "SettingsWindow/VoiceQualityField.hpp"
#include "SpeechOutput/SpeechVoices.hpp"
#include "State/InterfaceState.hpp"
#include "State/ModelsState.hpp"
#include "State/SettingsDraft.hpp"

namespace tolvex {

namespace {

constexpr int sourceWidth = 360;
constexpr int voiceWidth = 300;
constexpr double recordFaded = 0.45;

KitLabel* interpreterTabText(const std::string& text, double points, std::optional<DynColor> colour) {
    auto* label = new KitLabel(text);
    label->setFont(kit::font(points));
    label->setColour(colour);
    label->setWrapping(true);
    return label;
}

KitLabel* fieldLabel(QWidget* field) { return field->findChild<KitLabel*>("field:label"); }

// A switch of the card over a switch of the draft.
ToggleRow* interpreterToggle(const KitContext& ui, SettingsDraft& draft, const std::string& titleKey,
                             const SettingsKeys::Switch& setting) {
    const std::string key(setting.key);
    return new ToggleRow(ui.t()(titleKey),
                         {[&draft, setting] { return draft.flag(setting); },
                          [&draft, key](const bool& on) { draft.setToggle(key, on); }},
                         new KitLabel(ui.t()(titleKey + "Desc")));
}

}  // namespace

InterpreterTab::InterpreterTab(const InterfaceState& ui, const ModelsState& models, SettingsState& settings,
                               const SharedData& shared, const ServiceLinks& links, SettingsDraft& draft,
                               std::function<void()> openModels, QWidget* parent)
    : QWidget(parent),
      ui_(ui),
      models_(models),
      settings_(settings),
      shared_(shared),
      links_(links),
      draft_(draft),
      openModels_(std::move(openModels)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    auto* modelsCard = new SettingsCard;
    modelsCard->add(new InterpreterModelsField(ui_, models_, draft_));
    column->addWidget(modelsCard);
    callouts_ = new QWidget;
    auto* callouts = new QVBoxLayout(callouts_);
    callouts->setContentsMargins(0, 0, 0, 0);
    callouts->setSpacing(16);
    column->addWidget(callouts_);
    column->addWidget(mainCard());
    auto* prompt = new SettingsCard;
    prompt->add(new SettingsField(
        ui_.t()("interp.prompt"), std::nullopt, nullptr,
        new PromptEditor(ui_, shared_, draft_, EditablePrompt{EditablePrompt::Kind::interpreter}, 10)));
    column->addWidget(prompt);
    column->addStretch(1);

    connect(&draft_, &SettingsDraft::valuesChanged, this, &InterpreterTab::refresh);
    onAnyChange(this, &InterpreterTab::refresh, models_.whisperStatus, models_.supertonicStatus);
    refresh();
}

long InterpreterTab::duckPercent(const SettingsMap& values) {
    return std::lround(InterpreterSpeech::duckVolume(values) * 100);
}

QWidget* InterpreterTab::mainCard() {
    auto* card = new SettingsCard;
    addListeningRows(card);
    addSessionRows(card);
    auto* divider = new QWidget;
    divider->setFixedHeight(1);
    kit::bordered(divider, SkinColors::current().line, 0, SkinColors::current().line);
    card->layout()->addWidget(divider);
    addSpeechRows(card);
    return card;
}

void InterpreterTab::addListeningRows(QWidget* card) {
    const auto& t = ui_.t();
    SettingsDraft& draft = draft_;
    auto* add = static_cast<SettingsCard*>(card);
    // A particular microphone, chosen elsewhere, shows as the default one; nothing is written until a pick.
    auto* source = new DSSelect<std::string>(
        {[&draft] {
             return std::string(draft.text(SettingsKeys::interpreterSource).starts_with("mic:") ? "mic:default"
                                                                                                : "system");
         },
         [&draft](const std::string& value) { draft.setText("interpreterSource", value); }},
        {DSOption<std::string>::item("system", t("interp.outsound")),
         DSOption<std::string>::item("mic:default", t("interp.defaultMic"))},
        DSSize::md);
    source->setMaximumWidth(sourceWidth);
    add->add(new SettingsField(t("interp.source"), t("interp.permissionNote"), nullptr, source));
    auto* pause =
        new SettingsField("", t("interp.pauseHint"), nullptr, slider(SettingsKeys::interpreterPauseMs, 300, 1500, 100));
    pauseLabel_ = fieldLabel(uiAnchor(pause, "interp.pause"));
    add->add(pause);
    add->add(interpreterToggle(ui_, draft_, "interp.showSource", SettingsKeys::interpreterShowSource));
    add->add(interpreterToggle(ui_, draft_, "interp.showDraft", SettingsKeys::interpreterShowDraft));
    draftCostText_ = interpreterTabText("", 12.5, std::nullopt);
    draftCost_ =
        uiAnchor(new Callout(Callout::Tone::warning, "exclamationmark.triangle", draftCostText_), "interp.draftCost");
    add->add(draftCost_);
}

void InterpreterTab::addSessionRows(QWidget* card) {
    const auto& t = ui_.t();
    SettingsDraft& draft = draft_;
    auto* add = static_cast<SettingsCard*>(card);
    add->add(uiAnchor(interpreterToggle(ui_, draft_, "interp.saveSessions", SettingsKeys::interpreterSaveSessions),
                      "interp.saveSessions"));
    // Speech is kept only with a saved session; the stored choice waits, unchanged, while saving is off.
    record_ =
        uiAnchor(new ToggleRow(t("interp.recordAudio"),
                               {[&draft] {
                                    return SettingsStore::flag(draft.values(), SettingsKeys::interpreterSaveSessions) &&
                                           draft.flag(SettingsKeys::interpreterRecordAudio);
                                },
                                [&draft](const bool& on) { draft.setToggle("interpreterRecordAudio", on); }},
                               new KitLabel(t("interp.recordAudioDesc"))),
                 "interp.recordAudio");
    recordNote_ = uiAnchor(interpreterTabText(t("interp.recordAudioNeedsSave"), 11, SkinColors::current().muted),
                           "interp.recordAudioNeedsSave");
    auto* record = new QWidget;
    auto* lines = new QVBoxLayout(record);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(4);
    lines->addWidget(record_);
    lines->addWidget(recordNote_);
    add->add(record);
    add->add(new ChangedOutsideNote(settings_, {"interpreterSaveSessions", "interpreterRecordAudio"},
                                    t("settings.changedOutsideSwitch"), ChangedOutsideNote::Form::callout));
}

void InterpreterTab::addSpeechRows(QWidget* card) {
    const auto& t = ui_.t();
    SettingsDraft& draft = draft_;
    auto* add = static_cast<SettingsCard*>(card);
    add->add(new ToggleRow(t("interp.tts"),
                           {[&draft] { return draft.flag(SettingsKeys::interpreterTtsEnabled); },
                            [&draft](const bool& on) { draft.setToggle("interpreterTtsEnabled", on); }},
                           new KitLabel(t("interp.ttsDesc"))));
    auto* target = languagePicker(ui_,
                                  {[&draft] { return SInterpreter::target(draft); },
                                   [&draft](const std::string& code) { draft.setText("interpreterTargetLang", code); }},
                                  std::nullopt);
    target->setMaximumWidth(voiceWidth);
    add->add(new SettingsField(t("interp.targetLangVoice"), std::nullopt, nullptr, target));
    voiceField_ = uiAnchor(voiceField(), "interp.voiceRow");
    add->add(voiceField_);
    rate_ = new SettingsField("", t("interp.ttsRateDesc"), nullptr, tempoChoice());
    rateLabel_ = fieldLabel(uiAnchor(rate_, "interp.rate"));
    add->add(rate_);
    quality_ = uiAnchor(new VoiceQualityField(ui_, draft_), "interp.steps");
    add->add(quality_);
    gap_ = new SettingsField("", t("interp.ttsGapHint"), nullptr,
                             slider(SettingsKeys::interpreterTtsGapMs, 0, InterpreterActions::gapMaxMs, 50));
    gapLabel_ = fieldLabel(uiAnchor(gap_, "interp.gap"));
    add->add(gap_);
    duck_ = uiAnchor(interpreterToggle(ui_, draft_, "interp.duckOriginal", SettingsKeys::interpreterDuckOriginal),
                     "interp.duck");
    add->add(duck_);
    duckVolume_ = new SettingsField("", std::nullopt, nullptr, slider(SettingsKeys::interpreterDuckVolume, 0, 1, 0.05));
    duckLabel_ = fieldLabel(uiAnchor(duckVolume_, "interp.duckVolume"));
    add->add(duckVolume_);
}

QWidget* InterpreterTab::voiceField() {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    line->setAlignment(Qt::AlignVCenter | Qt::AlignLeading);
    preview_ = new PreviewVoiceButton(ui_, models_, settings_, links_, SInterpreter::voice(draft_),
                                      SInterpreter::target(draft_), InterpreterModels::voice(draft_.values()));
    line->addWidget(preview_);
    // Takes a hint line to show the hint that fits the quality.
    auto* field = new SettingsField(ui_.t()("interp.voice"), " ", nullptr, row);
    voiceHint_ = field->findChild<KitLabel*>("field:hint");
    return field;
}

QWidget* InterpreterTab::slider(const SettingsKeys::NumberSetting& setting, double lower, double upper, double step) {
    SettingsDraft& draft = draft_;
    const std::string key(setting.key);
    return new DSSlider({[&draft, setting] { return draft.number(setting); },
                         [&draft, key](const double& value) { draft.setDouble(key, value); }},
                        {lower, upper}, step);
}

QWidget* InterpreterTab::tempoChoice() {
    // Auto (0) or the fixed rate's nearest choice, as the interpreter's page and section offer it.
    SettingsDraft& draft = draft_;
    const ModelsState& models = models_;
    auto* select = new DSSelect<double>(
        {[&draft] {
             const double shown = InterpreterActions::shownTempo(draft.number(SettingsKeys::interpreterTtsRate));
             return shown > 0 ? InterpreterActions::nearest(InterpreterActions::fixedRates(), shown) : 0.0;
         },
         [&draft, &models](const double& chosen) {
             draft.setDouble("interpreterTtsRate", InterpreterActions::storedTempo(chosen, models.ttsRates()));
         }},
        InterpreterPanel::rateOptions(ui_), DSSize::md);
    select->setMaximumWidth(voiceWidth);
    return select;
}

void InterpreterTab::refreshCallouts() {
    auto* layout = callouts_->layout();
    while (auto* item = layout->takeAt(0)) {
        item->widget()->hide();
        item->widget()->deleteLater();
        delete item;
    }
    const auto add = [&](const std::string& text, const char* anchor) {
        auto* callout = uiAnchor(new ModelMissingCallout(ui_, text, openModels_), anchor);
        layout->addWidget(callout);
        callout->show();
    };
    const SettingsMap& values = draft_.values();
    const std::string recognition = SpeechSourceSelect::missingText(
        ui_, models_, values, SettingsKeys::interpreterAsrProvider, "interp.whisperMissing");
    if (!recognition.empty()) add(recognition, "interp.asrMissing");
    if (draft_.flag(SettingsKeys::interpreterTtsEnabled) && !models_.voiceReady(values)) {
        const char* key = models_.supertonicStatus().downloading    ? "models.voiceDownloading"
                          : InterpreterModels::extraQuality(values) ? "speech.markerMissing"
                                                                    : "interp.voiceMissing";
        add(ui_.t()(key), "interp.voiceMissing");
    }
    callouts_->setVisible(layout->count() > 0);
}

void InterpreterTab::refreshVoice(bool extra) {
    const auto& t = ui_.t();
    voiceHint_->setText(t(extra ? "interp.voiceHintCloud" : "interp.voiceHint"));
    preview_->setSample(SInterpreter::voice(draft_), SInterpreter::target(draft_),
                        InterpreterModels::voice(draft_.values()));
    if (int(extra) == shownExtra_) return;
    // The titles follow the quality: the cloud's stand-ins with the extra quality.
    shownExtra_ = int(extra);
    if (voiceSelect_) {
        voiceSelect_->hide();
        voiceSelect_->deleteLater();
    }
    std::vector<DSOption<std::string>> options = InterpreterPanel::voiceOptions(extra);
    for (auto& option : options)
        option.icon =
            option.value->starts_with(std::string(SpeechVoices::prefix) + "F") ? "figure.stand.dress" : "figure.stand";
    SettingsDraft& draft = draft_;
    auto* select =
        new DSSelect<std::string>({[&draft] { return SInterpreter::voice(draft); },
                                   [&draft](const std::string& voice) { draft.setText("interpreterTtsVoice", voice); }},
                                  std::move(options), DSSize::md);
    select->setMaximumWidth(voiceWidth);
    voiceSelect_ = select;
    static_cast<QBoxLayout*>(preview_->parentWidget()->layout())->insertWidget(0, select, 1);
}

void InterpreterTab::refresh() {
    const auto& t = ui_.t();
    const SettingsMap& values = draft_.values();
    const bool extra = InterpreterModels::extraQuality(values);
    const bool speech = draft_.flag(SettingsKeys::interpreterTtsEnabled);
    const bool saving = SettingsStore::flag(values, SettingsKeys::interpreterSaveSessions);
    refreshCallouts();

    pauseLabel_->setText(
        t("interp.pause", {{"seconds", ui_.decimal(draft_.number(SettingsKeys::interpreterPauseMs) / 1000, 1, 1)}}));
    draftCost_->setVisible(SettingsStore::flag(values, SettingsKeys::interpreterShowDraft));
    draftCostText_->setText(t(draft_.text(SettingsKeys::interpreterAsrProvider) == "cloud" ? "interp.draftCostCloud"
                                                                                           : "interp.draftCostLocal"));
    fadeUnless(record_, saving, recordFaded);
    record_->update();
    recordNote_->setVisible(!saving);

    voiceField_->setVisible(models_.voiceReady(values));
    refreshVoice(extra);
    // The rate the voice uses: Auto, or the fixed rate as stored.
    const double stored = SettingsStore::number(values, SettingsKeys::interpreterTtsRate);
    rateLabel_->setText(
        t("interp.ttsRate") + ": " +
        (InterpreterActions::shownTempo(stored) > 0 ? ui_.decimal(stored, 1, 2) + "\u00D7" : t("ws.tempoAuto")));
    gapLabel_->setText(t("interp.ttsGap", {{"seconds", ui_.decimal(InterpreterActions::gapMs(values) / 1000, 1, 2)}}));
    duckLabel_->setText(t("interp.duckVolume", {{"volume", std::to_string(duckPercent(values))}}));
    rate_->setVisible(speech);
    quality_->setVisible(speech && !extra);
    gap_->setVisible(speech);
    duck_->setVisible(speech);
    duckVolume_->setVisible(speech && SettingsStore::flag(values, SettingsKeys::interpreterDuckOriginal));
}

}  // namespace tolvex
