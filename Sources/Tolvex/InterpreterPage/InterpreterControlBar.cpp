#include "InterpreterPage/InterpreterControlBar.hpp"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QShortcut>

#include "InterpreterKit/InterpreterActions.hpp"
#include "InterpreterKit/InterpreterViews.hpp"
#include "InterpreterPage/StopButtonStyle.hpp"
#include "InterpreterService/InterpreterCommands.hpp"
#include "InterpreterService/InterpreterObserved.hpp"
#include "Kit/A/AButton.hpp"
#include "Kit/A/AChip.hpp"
#include "Kit/A/ASeg.hpp"
#include "Kit/Base/FirstThatFits.hpp"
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

using Status = InterpreterObserved::Status;
using Kind = InterpreterViews::Kind;

constexpr int padding = 8;
constexpr int fullSpacing = 8;
constexpr int compactSpacing = 6;

// One rendering: the controls in a row on a capsule of surface2, at its own size.
class ControlBarBody : public QWidget {
public:
    explicit ControlBarBody(bool compact) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(padding, padding, padding, padding);
        row->setSpacing(compact ? compactSpacing : fullSpacing);
        row->setSizeConstraint(QLayout::SetFixedSize);
        kit::followTheme(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        kit::fillRounded(painter, rect(), kit::metrics::capsule, kit::resolve(A::surface2, this));
    }
};

void describe(QWidget* control, const std::string& text) {
    kit::setToolTip(control, text);
    control->setAccessibleName(QString::fromStdString(text));
}

}  // namespace

InterpreterControlBar::InterpreterControlBar(const InterfaceState& ui, SettingsState& settings,
                                             const ModelsState& models, ServiceLinks& links, WorkspaceRoute& workspace,
                                             const InterpreterObserved& observed, InterpreterCommands& commands,
                                             InterpreterSpeech& speech, QWidget* parent)
    : QWidget(parent),
      ui_(ui),
      settings_(settings),
      links_(links),
      workspace_(workspace),
      observed_(observed),
      commands_(commands),
      actions_(std::make_unique<InterpreterActions>(settings, models, observed, commands, speech)),
      toWindow_(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_1), this)),
      toTeleprompter_(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_2), this)) {
    auto* frame = new QHBoxLayout(this);
    // Room for the capsule's shadow.
    frame->setContentsMargins(int(shadowBlur), 0, int(shadowBlur), int(shadowBlur + shadowDrop));
    connect(toWindow_, &QShortcut::activated, this,
            [this] { InterpreterViews::show(Kind::window, settings_, links_, workspace_); });
    connect(toTeleprompter_, &QShortcut::activated, this,
            [this] { InterpreterViews::show(Kind::teleprompter, settings_, links_, workspace_); });
    onAnyChange(this, &InterpreterControlBar::rebuild, observed.status, observed.inputMuted);
    settings.version.onChange(this, &InterpreterControlBar::rebuild);
    ui.texts.onChange(this, &InterpreterControlBar::rebuild);
    kit::followTheme(this);
    rebuild();
}

InterpreterControlBar::~InterpreterControlBar() = default;

std::string InterpreterControlBar::voiceText(const Localizer& t, bool on, const std::string& label) {
    return on ? t("ws.voice") + " · " + label : t("ws.voiceOff");
}

QWidget* InterpreterControlBar::shownBody() const { return fits_ ? fits_->shown() : nullptr; }

void InterpreterControlBar::rebuild() {
    // The old rows may be running the click that changed what they show: they go at the next turn, after the new ones
    // have taken over the keyboard from the control it was on.
    QPointer<FirstThatFits> old = fits_;
    QWidget* focused = QApplication::focusWidget();
    const QString kept = old && focused && old->isAncestorOf(focused) ? focused->objectName() : QString();
    // The new rows take the whole width at once.
    if (old) layout()->removeWidget(old);
    fits_ = new FirstThatFits(this);
    fits_->setAlignment(Qt::AlignHCenter);
    full_ = body(false);
    compact_ = body(true);
    fits_->addForm(full_);
    fits_->addForm(compact_);
    layout()->addWidget(fits_);
    fits_->show();
    if (auto* same = kept.isEmpty() ? nullptr : fits_->shown()->findChild<QWidget*>(kept))
        same->setFocus(Qt::OtherFocusReason);
    if (old) {
        old->hide();
        old->deleteLater();
    }
    update();
}

