/*
 * Implements three round buttons that mirror the interpreter and its settings. Each constructor
 * wires the click, watches the values it depends on and ends with a first refresh, which sets the
 * names and the state. Mute and stop send a command and wait for the observed state to change
 * before they look different, while voice saves a setting and refreshes at once.
 */
#include "InterpreterPage/InterpreterRoundButtons.hpp"

#include <QPainter>

#include "InterpreterKit/InterpreterActions.hpp"
#include "InterpreterKit/InterpreterViews.hpp"
#include "InterpreterService/InterpreterCommands.hpp"
#include "InterpreterService/InterpreterObserved.hpp"
#include "Kit/Base/FocusRing.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Popups/ToolTip.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Metrics.hpp"
#include "Kit/Style/Shapes.hpp"
#include "State/InterfaceState.hpp"
#include "State/SettingsState.hpp"

namespace tolvex {

namespace {

constexpr double buttonSize = 30;
constexpr double roundIconSize = 16;

// Muting and stopping make sense only in these two states; in any other status both buttons are
// disabled.
bool steerable(const InterpreterObserved& observed) {
    using Status = InterpreterObserved::Status;
    return observed.status() == Status::starting || observed.status() == Status::listening;
}

// The tooltip and the name a screen reader reads.
void describe(QWidget* button, const std::string& tip, const std::string& name) {
    kit::setToolTip(button, tip);
    button->setAccessibleName(QString::fromStdString(name));
}

}  // namespace

// --- Mute ---

InterpreterMuteRound::InterpreterMuteRound(const InterfaceState& ui, const InterpreterObserved& observed,
                                           InterpreterCommands& commands, const std::string& anchorName,
                                           QWidget* parent)
    : AIconButton(observed.inputMuted() ? "micoff" : "mic", roundIconSize, {buttonSize, false, observed.inputMuted()},
                  parent),
      ui_(ui),
      observed_(observed),
      commands_(commands) {
    uiAnchor(this, anchorName);
    // Asks for the opposite of the state observed at the click. The icon does not change here but
    // when the interpreter reports the new state.
    connect(this, &QAbstractButton::clicked, this, [this] { commands_.setInputMuted(!observed_.inputMuted()); });
    observed.inputMuted.onChange(this, &InterpreterMuteRound::refresh);
    observed.status.onChange(this, &InterpreterMuteRound::refresh);
    ui.texts.onChange(this, &InterpreterMuteRound::refresh);
    refresh();
}

void InterpreterMuteRound::refresh() {
    const bool muted = observed_.inputMuted();
    setIconName(muted ? "micoff" : "mic");
    setButtonStyle({buttonSize, false, muted});
    // The text names what a click will do, not the present state: while muted it offers to listen
    // again.
    const std::string text = ui_.t()(muted ? "ws.listenAgain" : "ws.dontListen");
    describe(this, text, text);
    setEnabled(steerable(observed_));
}

// --- Voice ---

InterpreterVoiceRound::InterpreterVoiceRound(const InterfaceState& ui, SettingsState& settings,
                                             const ModelsState& models, const InterpreterObserved& observed,
                                             InterpreterCommands& commands, InterpreterSpeech& speech,
                                             const std::string& anchorName, QWidget* parent)
    : AIconButton("speakeroff", roundIconSize, {buttonSize, false, false}, parent),
      ui_(ui),
      settings_(settings),
      actions_(std::make_unique<InterpreterActions>(settings, models, observed, commands, speech)) {
    uiAnchor(this, anchorName);
    // A toggle to a reader, as on the interpreter page: a check box named "Voice", checked while the translation is
    // spoken.
    setCheckable(true);
    // The check follows the setting, also when it could not be stored.
    connect(this, &QAbstractButton::clicked, this, [this] {
        // Qt has already flipped the check when clicked arrives, so the new value comes from the
        // stored setting and not from isChecked().
        actions_->setSpeaksAloud(!on());
        // Puts the check back in line with the store: if the setting is still off after the click,
        // the button is unchecked again.
        refresh();
    });
    settings.version.onChange(this, &InterpreterVoiceRound::refresh);
    ui.texts.onChange(this, &InterpreterVoiceRound::refresh);
    refresh();
}

// Defined here, where InterpreterActions is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
InterpreterVoiceRound::~InterpreterVoiceRound() = default;

// Reads the store at each call, so there is no copy that could fall behind.
bool InterpreterVoiceRound::on() const { return settings_.store().flag(SettingsKeys::interpreterTtsEnabled); }

void InterpreterVoiceRound::refresh() {
    const bool now = on();
    setIconName(now ? "speaker" : "speakeroff");
    setButtonStyle({buttonSize, false, now});
    // Setting the check from code does not emit clicked, so a refresh cannot start another change.
    setChecked(now);
    // The name is the same in both states, because the check already tells a reader whether the
    // voice is on.
    describe(this, ui_.t()("tp.voiceHelp"), ui_.t()("ws.voice"));
}

// --- Stop ---

InterpreterStopRound::InterpreterStopRound(const InterfaceState& ui, SettingsState& settings, ServiceLinks& links,
                                           WorkspaceRoute& workspace, const InterpreterObserved& observed,
                                           InterpreterCommands& commands, const std::string& anchorName,
                                           QWidget* parent)
    : QAbstractButton(parent),
      ui_(ui),
      settings_(settings),
      links_(links),
      workspace_(workspace),
      observed_(observed),
      commands_(commands) {
    uiAnchor(this, anchorName);
    setCursor(Qt::PointingHandCursor);
    kit::takeKeyboardFocus(this);
    kit::followTheme(this);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // The stop is requested before the view changes, so the main window is shown with the run
        // already told to finish.
        commands_.finishAndStop();
        InterpreterViews::show(InterpreterViews::Kind::window, settings_, links_, workspace_);
    });
    observed.status.onChange(this, &InterpreterStopRound::refresh);
    ui.texts.onChange(this, &InterpreterStopRound::refresh);
    refresh();
}

void InterpreterStopRound::refresh() {
    const std::string text = ui_.t()("ws.stop");
    describe(this, text, text);
    setEnabled(steerable(observed_));
}

// Limits clicks to the painted circle. At 30 by 30, the point (1, 1) lies about 19.8 from the
// centre, beyond the radius of 15, and does not count.
bool InterpreterStopRound::hitButton(const QPoint& position) const {
    return kit::roundedPath(rect(), kit::metrics::capsule).contains(position);
}

void InterpreterStopRound::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Set before anything is drawn, so the circle and the mark fade together.
    if (!isEnabled()) painter.setOpacity(0.4);
    kit::fillRounded(painter, rect(), kit::metrics::capsule, kit::resolve(A::danger, this));
    // Centres the mark: in a 30 by 30 button the centre is (15, 15), so the square runs from (10,
    // 10) to (20, 20).
    const QRectF mark(QRectF(rect()).center() - QPointF(square / 2, square / 2), QSizeF(square, square));
    // Only the outline is drawn; the red shows through the middle.
    kit::strokeRounded(painter, mark, squareRadius, Qt::white, squareLine);
    kit::paintFocusRing(painter, this, rect(), kit::metrics::capsule);
}

}  // namespace tolvex
