/*
 * Builds the two rows of controls from the observed service state and passes the user's choices
 * straight to InterpreterCommands. Status, source and languages are not copied here: a click goes
 * to the commands, and when an observed value changes as a result, rebuild() makes both rows anew.
 * The device list is the one piece of data kept in the widget, and it enters through setDevices().
 * The interface state, settings, observed state and commands are held by reference and used from
 * callbacks, so they must outlive the widget.
 */
#include "InterpreterWindow/InterpreterControls.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Desktop/Hotkey.hpp"
#include "InterpreterService/InterpreterCommands.hpp"
#include "InterpreterService/InterpreterObserved.hpp"
#include "Kit/Base/BareRow.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/DS/DSButton.hpp"
#include "Kit/DS/DSIconButton.hpp"
#include "Kit/DS/DSSelect.hpp"
#include "Kit/DS/DSSymbol.hpp"
#include "Kit/Popups/ToolTip.hpp"
#include "Kit/Style/Metrics.hpp"
#include "Kit/Style/RoundedGround.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "Kit/Text/LanguageNames.hpp"
#include "State/InterfaceState.hpp"
#include "State/SettingsState.hpp"

namespace tolvex {

namespace {

using Status = InterpreterObserved::Status;

// Black at zero opacity, used as the mute button's ground so that just its outline is drawn.
const DynColor clear = DynColor::srgb(0x000000, 0);

}  // namespace

InterpreterControls::InterpreterControls(const InterfaceState& ui, const SettingsState& settings,
                                         const InterpreterObserved& observed, InterpreterCommands& commands,
                                         QWidget* parent)
    : QWidget(parent), ui_(ui), settings_(settings), observed_(observed), commands_(commands) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The selects read their current value through getters, but the icon, the tooltip and the
    // choice of buttons are fixed when a row is built. A change in one of these values therefore
    // needs new rows.
    onAnyChange(this, &InterpreterControls::rebuild, observed.status, observed.source, observed.sourceLang,
                observed.targetLang, observed.inputMuted);
    // The mute tooltip includes the hotkey from the settings, so a settings change also has to
    // rebuild the rows.
    settings.version.onChange(this, &InterpreterControls::rebuild);
    ui.texts.onChange(this, &InterpreterControls::rebuild);
    rebuild();
}

void InterpreterControls::setDevices(std::vector<AudioDevices::Input> devices) {
    // An equal list leaves the rows alone, so a repeated call does not replace a select that may
    // be in use. The comparison follows order: the same devices in another order count as a
    // change.
    if (devices == devices_) return;
    devices_ = std::move(devices);
    rebuild();
}

std::vector<DSOption<std::string>> InterpreterControls::sourceOptions(const KitContext& kit,
                                                                      const std::vector<AudioDevices::Input>& devices) {
    // These ids are what setSource() receives and what the observed source is matched against. A
    // device with the uid "abc" becomes "mic:abc", and the prefix keeps device ids apart from
    // "system".
    std::vector<DSOption<std::string>> options{
        DSOption<std::string>::item("system", kit.t()("interp.outsound")),
        DSOption<std::string>::item("mic:default", kit.t()("interp.defaultMic"))};
    if (!devices.empty()) options.push_back(DSOption<std::string>::separator());
    for (const auto& device : devices) options.push_back(DSOption<std::string>::item("mic:" + device.uid, device.name));
    return options;
}

std::string InterpreterControls::muteToolTip(const KitContext& kit, const SettingsState& settings, bool muted) {
    std::string tip = kit.t()(muted ? "interp.unmuteMe" : "interp.muteMe") + " — " + kit.t()("interp.muteMeHint");
    const std::string hotkey = settings.store().text(SettingsKeys::interpreterMuteHotkey);
    // With no hotkey the tooltip ends after the hint, which avoids an empty pair of brackets.
    // Otherwise the caps are joined without a separator and added in brackets.
    if (hotkey.empty()) return tip;
    std::string caps;
    for (const auto& cap : Hotkey::keycaps(hotkey, kit.t())) caps += cap;
    return tip + " (" + caps + ")";
}

