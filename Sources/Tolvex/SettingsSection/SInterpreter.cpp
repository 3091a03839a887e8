/*
 * Lays out the interpreter's settings as two groups of rows and keeps the source row true to where
 * translations go. The controls read the draft or a value taken from it during build(), and write
 * picks back to the draft. Changes of the service, its provider, the account or the local models
 * lead to followSource(), which asks for a new layout when the answer differs from sourceCloud_.
 * The voice sample runs through actions_, which is tied to one service and dropped when the
 * service changes.
 */
#include "SettingsSection/SInterpreter.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Interpreter/InterpreterModels.hpp"
#include "InterpreterKit/InterpreterActions.hpp"
#include "InterpreterKit/InterpreterViews.hpp"
#include "InterpreterPage/InterpreterPanel.hpp"
#include "InterpreterService/InterpreterModelSource.hpp"
#include "InterpreterService/InterpreterService.hpp"
#include "InterpreterService/InterpreterSpeech.hpp"
#include "Kit/A/AContainers.hpp"
#include "Kit/A/ADropdown.hpp"
#include "Kit/A/AIconButton.hpp"
#include "Kit/A/ASeg.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Kit/Text/LanguageNames.hpp"
#include "SettingsSection/ChangedOutsideNote.hpp"
#include "SettingsSection/InstructionLink.hpp"
#include "SettingsSection/SSource.hpp"
#include "SettingsSection/SToggle.hpp"
#include "SpeechOutput/SpeechVoices.hpp"
#include "SpeechOutput/Supertonic.hpp"
#include "State/AccountState.hpp"
#include "State/InterfaceState.hpp"
#include "State/ModelsState.hpp"
#include "State/ServiceLinks.hpp"
#include "State/SettingsDraft.hpp"

