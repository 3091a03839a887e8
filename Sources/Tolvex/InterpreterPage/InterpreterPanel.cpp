/*
 * Turns stored settings into a column of labelled controls and builds the whole column afresh when
 * the settings version or the interface texts change. The constructor makes the layout and the
 * shared actions object, then rebuild fills a new holder with the voice, screen and session groups
 * in that order. Controls read their value while being built and write through bindings, either
 * those of the actions object or a direct save into the settings. A saved change therefore comes
 * back as a new set of rows, not as an update of the old ones.
 */
#include "InterpreterPage/InterpreterPanel.hpp"

#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "Interpreter/InterpreterModels.hpp"
#include "InterpreterKit/InterpreterActions.hpp"
#include "InterpreterService/InterpreterSpeech.hpp"
#include "Kit/A/ADropdown.hpp"
#include "Kit/A/AIconButton.hpp"
#include "Kit/A/ASeg.hpp"
#include "Kit/A/AToggle.hpp"
#include "Kit/Base/BareRow.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Popups/ToolTip.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "PageKit/RightPanel.hpp"
#include "PageKit/SpeechVoiceLabel.hpp"
#include "SpeechOutput/SpeechVoices.hpp"
#include "State/InterfaceState.hpp"
#include "State/SettingsState.hpp"

