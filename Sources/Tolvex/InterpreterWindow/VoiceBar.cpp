/*
 * Builds a wrapping row of controls for the spoken translation and replaces the whole row whenever
 * the settings, the texts, the voice download or the spoken sentence change. The static functions
 * turn settings and status into plain values and option lists, and rebuild() joins these with the
 * bindings it gets from the actions object. Since no control is updated in place, what is shown
 * follows from the state at the last rebuild. With the voice off, only the voice and auto-scroll
 * switches remain.
 */
#include "InterpreterWindow/VoiceBar.hpp"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "Interpreter/InterpreterModels.hpp"
#include "InterpreterKit/InterpreterActions.hpp"
#include "InterpreterService/InterpreterSpeech.hpp"
#include "Kit/A/Spinner.hpp"
#include "Kit/Base/FlowLayout.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/DS/DSLink.hpp"
#include "Kit/DS/DSSelect.hpp"
#include "Kit/DS/DSSwitch.hpp"
#include "Kit/Popups/ToolTip.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Metrics.hpp"
#include "Kit/Style/RoundedGround.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "PageKit/SpeechVoiceLabel.hpp"
#include "State/InterfaceState.hpp"
#include "State/ModelsState.hpp"
#include "State/SettingsState.hpp"

namespace tolvex {

namespace {

constexpr double fontSize = 12;
constexpr double graphiteOpacity = 0.5;
constexpr double outlineOpacity = 0.6;
constexpr double spinnerSize = 11;
// Used only in the text that describes the adaptive choice; it does not limit a rate here.
constexpr double adaptiveMax = 1.8;

std::string joined(const Localizer& t, const char* first, const char* second) { return t(first) + " — " + t(second); }

}  // namespace

// Works from its arguments alone, so the same input gives the same values; values() gathers the
// live ones.
VoiceBar::Values VoiceBar::read(const SettingsStore& settings, bool adaptive, bool sentenceSpoken,
                                const std::string& adaptiveCaption) {
    Values values;
    values.voiceOn = settings.flag(SettingsKeys::interpreterTtsEnabled);
    // A sentence still marked as spoken does not count once the voice is switched off.
    values.speaking = values.voiceOn && sentenceSpoken;
    values.duckOn = settings.flag(SettingsKeys::interpreterDuckOriginal);
    values.duckVolume = InterpreterSpeech::duckVolume(settings);
    const double rate = settings.number(SettingsKeys::interpreterTtsRate);
    // Zero or less is no usable speed and reads as 1.0. Zero is also the value of the adaptive
    // entry in rateOptions().
    values.rate = rate > 0 ? rate : 1.0;
    values.gapMs = InterpreterActions::gapMs(settings);
    values.adaptive = adaptive;
    if (adaptive) values.rateCaption = adaptiveCaption;
    return values;
}

// The quality setting decides which evidence counts: the marker of the extra models or the
// installed flag of the status. With extra quality on and no marker, an installed flag does not
// help: the slot is empty during a download and offers one otherwise. It stays empty then because
// rebuild() shows the progress in a control of its own.
VoiceBar::Slot VoiceBar::slot(bool extraQuality, bool markerInstalled, const SupertonicStatus& status) {
    if (extraQuality ? markerInstalled : status.installed) return Slot::voiceMenu;
    return status.downloading ? Slot::empty : Slot::downloadOffer;
}

// The id is the value of an entry, while the quality affects only its label.
std::vector<DSOption<std::string>> VoiceBar::voiceOptions(bool extraQuality) {
    std::vector<DSOption<std::string>> options;
    for (const SpeechVoice& voice : SpeechVoices::all()) {
        const std::string icon = voice.name.starts_with("F") ? "figure.stand.dress" : "figure.stand";
        options.push_back(DSOption<std::string>::item(voice.id, speechVoiceLabel(voice, extraQuality), true, icon));
    }
    return options;
}

// The value is what the select exchanges with actions.tempo(): 0 for the adaptive entry, the speed
// itself for the fixed ones.
std::vector<DSOption<double>> VoiceBar::rateOptions(const InterfaceState& ui) {
    const auto& t = ui.t();
    std::vector<DSOption<double>> options{
        DSOption<double>::item(0, t("interp.ttsRateAdaptive"), true, std::nullopt,
                               t("interp.ttsRateAdaptiveDesc", {{"max", ui.decimal(adaptiveMax, 1, 1) + "×"}})),
        DSOption<double>::separator()};
    for (const double rate : InterpreterActions::fixedRates())
        options.push_back(DSOption<double>::item(rate, ui.decimal(rate, 1, 1) + "×"));
    return options;
}

// Values stay in milliseconds and only the label is in seconds, so 250 is shown as 0.25.
std::vector<DSOption<double>> VoiceBar::gapOptions(const InterfaceState& ui) {
    std::vector<DSOption<double>> options;
    for (const double gap : InterpreterActions::gapChoices())
        options.push_back(
            DSOption<double>::item(gap, ui.t()("interp.ttsGapShort", {{"seconds", ui.decimal(gap / 1000, 0, 2)}})));
    return options;
}

// The value -1 stands for no ducking and cannot be mistaken for a volume.
std::vector<DSOption<double>> VoiceBar::duckOptions(const KitContext& ui) {
    std::vector<DSOption<double>> options{DSOption<double>::item(-1, ui.t()("interp.duckNone")),
                                          DSOption<double>::separator()};
    for (const double level : InterpreterActions::duckLevels())
        options.push_back(DSOption<double>::item(level, std::to_string(std::lround(level * 100)) + " %"));
    return options;
}

// A total not known yet is taken as 1, so 0 of 0 gives 0% and not a division by zero. The fraction
// is cut off: 199 of 200 gives 99%, and 100% waits for the last byte.
std::string VoiceBar::progressText(std::int64_t received, std::int64_t total) {
    const double whole = total < 2 ? 1 : double(total);
    return std::to_string(static_cast<std::int64_t>(double(received) / whole * 100)) + "%";
}

// The volume is named only while ducking is on, since it has no effect otherwise.
std::string VoiceBar::duckAccessibleName(const KitContext& ui, const Values& values) {
    if (!values.duckOn) return ui.t()("interp.duckOriginal");
    return ui.t()("interp.duckVolume", {{"volume", std::to_string(std::lround(values.duckVolume * 100))}});
}

// The objects passed by reference are kept as references and must outlive the bar. The callback
// must hold a function, because calling an empty one throws.
VoiceBar::VoiceBar(const InterfaceState& ui, const SettingsState& settings, const ModelsState& models,
                   const InterpreterSpeech& speech, InterpreterActions& actions, std::function<void()> openModels,
                   QWidget* parent)
    : QWidget(parent),
      ui_(ui),
      settings_(settings),
      models_(models),
      speech_(speech),
      actions_(actions),
      openModels_(std::move(openModels)) {
    setObjectName("interp.voiceBar");
    setFont(kit::font(fontSize));
    kit::followTheme(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(paddingX, paddingY, paddingX, paddingY);
    // These four sources feed values() and voiceSlot(); a new input to either needs a connection
    // here too, or the bar shows old state.
    settings.version.onChange(this, &VoiceBar::rebuild);
    ui.texts.onChange(this, &VoiceBar::rebuild);
    models.supertonicStatus.onChange(this, &VoiceBar::rebuild);
    connect(&speech, &InterpreterSpeech::speakingSentenceChanged, this, &VoiceBar::rebuild);
    // Comes after the layout is set, because rebuild() adds the controls to it.
    rebuild();
}

VoiceBar::Values VoiceBar::values() const {
    return read(settings_.store(), speech_.adaptiveTempo(), speech_.speakingSentence().has_value(),
                ui_.t()("interp.ttsRateAuto"));
}

// True only while a sentence is being spoken with the voice on, and only in the aurora skin.
bool VoiceBar::outlined() const { return values().speaking && Skins::current() == Skin::aurora; }

void VoiceBar::rebuild() {
    // The old controls may be running the pick that changed what they show: they go at the next turn.
    if (controls_) {
        // Hidden now, the old row neither shows beside the new one nor takes room in the layout
        // until it is deleted.
        controls_->hide();
        controls_->deleteLater();
    }
    // Has no parent while it is filled; adding it to the layout at the end makes the bar its
    // owner.
    controls_ = new QWidget;
    auto* flow = new FlowLayout(spacing, spacing, controls_);
    const auto& t = ui_.t();
    const Values now = values();
    InterpreterActions& actions = actions_;

    auto* voice = new DSToggle(DSCheckboxStyle{}, actions.speaksAloud(now.voiceOn), t("interp.ttsShort"));
    kit::setToolTip(voice, joined(t, "interp.tts", "interp.ttsDesc"));
    uiAnchor(voice, "interp.tts");
    // Switch and outline share one grid cell, so the outline lies over the switch and takes its
    // size. Its fill is fully transparent, which leaves only the border.
    if (outlined()) {
        auto* holder = new QWidget;
        auto* stack = new QGridLayout(holder);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->addWidget(voice, 0, 0);
        auto* outline = new RoundedGround(
            DynColor::srgb(0x000000, 0), DynColor(SkinField::accent).opacity(outlineOpacity), kit::metrics::capsule, 1);
        outline->setObjectName("interp.ttsOutline");
        // Without this the outline, being on top, would swallow the clicks meant for the switch.
        outline->setAttribute(Qt::WA_TransparentForMouseEvents);
        stack->addWidget(outline, 0, 0);
        flow->addWidget(holder);
    } else {
        flow->addWidget(voice);
    }

    if (now.voiceOn) {
        const bool extra = InterpreterModels::extraQuality(settings_.store().all());
        const SupertonicStatus& status = models_.supertonicStatus();
        // Nothing is added for an empty slot, so the flow leaves no gap.
        if (QWidget* slotted = voiceSlot(slot(extra, models_.supertonicModels().markerInstalled(), status)))
            flow->addWidget(slotted);

        auto* rate = new DSSelect<double>(actions.tempo(), rateOptions(ui_), DSSize::sm,
                                          {.label = now.rateCaption, .prefix = t("interp.tempoShort")});
        kit::setToolTip(rate, joined(t, "interp.ttsRate", "interp.ttsRateDesc"));
        flow->addWidget(rate);

        auto* gap = new DSSelect<double>(actions.phraseGap(InterpreterActions::gapChoices(), now.gapMs),
                                         gapOptions(ui_), DSSize::sm);
        kit::setToolTip(gap, t("interp.ttsGapHint"));
        flow->addWidget(gap);

        // Does not depend on the slot: when a voice is installed and a download runs, the menu and
        // the progress stand in the row together.
        if (status.downloading) {
            auto* progress = new QWidget;
            progress->setObjectName("interp.ttsProgress");
            auto* row = new QHBoxLayout(progress);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(4);
            row->addWidget(new Spinner(spinnerSize, SkinField::accent));
            auto* percent = new KitLabel(progressText(status.received, status.total));
            // Digits of equal width keep the label from jittering as the number changes.
            percent->setFont(kit::font(fontSize, kit::FontWeight::regular, kit::FontDesign::monospaced));
            row->addWidget(percent);
            // A negative count is raised to 0 first, as the unsigned conversion would turn -1 into
            // an enormous size.
            const auto bytes = [this](std::int64_t count) {
                return ui_.format(std::uint64_t(std::max<std::int64_t>(count, 0)));
            };
            kit::setToolTip(
                progress, t("tts.downloading", {{"received", bytes(status.received)}, {"total", bytes(status.total)}}));
            flow->addWidget(progress);
        }

        // The stored volume may lie between the levels on offer, so the closest one is marked as
        // chosen.
        auto* duck = new DSSelect<double>(
            actions.duckLevel(now.duckOn,
                              InterpreterActions::nearest(InterpreterActions::duckLevels(), now.duckVolume)),
            duckOptions(ui_), DSSize::sm, {.prefix = t("interp.duckShort")});
        kit::setToolTip(duck, joined(t, "interp.duckOriginal", "interp.duckOriginalDesc"));
        // Names the volume as read from the settings, which can differ from the marked level.
        duck->setAccessibleName(QString::fromStdString(duckAccessibleName(ui_, now)));
        flow->addWidget(duck);

        auto* highlight = new DSToggle(DSCheckboxStyle{}, actions.highlightWord(), t("interp.highlightWord"));
        kit::setToolTip(highlight, t("interp.highlightWordDesc"));
        flow->addWidget(uiAnchor(highlight, "interp.highlight"));
    }

    // Offered with the voice off as well, since the setting is not tied to speech.
    auto* scroll = new DSToggle(DSCheckboxStyle{}, actions.autoScroll(), t("interp.autoScroll"));
    kit::setToolTip(scroll, t("interp.autoScrollDesc"));
    flow->addWidget(uiAnchor(scroll, "interp.autoscroll"));
    layout()->addWidget(controls_);
}

// The widget comes back without a parent and the caller puts it in a layout. Null means that the
// slot stays empty.
QWidget* VoiceBar::voiceSlot(Slot slot) {
    const auto& t = ui_.t();
    if (slot == Slot::empty) return nullptr;
    if (slot == Slot::voiceMenu) {
        const bool extra = InterpreterModels::extraQuality(settings_.store().all());
        auto* menu = new DSSelect<std::string>(
            actions_.voiceChoice(), voiceOptions(extra), DSSize::sm,
            {.label = InterpreterActions::voiceLabel(settings_), .icon = "", .prefix = t("tp.voiceOn")});
        kit::setToolTip(menu, t("interp.voice"));
        return menu;
    }
    auto* offer = new QWidget;
    offer->setObjectName("interp.voiceOffer");
    auto* row = new QHBoxLayout(offer);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    auto* missing = new KitLabel(t("interp.noDownloadedVoice"));
    missing->setColour(SkinField::warning);
    row->addWidget(missing);
    auto* download = new DSLink({SkinField::accent}, t("interp.downloadVoices"));
    // The handler carries its own copy of the callback.
    connect(download, &QAbstractButton::clicked, this, [open = openModels_] { open(); });
    row->addWidget(download);
    return offer;
}

// Only the graphite skin lays a half-transparent surface under the controls. In the others nothing
// is painted, so what lies behind the bar shows through.
void VoiceBar::paintEvent(QPaintEvent*) {
    if (Skins::current() != Skin::graphite) return;
    QPainter painter(this);
    painter.fillRect(rect(), kit::resolve(DynColor(SkinField::surface).opacity(graphiteOpacity), this));
}

}  // namespace tolvex