namespace tolvex {

namespace {

// The gap between the controls that share one row, as in the language pair and the voice with its
// play button.
constexpr int interpreterRowSpacing = 6;

QHBoxLayout* interpreterControlRow(QWidget* holder) {
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(interpreterRowSpacing);
    row->setAlignment(Qt::AlignVCenter);
    return row;
}

// A dropdown of numbers that shows `shown` (one of the options) and stores a pick under `key`.
ADropdown<double>* interpreterNumberChoice(SettingsDraft& draft, const std::string& key, double shown,
                                           std::vector<DSOption<double>> options, const std::string& accessibility) {
    // `shown` is captured by value, so the dropdown keeps the option worked out during the build,
    // while the draft is captured by reference and must outlive the control.
    return new ADropdown<double>(
        {[shown] { return shown; }, [&draft, key](const double& value) { draft.setDouble(key, value); }},
        std::move(options), std::nullopt, accessibility);
}

}  // namespace

SInterpreter::SInterpreter(InterfaceState& ui, const SharedData& shared, SettingsState& settings, ModelsState& models,
                           WorkspaceRoute& workspace, ServiceLinks& links, AccountState& account, SettingsDraft& draft,
                           OpenSubpage open, QWidget* parent)
    : SPage(ui, draft, std::move(open), parent),
      shared_(shared),
      settings_(settings),
      models_(models),
      workspace_(workspace),
      links_(links),
      account_(account) {
    // The sample speaks through the service in place: another service takes another sample.
    links.interpreter.onChange(this, [this] {
        // actions_ was made with references to the former service, so it goes first. The service
        // now in place then gets its own provider connection, and the source is compared anew.
        actions_.reset();
        watchSource();
        followSource();
    });
    // The source row names where the translations really go: the account and the local models move that too.
    account.signedIn.onChange(this, &SInterpreter::followSource);
    models.localStatus.onChange(this, &SInterpreter::followSource);
    watchSource();
    // No followSource() is needed before this: building the session rows sets sourceCloud_ from
    // the present state.
    buildNow();
}

// Both the source row and followSource() take their answer from here, so the two can be compared.
// The service pointer may be null and is passed on as it is.
bool SInterpreter::inCloud() const { return InterpreterModelSource::inCloud(settings_, models_, links_.interpreter()); }

void SInterpreter::watchSource() {
    // This runs again whenever the service link changes; the unique connection keeps a service
    // that is met twice from calling followSource() twice. Qt can recognise a repeat by a member
    // function but not by a lambda, which is why followSource is passed directly.
    if (InterpreterService* service = links_.interpreter())
        service->debugProvider.onChange(this, &SInterpreter::followSource, Qt::UniqueConnection);
}

void SInterpreter::followSource() {
    // Many changes leave the destination as it was. If the row shows the cloud and a sign-in still
    // ends in the cloud, nothing is laid out again and open controls are left alone.
    if (inCloud() != sourceCloud_) scheduleBuild();
}

// Defined here, where InterpreterActions is a complete type; the header only declares it, and
// unique_ptr can't delete an incomplete type.
SInterpreter::~SInterpreter() = default;

std::string SInterpreter::voice(const SettingsDraft& draft) {
    // The dropdown and the sample both ask this function, so the voice heard is the voice shown.
    return SpeechVoices::voice(draft.text(SettingsKeys::interpreterTtsVoice));
}

std::string SInterpreter::target(const SettingsDraft& draft) {
    const std::string code = draft.text(SettingsKeys::interpreterTargetLang);
    // With no interpreter language stored and "targetLanguage" set to "de", this gives "de".
    // Nothing is written, so the interpreter goes on following the general language until it gets
    // its own.
    return code.empty() ? draft.text(SettingsKeys::targetLanguage) : code;
}

const std::vector<double>& SInterpreter::pauseChoices() {
    static const std::vector<double> choices = [] {
        std::vector<double> made;
        // Both ends are included, which makes 13 choices. They are stored as doubles because the
        // dropdown and the nearest-option reading work on doubles.
        for (int ms = 300; ms <= 1500; ms += 100) made.push_back(ms);
        return made;
    }();
    return choices;
}

void SInterpreter::build(QVBoxLayout* column) {
    const SettingsMap& values = draft_.values();
    // This is the stored choice, taken from the settings alone. It can differ from inCloud(),
    // which also weighs the models and the service and is used just for the source row.
    const bool cloud = InterpreterModels::isCloud(values);
    const bool extra = InterpreterModels::extraQuality(values);

    auto* listen = new AGroup;
    listen->addRow(row("ws.whatToTranslate", "", listening()));
    listen->addRow(row("s.languages", "", languages()));
    listen->addRow(row("ws.viewLabel", "s.in.viewDesc", viewChoice()));
    column->addWidget(listen);

    auto* output = new AGroup;
    addSessionRows(output, cloud, extra);
    addVoiceRows(output, extra);
    column->addWidget(output);
    column->addWidget(new ChangedOutsideNote(settings_, {"interpreterSaveSessions", "interpreterRecordAudio"},
                                             ui_.t()("settings.changedOutsideSwitch")));
}

QWidget* SInterpreter::viewChoice() const {
    SettingsDraft& draft = draft_;
    std::vector<ASegItem<std::string>> views;
    // The raw value of a kind is what gets stored and the title is what gets shown, so a
    // translated title never reaches the settings.
    for (const auto kind : InterpreterViews::allKinds)
        views.push_back({InterpreterViews::rawValue(kind), ui_.t()(InterpreterViews::titleKey(kind))});
    auto* view = new ASeg<std::string>({[&draft] { return draft.text(SettingsKeys::interpreterView); },
                                        [&draft](const std::string& kind) { draft.setText("interpreterView", kind); }},
                                       std::move(views), "seg");
    view->setAccessibleName(QString::fromStdString(ui_.t()("ws.viewLabel")));
    view->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return view;
}

QWidget* SInterpreter::listening() const {
    const auto& t = ui_.t();
    SettingsDraft& draft = draft_;
    // A particular microphone, chosen elsewhere, shows as the microphone until another choice is made.
    return new ADropdown<std::string>(
        {[&draft] {
             // "mic:" followed by any device shows as "mic:default"; everything else, an empty
             // value included, shows as "system". Reading doesn't write, so the particular device
             // stays stored until a pick.
             return draft.text(SettingsKeys::interpreterSource).starts_with("mic:") ? "mic:default" : "system";
         },
         [&draft](const std::string& source) { draft.setText("interpreterSource", source); }},
        {DSOption<std::string>::item("system", t("ws.systemSound")),
         DSOption<std::string>::item("mic:default", t("ws.microphone"))},
        std::nullopt, t("ws.whatToTranslate"));
}

QWidget* SInterpreter::languages() const {
    const auto& t = ui_.t();
    SettingsDraft& draft = draft_;
    auto* holder = new QWidget;
    auto* line = interpreterControlRow(holder);
    // The heard language is offered with an auto-detect entry; the target list below is given
    // none.
    line->addWidget(new ADropdown<std::string>(
        {[&draft] { return draft.text(SettingsKeys::interpreterSourceLang); },
         [&draft](const std::string& code) { draft.setText("interpreterSourceLang", code); }},
        languageOptions(ui_, t("ws.autoDetect"), {}), std::nullopt, t("s.in.heard")));
    auto* arrow = new KitLabel("\u2192");
    arrow->setColour(A::subtle);
    line->addWidget(arrow);
    // Shows the language target() resolves, which may come from "targetLanguage", but a pick is
    // stored as the interpreter's own and leaves the general setting untouched.
    line->addWidget(new ADropdown<std::string>(
        {[&draft] { return target(draft); },
         [&draft](const std::string& code) { draft.setText("interpreterTargetLang", code); }},
        languageOptions(ui_, std::nullopt, {}), std::nullopt, t("s.in.into")));
    return holder;
}

QWidget* SInterpreter::toggle(const std::string& labelKey, const SettingsKeys::Switch& setting) const {
    SettingsDraft& draft = draft_;
    // The switch description is copied into both functions, as they outlive this call's reference
    // to it; the state is read from the draft whenever the toggle asks.
    return new SToggle(ui_.t()(labelKey),
                       {[&draft, setting] { return draft.flag(setting); },
                        [&draft, setting](const bool& on) { draft.setToggle(std::string(setting.key), on); }});
}

void SInterpreter::addSessionRows(AGroup* group, bool cloud, bool extra) {
    const auto& t = ui_.t();
    SettingsDraft& draft = draft_;
    // Read once, so that the record switch's shown state and its enabled state agree within one
    // layout.
    const bool saving = SettingsStore::flag(draft.values(), SettingsKeys::interpreterSaveSessions);
    group->addRow(uiAnchor(
        row("ws.saveSessions", "s.in.saveDesc", toggle("ws.saveSessions", SettingsKeys::interpreterSaveSessions)),
        "interp.saveSessions"));
    // Speech is kept only with a saved session; the stored choice waits, unchanged, while saving is off.
    auto* record =
        new SToggle(t("ws.recordSpeech"),
                    {[&draft, saving] {
                         return saving && SettingsStore::flag(draft.values(), SettingsKeys::interpreterRecordAudio);
                     },
                     [&draft](const bool& on) { draft.setToggle("interpreterRecordAudio", on); }});
    // With recording stored as on and saving off, the switch shows off and can't be moved, so the
    // stored "on" is not overwritten and shows again once a layout is built with saving on.
    record->setEnabled(saving);
    group->addRow(uiAnchor(row("ws.recordSpeech", "s.in.recordDesc", record), "interp.recordAudio"));
    // No switch keeps the teleprompter out of screen sharing: the X11 desktop has no way to keep a window out of a
    // capture, so a switch would promise what nothing does.
    const EditablePrompt own{EditablePrompt::Kind::interpreter};
    // `own` is a local and is therefore captured by value; the click comes long after this method
    // has returned.
    group->addRow(row("s.ownInstructionTitle", "", new InstructionLink(ui_, shared_, draft, own, [this, own] {
                          open_(SettingsSubpage::instruction(own));
                      })));
    // Where the text really goes, as the interpreter's page header says, not merely where it was set to go.
    sourceCloud_ = inCloud();
    group->addRow(row("s.source", "s.in.sourceDesc", new SSource(ui_, workspace_, links_, account_, sourceCloud_)));

    // The quality keeps the interpreter where it runs: only the voice moves between here and the cloud.
    auto* quality = uiAnchor(
        new ASeg<std::string>({[cloud, extra] { return cloud && extra ? "extra" : "high"; },
                               [&draft, cloud](const std::string& chosen) {
                                   // One quality stands for several settings, so the whole patch
                                   // is written. It is made for the place found in this build: a
                                   // pick of "extra" in the cloud asks for patch(true, true).
                                   for (const auto& [key, value] : InterpreterModels::patch(cloud, chosen == "extra"))
                                       draft.set(key, value);
                               }},
                              {{"high", InterpreterPanel::qualityText(false)},
                               {"extra", InterpreterPanel::qualityText(true) + " (" + t("sub.beta") + ")"}},
                              "seg", cloud ? std::set<std::string>{} : std::set<std::string>{"extra"}),
        "interp.quality");
    quality->setAccessibleName(QString::fromStdString(t("s.in.quality")));
    quality->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    group->addRow(row("s.in.quality", "s.in.qualityDesc", quality));
}

void SInterpreter::addVoiceRows(AGroup* group, bool extra) {
    const auto& t = ui_.t();
    SettingsDraft& draft = draft_;
    const SettingsMap& values = draft.values();
    // The steps belong to the voice made on this computer, so the extra quality, whose voice comes
    // from the cloud, leaves the row out.
    if (!extra) {
        std::vector<DSOption<double>> steps;
        // The upper end of the range is a choice too. The options are doubles for the dropdown,
        // and a pick is turned back into an integer before it is stored.
        for (auto n = Supertonic::stepRange.lower; n <= Supertonic::stepRange.upper; ++n)
            steps.push_back(DSOption<double>::item(double(n), t("s.in.stepsN", {{"n", std::to_string(n)}})));
        const int shown = static_cast<int>(SettingsStore::integer(values, SettingsKeys::interpreterTtsSteps));
        auto* choice =
            new ADropdown<double>({[shown] { return double(shown); },
                                   [&draft](const double& n) { draft.setInt("interpreterTtsSteps", std::int64_t(n)); }},
                                  std::move(steps), std::nullopt, t("s.in.steps"));
        group->addRow(row("s.in.steps", "s.in.stepsDesc", choice));
    }
    group->addRow(row("ws.voice", "", voiceChoice(extra)));

    // Auto (0), or the fixed rate's nearest choice.
    const double rate = InterpreterActions::shownTempo(SettingsStore::number(values, SettingsKeys::interpreterTtsRate));
    // 0 means Auto and must bypass the nearest-rate search, which would otherwise treat it as a
    // speed and show a fixed rate in its place.
    const double tempo = rate > 0 ? InterpreterActions::nearest(InterpreterActions::fixedRates(), rate) : 0;
    group->addRow(row("s.in.tempo", "s.in.tempoDesc",
                      interpreterNumberChoice(draft, "interpreterTtsRate", tempo, InterpreterPanel::rateOptions(ui_),
                                              t("s.in.tempo"))));
    // A stored gap that is not among the choices shows as the closest one and stays stored as it
    // is.
    const double gap = InterpreterActions::nearest(InterpreterActions::gapChoices(), InterpreterActions::gapMs(values));
    group->addRow(row(
        "s.in.gap", "",
        interpreterNumberChoice(draft, "interpreterTtsGapMs", gap, InterpreterPanel::gapOptions(ui_), t("s.in.gap"))));
    std::vector<DSOption<double>> pauses;
    for (const double ms : pauseChoices())
        pauses.push_back(DSOption<double>::item(ms, t("ws.seconds", {{"s", ui_.decimal(ms / 1000, 1, 1)}})));
    // A stored 840 shows as 800, and 840 remains in force until something is picked.
    const double pause = InterpreterActions::nearest(pauseChoices(), draft.number(SettingsKeys::interpreterPauseMs));
    group->addRow(row("s.in.pause", "s.in.pauseDesc",
                      interpreterNumberChoice(draft, "interpreterPauseMs", pause, std::move(pauses), t("s.in.pause"))));
    group->addRow(row("ws.quieter", "s.in.quieterDesc", duckChoice()));
    group->addRow(row("s.in.draft", "s.in.draftDesc", toggle("s.in.draft", SettingsKeys::interpreterShowDraft)));
}

QWidget* SInterpreter::voiceChoice(bool extra) {
    const auto& t = ui_.t();
    SettingsDraft& draft = draft_;
    auto* holder = new QWidget;
    auto* line = interpreterControlRow(holder);
    auto* play = new AIconButton("play", 14, {.size = 30, .ghost = true, .on = false});
    play->setAccessibleName(QString::fromStdString(t("ws.hearVoice")));
    // The sample reads the draft when clicked, so it follows a voice picked after this row was
    // built.
    connect(play, &QAbstractButton::clicked, this, &SInterpreter::previewVoice);
    line->addWidget(play);
    // An id no voice has shows the default voice, and stays stored until another voice is picked.
    line->addWidget(new ADropdown<std::string>(
        {[&draft] { return voice(draft); },
         [&draft](const std::string& voice) { draft.setText("interpreterTtsVoice", voice); }},
        InterpreterPanel::voiceOptions(extra), std::nullopt, t("ws.voice")));
    return holder;
}

QWidget* SInterpreter::duckChoice() const {
    SettingsDraft& draft = draft_;
    const bool on = SettingsStore::flag(draft.values(), SettingsKeys::interpreterDuckOriginal);
    // The level is worked out even while lowering is off, but the getter below then returns -1,
    // the value that stands for "off" in this list.
    const double level =
        InterpreterActions::nearest(InterpreterActions::duckLevels(), InterpreterSpeech::duckVolume(draft.values()));
    // Lowering nothing keeps the stored level for when it is turned on again.
    return new ADropdown<double>({[on, level] { return on ? level : -1.0; },
                                  [&draft](const double& chosen) {
                                      // Picking -1 turns the switch off and skips the volume, so
                                      // the former level survives. Picking 0.2 turns it on and
                                      // stores 0.2; a level of 0 would also count as on.
                                      draft.setToggle("interpreterDuckOriginal", chosen >= 0);
                                      if (chosen >= 0) draft.setDouble("interpreterDuckVolume", chosen);
                                  }},
                                 InterpreterPanel::duckOptions(ui_), std::nullopt, ui_.t()("ws.quieter"));
}

void SInterpreter::previewVoice() {
    InterpreterService* service = links_.interpreter();
    // The service can be absent, and the play button then does nothing.
    if (service == nullptr) return;
    if (!actions_)
        actions_ = std::make_unique<InterpreterActions>(settings_, models_, *service, *service, service->speech());
    // Voice, language and the place the voice is made are read afresh on each call, so keeping
    // actions_ between samples never replays old choices.
    actions_->previewVoice(voice(draft_), target(draft_), InterpreterModels::voice(draft_.values()));
}

}  // namespace tolvex