QWidget* InterpreterControlBar::body(bool compact) {
    const auto& t = ui_.t();
    auto* body = new ControlBarBody(compact);
    auto* row = static_cast<QHBoxLayout*>(body->layout());
    const auto title = [compact](const std::string& text) { return compact ? std::string() : text; };
    const Status status = observed_.status();
    const bool steerable = status == Status::starting || status == Status::listening;

    const bool muted = observed_.inputMuted();
    const std::string muteText = t(muted ? "ws.listenAgain" : "ws.dontListen");
    auto* mute = uiAnchor(new AChip({muted ? "micoff" : "mic", title(muteText)}, AButtonStyle::Size::l, muted, false),
                          "interp.mute");
    describe(mute, muteText);
    mute->setEnabled(steerable);
    connect(mute, &QAbstractButton::clicked, this, [this] { commands_.setInputMuted(!observed_.inputMuted()); });
    row->addWidget(mute);

    const bool voiceOn = settings_.store().flag(SettingsKeys::interpreterTtsEnabled);
    auto* voice = uiAnchor(new AChip({voiceOn ? "speaker" : "speakeroff",
                                      title(voiceText(t, voiceOn, InterpreterActions::voiceLabel(settings_)))},
                                     AButtonStyle::Size::l, voiceOn, false),
                           "interp.tts");
    describe(voice, t("ws.voice"));
    // A toggle to a reader: checked while the translation is spoken.
    voice->setCheckable(true);
    voice->setChecked(voiceOn);
    connect(voice, &QAbstractButton::clicked, this, [this, voiceOn] { actions_->setSpeaksAloud(!voiceOn); });
    row->addWidget(voice);

    std::vector<ASegItem<Kind>> kinds{{Kind::window, title(t("ws.view.window")), "window"},
                                      {Kind::teleprompter, title(t("ws.view.teleprompter")),
                                       compact ? std::optional<std::string>("prompter") : std::nullopt}};
    Binding<Kind> shown{[] { return Kind::window; },
                        [this](const Kind& kind) { InterpreterViews::show(kind, settings_, links_, workspace_); }};
    auto* views = uiAnchor(new ASeg<Kind>(shown, kinds, "seg"), "interp.views");
    // A reader hears the choice as a named group of two, by their titles also where only their icons show.
    views->setAccessibleName(QString::fromStdString(t("ws.viewLabel")));
    for (std::size_t index = 0; index < kinds.size(); ++index)
        views->segments()[index]->setAccessibleName(
            QString::fromStdString(t(InterpreterViews::titleKey(kinds[index].value))));
    row->addWidget(views);

    if (status == Status::idle || status == Status::error) {
        const std::string startText = t("interp.start");
        auto* start = uiAnchor(new AButton(CapsuleLabel{"play", title(startText)},
                                           {AButtonStyle::Kind::primary, AButtonStyle::Size::m, false}),
                               "interp.start");
        start->setAccessibleName(QString::fromStdString(startText));
        connect(start, &QAbstractButton::clicked, this,
                [this] { commands_.start(std::nullopt, std::nullopt, std::nullopt); });
        row->addWidget(start);
    } else {
        const std::string stopText = t("ws.stop");
        auto* stop = uiAnchor(new StopButton(title(stopText), "stop"), "interp.stop");
        stop->setAccessibleName(QString::fromStdString(stopText));
        stop->setEnabled(status != Status::finishing);
        connect(stop, &QAbstractButton::clicked, this, [this] { commands_.finishAndStop(); });
        row->addWidget(stop);
    }
    return body;
}

void InterpreterControlBar::paintEvent(QPaintEvent*) {
    const QWidget* shown = shownBody();
    if (!shown) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule(shown->mapTo(this, QPoint()), QSizeF(shown->size()));
    QColor shadow(Qt::black);
    shadow.setAlphaF(shadowOpacity);
    kit::paintSoftShadow(painter, capsule, kit::metrics::capsule, shadow, shadowBlur, QPointF(0, shadowDrop));
}

}  // namespace tolvex