namespace tolvex {

namespace {

// Shared by the play button and the two text size buttons, so they come out equally large.
constexpr double panelButtonSize = 30;
// Fixed, so the buttons on both sides of the number stay put when its digits change.
constexpr double panelTextSizeWidth = 20;

// The label has no parent yet: the row or layout that takes it becomes its owner.
KitLabel* panelLabel(const std::string& words, double points, DynColor colour,
                     kit::FontWeight weight = kit::FontWeight::regular) {
    auto* label = new KitLabel(words);
    label->setFont(kit::font(points, weight));
    label->setColour(colour);
    return label;
}

// The visible title is a separate widget, so without this a screen reader would have no name for
// the control.
void nameAfterRow(QWidget* control, const std::string& title) {
    control->setAccessibleName(QString::fromStdString(title));
}

// A switch named by its row, under the anchor of the setting it shows.
PanelRow* panelSwitchRow(const std::string& title, const char* key, Binding<bool> isOn, bool enabled = true) {
    // The anchor is built from the setting's key: "interpreterAutoScroll" gives
    // "switch:interpreterAutoScroll".
    auto* toggle = uiAnchor(new AToggleSwitch(std::move(isOn)), std::string("switch:") + key);
    nameAfterRow(toggle, title);
    toggle->setEnabled(enabled);
    return new PanelRow(title, toggle);
}

// A switch over a Boolean setting that nothing else acts on, read as the services read it.
PanelRow* panelSettingRow(SettingsState& settings, const std::string& title, const SettingsKeys::Switch& setting,
                          bool enabled = true) {
    // An owned copy, because the save closure below keeps the key long after this function has
    // returned.
    const std::string key(setting.key);
    // Asks the store at each call and holds no value of its own. The settings are captured by
    // reference, so they must outlive the row.
    const auto read = [&settings, setting] { return settings.store().flag(setting); };
    return panelSwitchRow(title, key.c_str(),
                          {read,
                           [&settings, key](const bool& on) {
                               // Writes this one key only; the other settings are not part of the
                               // change.
                               settings.save({{key, on}});
                           }},
                          enabled);
}

// A round button of the icon-button look that shows a short text in place of a symbol.
AIconButton* panelTextButton(const std::string& label) {
    auto* button = new AIconButton("", 0, {.size = panelButtonSize, .ghost = false, .on = false});
    // Takes the colour an icon would have in this button's style, so the text matches neighbouring
    // icon buttons.
    auto* shown = panelLabel(label, 12, AIconButton::iconColour(button->buttonStyle()), kit::FontWeight::semibold);
    shown->setAlignment(Qt::AlignCenter);
    // The label covers the button; without this it would be the widget under the pointer instead
    // of the button.
    shown->setAttribute(Qt::WA_TransparentForMouseEvents);
    kit::bareRow(button, 0)->addWidget(shown);
    return button;
}

// Lays several small controls side by side in one row's control slot, centred on a common line.
QHBoxLayout* panelGroup(QWidget* owner) {
    auto* row = kit::bareRow(owner, InterpreterPanel::spacing);
    row->setAlignment(Qt::AlignVCenter);
    return row;
}

}  // namespace

// The voice's id is the value a choice carries; the label is only for display and depends on the
// quality in use.
std::vector<DSOption<std::string>> InterpreterPanel::voiceOptions(bool extraQuality) {
    std::vector<DSOption<std::string>> options;
    for (const SpeechVoice& voice : SpeechVoices::all())
        options.push_back(DSOption<std::string>::item(voice.id, speechVoiceLabel(voice, extraQuality)));
    return options;
}

// The value 0 stands for the automatic tempo and is no real rate. It is set apart from the fixed
// rates by the separator.
std::vector<DSOption<double>> InterpreterPanel::rateOptions(const InterfaceState& ui) {
    std::vector<DSOption<double>> options{DSOption<double>::item(0, ui.t()("ws.tempoAuto")),
                                          DSOption<double>::separator()};
    std::ranges::move(fixedRateOptions(ui), std::back_inserter(options));
    return options;
}

std::vector<DSOption<double>> InterpreterPanel::fixedRateOptions(const InterfaceState& ui) {
    std::vector<DSOption<double>> options;
    for (const double rate : InterpreterActions::fixedRates())
        options.push_back(DSOption<double>::item(rate, ui.decimal(rate, 1, 1) + "×"));
    return options;
}

// Values stay in milliseconds while the labels show seconds. The division is in floating point, so
// 250 is shown as 0.25 and not as 0.
std::vector<DSOption<double>> InterpreterPanel::gapOptions(const InterfaceState& ui) {
    std::vector<DSOption<double>> options;
    for (const double gap : InterpreterActions::gapChoices())
        options.push_back(DSOption<double>::item(gap, ui.t()("ws.seconds", {{"s", ui.decimal(gap / 1000, 0, 2)}})));
    return options;
}

// The value -1 means no lowering at all, which keeps it distinct from every level that is a
// fraction of full volume. Levels are shown as percentages and rounded, not cut: 0.29 * 100 comes
// out just below 29 in floating point, and lround still gives 29.
std::vector<DSOption<double>> InterpreterPanel::duckOptions(const InterfaceState& ui) {
    std::vector<DSOption<double>> options{DSOption<double>::item(-1, ui.t()("interp.duckNone")),
                                          DSOption<double>::separator()};
    for (const double level : InterpreterActions::duckLevels())
        options.push_back(
            DSOption<double>::item(level, ui.t()("ws.upTo", {{"n", std::to_string(std::lround(level * 100))}})));
    return options;
}

std::string InterpreterPanel::qualityText(bool extraQuality) { return extraQuality ? "Extra Quality" : "High Quality"; }

InterpreterPanel::InterpreterPanel(const InterfaceState& ui, SettingsState& settings, const ModelsState& models,
                                   const InterpreterObserved& observed, InterpreterCommands& commands,
                                   InterpreterSpeech& speech, bool live, QWidget* parent)
    : QWidget(parent),
      ui_(ui),
      settings_(settings),
      speech_(speech),
      live_(live),
      actions_(std::make_unique<InterpreterActions>(settings, models, observed, commands, speech)) {
    // The body's order matters: rebuild adds its rows to this layout and takes bindings from
    // actions_, so both must exist before the first call.
    setObjectName("interp.panel");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    settings.version.onChange(this, &InterpreterPanel::rebuild);
    ui.texts.onChange(this, &InterpreterPanel::rebuild);
    rebuild();
}

// The actions end with the panel: a preview that still plays stops.
InterpreterPanel::~InterpreterPanel() = default;

// Replaces all rows at once. Controls get their values only here, so whatever a row shows must be
// read again on each pass.
void InterpreterPanel::rebuild() {
    // The old rows may be running the change that rebuilds them: they go at the next turn.
    if (rows_) {
        // The old holder stays in the layout until it is deleted; hidden, it takes no space beside
        // the new one.
        rows_->hide();
        rows_->deleteLater();
    }
    // Made without a parent; adding it to the panel's layout at the end hands it to the panel.
    rows_ = new QWidget;
    auto* rows = new QVBoxLayout(rows_);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    addVoiceRows(rows);
    addScreenRows(rows);
    addSessionRows(rows);
    layout()->addWidget(rows_);
}

// Builds the group from the current store. Choosing between speech and text only is left out while
// live; the other rows appear in both modes.
void InterpreterPanel::addVoiceRows(QVBoxLayout* rows) {
    const Localizer& t = ui_.t();
    const SettingsStore& settings = settings_.store();
    InterpreterActions& actions = *actions_;
    rows->addWidget(makePanelCaption(t("ws.voice")));
    if (!live_) {
        auto* mode =
            new ASeg<bool>(actions.speaksAloud(settings.flag(SettingsKeys::interpreterTtsEnabled)),
                           {{true, t("ws.speakIt"), std::nullopt}, {false, t("ws.textOnly"), std::nullopt}}, "seg");
        rows->addWidget(new PanelRow("", mode));
    }
    rows->addWidget(new PanelRow(t("ws.voice"), voiceChoice()));

    const bool extra = InterpreterModels::extraQuality(settings.all());
    // Quality is a plain label, not a control: it reports what the settings lead to and cannot be
    // changed here.
    auto* quality = uiAnchor(panelLabel(qualityText(extra), 13, A::muted), "ws.quality");
    kit::setToolTip(quality, t("ws.qualityHelp"));
    rows->addWidget(new PanelRow(t("ws.quality"), quality));

    // Asks the speech service, not the store, whether the tempo is adaptive now; only then does
    // the dropdown get the automatic tempo's text as well.
    const bool adaptive = speech_.adaptiveTempo();
    auto* tempo = new ADropdown<double>(actions.tempo(), rateOptions(ui_),
                                        adaptive ? std::optional(t("ws.tempoAuto")) : std::nullopt, t("ws.tempo"));
    rows->addWidget(new PanelRow(t("ws.tempo"), tempo));

    auto* gap =
        new ADropdown<double>(actions.phraseGap(InterpreterActions::gapChoices(), InterpreterActions::gapMs(settings)),
                              gapOptions(ui_), std::nullopt, t("ws.betweenPhrases"));
    rows->addWidget(new PanelRow(t("ws.betweenPhrases"), gap));

    // The stored volume need not be one of the offered levels, and the menu can only mark a value
    // it lists, so the nearest level stands in for it.
    const double level =
        InterpreterActions::nearest(InterpreterActions::duckLevels(), InterpreterSpeech::duckVolume(settings));
    // The on/off flag and the level are two separate inputs, which the menu folds into one value:
    // -1 for off, otherwise the level.
    auto* duck = new ADropdown<double>(actions.duckLevel(settings.flag(SettingsKeys::interpreterDuckOriginal), level),
                                       duckOptions(ui_), std::nullopt, t("ws.quieter"));
    rows->addWidget(new PanelRow(t("ws.quieter"), duck));
}

// Puts a preview button and the voice menu into one holder, since a panel row takes a single
// control.
QWidget* InterpreterPanel::voiceChoice() {
    const Localizer& t = ui_.t();
    auto* holder = new QWidget;
    auto* row = panelGroup(holder);
    auto* play =
        uiAnchor(new AIconButton("play", 14, {.size = panelButtonSize, .ghost = true, .on = false}), "ws.hearVoice");
    nameAfterRow(play, t("ws.hearVoice"));
    kit::setToolTip(play, t("ws.hearVoice"));
    InterpreterActions& actions = *actions_;
    // The closure refers to the actions object itself. That object is set once in the constructor
    // and is not replaced by rebuild, so the reference holds for the panel's lifetime.
    connect(play, &QAbstractButton::clicked, this, [&actions] { actions.previewVoice(); });
    row->addWidget(play);
    const bool extra = InterpreterModels::extraQuality(settings_.store().all());
    row->addWidget(new ADropdown<std::string>(actions.voiceChoice(), voiceOptions(extra), std::nullopt, t("ws.voice")));
    return holder;
}

// Word highlighting and scrolling go through the actions' bindings, while showing the original is
// a plain stored flag.
void InterpreterPanel::addScreenRows(QVBoxLayout* rows) {
    const Localizer& t = ui_.t();
    rows->addWidget(makePanelCaption(t("ws.screen")));
    rows->addWidget(panelSwitchRow(t("ws.highlightWord"), "interpreterHighlightWord", actions_->highlightWord()));
    rows->addWidget(panelSwitchRow(t("ws.autoScroll"), "interpreterAutoScroll", actions_->autoScroll()));
    rows->addWidget(panelSettingRow(settings_, t("ws.showOriginal"), SettingsKeys::interpreterShowSource));
    rows->addWidget(new PanelRow(t("ws.textSize"), textSize()));
}

// A smaller button, the current size and a larger button. The number is a label made from the
// store, so a step shows up through the next rebuild.
QWidget* InterpreterPanel::textSize() {
    const Localizer& t = ui_.t();
    auto* holder = new QWidget;
    auto* row = panelGroup(holder);
    InterpreterActions& actions = *actions_;
    // One key serves as the anchor, the spoken name and the tooltip. This helper runs only inside
    // this function, so it may capture by reference; the click handler it connects lives longer
    // and copies the direction.
    const auto step = [&](const char* label, const char* key, bool larger) {
        auto* button = uiAnchor(panelTextButton(label), key);
        nameAfterRow(button, t(key));
        kit::setToolTip(button, t(key));
        connect(button, &QAbstractButton::clicked, this, [&actions, larger] { actions.stepFont(larger); });
        return button;
    };
    row->addWidget(step("A\u2212", "interp.fontSmaller", false));
    // Shown whole: a stored fraction is kept but not drawn.
    const auto size = static_cast<int>(InterpreterActions::fontSize(settings_.store()));
    // The cast drops the fraction: a stored 17.5 is shown as 17.
    auto* shown = uiAnchor(panelLabel(std::to_string(size), 12, A::muted), "ws.textSize");
    shown->setFixedWidth(int(panelTextSizeWidth));
    shown->setAlignment(Qt::AlignCenter);
    row->addWidget(shown);
    row->addWidget(step("A+", "interp.fontLarger", true));
    return holder;
}

// Offers the saving of sessions only before a run goes live; recording is offered in both modes.
void InterpreterPanel::addSessionRows(QVBoxLayout* rows) {
    const Localizer& t = ui_.t();
    rows->addWidget(makePanelCaption(t("ws.session")));
    if (!live_)
        rows->addWidget(panelSettingRow(settings_, t("ws.saveSessions"), SettingsKeys::interpreterSaveSessions));
    // Speech is recorded only into a saved session.
    const bool saves = settings_.store().flag(SettingsKeys::interpreterSaveSessions);
    // Without saving, the switch stays visible but disabled, and its stored value is untouched.
    // Turning saving off changes the settings, and the rebuild that follows disables this row.
    rows->addWidget(panelSettingRow(settings_, t("ws.recordSpeech"), SettingsKeys::interpreterRecordAudio, saves));
    // What follows is the note for the live screen only.
    if (!live_) return;
    auto* note = uiAnchor(panelLabel(t("ws.appliesAtOnce"), 12, A::subtle), "ws.appliesAtOnce");
    note->setWrapping(true);
    // A label keeps to one line's height unless told otherwise: the note takes the lines its width needs.
    QSizePolicy lines = note->sizePolicy();
    lines.setVerticalPolicy(QSizePolicy::Minimum);
    note->setSizePolicy(lines);
    // The column has no margins of its own, so this wrapper gives the note its indent.
    auto* inset = new QWidget;
    auto* box = new QVBoxLayout(inset);
    box->setContentsMargins(12, 2, 12, 0);
    box->addWidget(note);
    rows->addWidget(inset);
}

}  // namespace tolvex