void InterpreterControls::rebuild() {
    // The old rows may be running the click that changed the service: they go at the next turn.
    if (rows_) {
        // Deletion waits for the event loop, so the old rows stay in the layout for a moment.
        // Hiding them keeps them from taking space beside the new ones.
        rows_->hide();
        rows_->deleteLater();
    }
    rows_ = new QWidget(this);
    auto* column = new QVBoxLayout(rows_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(sourceRow());
    column->addWidget(languageRow());
    layout()->addWidget(rows_);
}

QWidget* InterpreterControls::sourceRow() {
    auto* holder = new QWidget;
    auto* layout = kit::bareRow(holder, 8);
    // Any source other than "system" is shown as a microphone, whether it is the default one or a
    // particular device.
    const std::string icon = observed_.source() == "system" ? "speaker.wave.2" : "mic";
    auto* source = new DSSelect<std::string>(
        {[this] { return observed_.source(); }, [this](const std::string& id) { commands_.setSource(id); }},
        sourceOptions(ui_, devices_), DSSize::md, DSSelectLook{.icon = icon});
    layout->addWidget(source, 1);

    const Status status = observed_.status();
    // Starting already offers Mute and Stop, so a run can be ended before it listens. Finishing
    // falls to the other branch, where Start is shown but disabled until the status moves on.
    if (status == Status::starting || status == Status::listening) {
        const bool muted = observed_.inputMuted();
        auto* mute = new DSIconButton({32, muted}, muted ? "mic.slash.fill" : "mic.slash");
        kit::bordered(mute, clear, kit::metrics::capsule, SkinField::line);
        kit::setToolTip(mute, muteToolTip(ui_, settings_, muted));
        mute->setAccessibleName(QString::fromStdString(ui_.t()(muted ? "interp.unmuteMe" : "interp.muteMe")));
        // The click reads the mute state again rather than using the captured look, so it reverses
        // the state that holds at that moment.
        connect(mute, &QAbstractButton::clicked, this, [this] { commands_.setInputMuted(!observed_.inputMuted()); });
        layout->addWidget(uiAnchor(mute, "interp.mute"));
        auto* stop = new DSButton({DSVariant::destructive, DSSize::md, false}, ui_.t()("interp.stop"), "stop.fill");
        connect(stop, &QAbstractButton::clicked, this, [this] { commands_.finishAndStop(); });
        layout->addWidget(uiAnchor(stop, "interp.stop"));
    } else {
        auto* start = new DSButton({DSVariant::primary, DSSize::md, false}, ui_.t()("interp.start"), "play.fill");
        start->setEnabled(status != Status::finishing);
        // No arguments: the source and languages chosen in the menus are the ones used.
        connect(start, &QAbstractButton::clicked, this, [this] { commands_.start(); });
        layout->addWidget(uiAnchor(start, "interp.start"));
    }
    return holder;
}

QWidget* InterpreterControls::languageRow() {
    auto* holder = new QWidget;
    kit::bordered(holder, SkinField::surface, kit::metrics::radii().control, SkinField::line);
    auto* layout = kit::bareRow(holder, 4);
    layout->setContentsMargins(4, 2, 4, 2);
    // Each select passes its own language and std::nullopt for the other side. The source list is
    // given the text for an automatic entry, while the target list passes std::nullopt in that
    // place.
    auto* source = new DSSelect<std::string>(
        {[this] { return observed_.sourceLang(); },
         [this](const std::string& code) { commands_.setLanguages(code, std::nullopt); }},
        languageOptions(ui_, ui_.t()("interp.auto"), {}), DSSize::md, DSSelectLook{.plain = true});
    layout->addWidget(source, 1);

    auto* arrow = new QWidget;
    // A square with the capsule radius comes out as a circle, 26 across, around the arrow.
    arrow->setFixedSize(26, 26);
    kit::bordered(arrow, SkinField::surface, kit::metrics::capsule, SkinField::line);
    auto* arrowLayout = kit::bareRow(arrow, 0);
    auto* glyph = new DSSymbol("arrow.right", 11, 2.4, SkinField::muted);
    arrowLayout->addWidget(glyph, 0, Qt::AlignCenter);
    layout->addWidget(arrow);

    auto* target =
        new DSSelect<std::string>({[this] { return observed_.targetLang(); },
                                   [this](const std::string& code) { commands_.setLanguages(std::nullopt, code); }},
                                  languageOptions(ui_, std::nullopt, {}), DSSize::md, DSSelectLook{.plain = true});
    layout->addWidget(target, 1);
    return holder;
}

}  // namespace tolvex
