/*
 * Builds the teleprompter's controls as two alternative rows, a full and a compact one, and
 * replaces both whenever a watched value changes. body() assembles a row from small builders, and
 * labels and figures are read while the row is built. User actions travel the other way: a control
 * saves a setting or sends a command, and the change that follows brings the next rebuild, so
 * nothing is updated in place. The static helpers hold the rules for rounding, stepping and
 * labelling apart from the widgets.
 */
#include "Teleprompter/TeleprompterToolbar.hpp"

#include <QHBoxLayout>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "Interpreter/InterpreterModels.hpp"
#include "InterpreterKit/Hairline.hpp"
#include "InterpreterKit/InterpreterViews.hpp"
#include "InterpreterKit/ListeningPill.hpp"
#include "InterpreterPage/InterpreterRoundButtons.hpp"
#include "InterpreterPage/InterpreterViewMenu.hpp"
#include "InterpreterService/InterpreterCommands.hpp"
#include "InterpreterService/InterpreterObserved.hpp"
#include "InterpreterService/InterpreterSpeech.hpp"
#include "Kit/A/AContainers.hpp"
#include "Kit/A/AIconButton.hpp"
#include "Kit/Base/BareRow.hpp"
#include "Kit/Base/FirstThatFits.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/DS/DSSelect.hpp"
#include "Kit/DS/DSSlider.hpp"
#include "Kit/Popups/ToolTip.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Shapes.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Kit/Text/LanguageNames.hpp"
#include "PageKit/SpeechVoiceLabel.hpp"
#include "SpeechOutput/SpeechVoices.hpp"
#include "State/InterfaceState.hpp"
#include "State/SettingsState.hpp"
#include "Teleprompter/TeleprompterFocus.hpp"
#include "Teleprompter/TeleprompterView.hpp"

namespace tolvex {

namespace {

using Status = InterpreterObserved::Status;

constexpr int topPadding = 10;
constexpr QColor rowColour(18, 17, 25);
constexpr double rowOpacity = 0.92;
constexpr QSizeF markSize(36, 4);
constexpr double markDrop = 5;

KitLabel* smallText(const std::string& text, QWidget* parent) {
    auto* label = new KitLabel(text, parent);
    label->setFont(kit::font(12));
    label->setColour(A::muted);
    return label;
}

// One text serves the pointer as a tooltip and a screen reader as the accessible name, so the two
// cannot drift apart.
void describe(QWidget* control, const std::string& text) {
    kit::setToolTip(control, text);
    control->setAccessibleName(QString::fromStdString(text));
}

// Works byte by byte, which suits ASCII language codes: "en" becomes "EN". The lambda takes an
// unsigned char because std::toupper is undefined for a negative value other than EOF, which a
// plain char may hold.
std::string upper(const std::string& code) {
    std::string shown = code;
    std::ranges::transform(shown, shown.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return shown;
}

// A select names itself after its choice: the anchor goes on a holder around it.
QWidget* anchored(QWidget* select, std::string_view name) {
    auto* holder = uiAnchor(new QWidget, name);
    kit::bareRow(holder, 0)->addWidget(select);
    return holder;
}

// The form's row of controls, at its own size.
QWidget* formRow(bool compact, QHBoxLayout*& row) {
    auto* body = new QWidget;
    row = new QHBoxLayout(body);
    const int side = compact ? 8 : 12;
    // Padding on top only: in a row 54 high the controls have 44 left and centre at 32 rather than
    // 27, which keeps them clear of the mark, whose lower edge is at 5 + 4 = 9.
    row->setContentsMargins(side, topPadding, side, 0);
    row->setSpacing(compact ? 4 : 10);
    row->setAlignment(Qt::AlignVCenter);
    return body;
}

}  // namespace

TeleprompterToolbar::TeleprompterToolbar(const InterfaceState& ui, SettingsState& settings, const ModelsState& models,
                                         ServiceLinks& links, WorkspaceRoute& workspace,
                                         const InterpreterObserved& observed, InterpreterCommands& commands,
                                         InterpreterSpeech& speech, std::function<void()> fullWindow, QWidget* parent)
    : QWidget(parent),
      ui_(ui),
      settings_(settings),
      models_(models),
      links_(links),
      workspace_(workspace),
      observed_(observed),
      commands_(commands),
      speech_(speech),
      fullWindow_(std::move(fullWindow)) {
    setFixedHeight(rowHeight);
    // Its ground is dark in every appearance: so are its controls.
    kit::forceAppearance(this, Appearance::dark);
    kit::followTheme(this);
    auto* frame = new QHBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    // The detected language is watched as well, because the source label shows it while the source
    // is automatic.
    onAnyChange(this, &TeleprompterToolbar::rebuild, observed.status, observed.inputMuted, observed.sourceLang,
                observed.targetLang, observed.detectedLang);
    settings.version.onChange(this, &TeleprompterToolbar::rebuild);
    ui.texts.onChange(this, &TeleprompterToolbar::rebuild);
    // The forms ask their window whether it is translucent while they are built, so the parent
    // should already sit in its final window when the toolbar is made.
    rebuild();
}

double TeleprompterToolbar::shownOpacity(const SettingsStore& settings) { return TeleprompterFocus::opacity(settings); }

std::string TeleprompterToolbar::percentText(double opacity) {
    // Rounded rather than cut off: 0.29 * 100 comes out just under 29 in binary, and truncating it
    // would show 28.
    return std::to_string(std::lround(opacity * 100)) + " %";
}

// Steps of 0.05 gather binary error: 0.15000000000000002 is stored as 0.15.
double TeleprompterToolbar::storedOpacity(double value) { return double(std::lround(value * 100)) / 100; }

// Steps from the size TeleprompterFocus reports for the settings: 28 becomes 30 or 26 as long as
// that lies within the limits. At a limit the clamp gives the limit itself, so a further click
// stores the same size again.
double TeleprompterToolbar::steppedSize(const SettingsStore& settings, bool larger) {
    const double current = TeleprompterFocus::fontSize(settings);
    return std::clamp(current + (larger ? sizeStep : -sizeStep), TeleprompterFocus::minFontSize,
                      TeleprompterFocus::maxFontSize);
}

// Source "de" gives "DE"; "auto" with "fr" detected gives "FR"; "auto" with nothing detected yet
// gives "AUTO".
std::string TeleprompterToolbar::sourceLabel(const InterpreterObserved& observed) {
    if (observed.sourceLang() != "auto") return upper(observed.sourceLang());
    return upper(observed.detectedLang().value_or("auto"));
}

std::vector<DSOption<std::string>> TeleprompterToolbar::voiceOptions(bool extra) {
    std::vector<DSOption<std::string>> options;
    for (const SpeechVoice& voice : SpeechVoices::all()) {
        // The icon depends on the voice's name starting with a capital F, so a renamed voice may
        // change its figure; the id plays no part.
        const std::string icon = voice.name.starts_with("F") ? "figure.stand.dress" : "figure.stand";
        options.push_back(DSOption<std::string>::item(voice.id, speechVoiceLabel(voice, extra), true, icon));
    }
    return options;
}

// Null when there is no holder. fits_ is a QPointer, so it also turns null by itself if the holder
// is destroyed.
QWidget* TeleprompterToolbar::shown() const { return fits_ ? fits_->shown() : nullptr; }

// The width is the holder's minimum hint, not the width the full form would like, and 0 without a
// holder. The height is the one the constructor fixes.
QSize TeleprompterToolbar::sizeHint() const { return {fits_ ? fits_->minimumSizeHint().width() : 0, rowHeight}; }

void TeleprompterToolbar::rebuild() {
    // The old forms may be running the click that rebuilds them: they go at the next turn.
    if (fits_) {
        layout()->removeWidget(fits_);
        fits_->hide();
        fits_->deleteLater();
    }
    // fits_ points to the new holder at once, so shown() and sizeHint() do not answer for the old
    // one that still waits to be deleted. The full form has to be added before the compact one, as
    // the first that fits is taken.
    fits_ = new FirstThatFits(this);
    fits_->addForm(body(false));
    fits_->addForm(body(true));
    layout()->addWidget(fits_);
    fits_->show();
}

QWidget* TeleprompterToolbar::body(bool compact) {
    QHBoxLayout* row = nullptr;
    QWidget* body = formRow(compact, row);
    if (!compact && observed_.status() == Status::listening) row->addWidget(ListeningPill::make(ui_, observed_));
    row->addWidget(languages());
    row->addStretch(1);
    // The stretch can shrink to nothing in a narrow row; this spacing still keeps the languages
    // apart from the controls on the right.
    row->addSpacing(4);
    if (QWidget* group = opacityGroup(compact)) row->addWidget(group);
    row->addWidget(sizeButton(false));
    row->addWidget(sizeButton(true));
    if (!compact) {
        auto* divider = uiAnchor(new Hairline, "tp.divider");
        divider->setFixedSize(1, 18);
        row->addWidget(divider);
    }
    row->addWidget(new InterpreterMuteRound(ui_, observed_, commands_, "tp.mute"));
    row->addWidget(new InterpreterVoiceRound(ui_, settings_, models_, observed_, commands_, speech_, "tp.voice"));
    // The flag is read at build time: turning speech on or off adds or removes the picker with the
    // rebuild that the settings change brings.
    if (settings_.store().flag(SettingsKeys::interpreterTtsEnabled)) row->addWidget(voicePicker(compact));
    row->addWidget(new InterpreterViewMenu(ui_, settings_, links_, workspace_, InterpreterViews::Kind::teleprompter,
                                           "macwindow", compact, fullWindow_, "tp.full"));
    row->addWidget(new InterpreterStopRound(ui_, settings_, links_, workspace_, observed_, commands_, "tp.stop"));
    auto* close = uiAnchor(new AIconButton("close", 14, {.size = 30, .ghost = true, .on = false}), "tp.close");
    describe(close, ui_.t()("common.close"));
    // Closing means switching to the window view; it sends no stop command, which is left to the
    // stop button beside it.
    connect(close, &QAbstractButton::clicked, this, [&settings = settings_, &links = links_, &workspace = workspace_] {
        InterpreterViews::show(InterpreterViews::Kind::window, settings, links, workspace);
    });
    row->addWidget(close);
    return body;
}

QWidget* TeleprompterToolbar::languages() {
    auto* holder = new QWidget;
    auto* row = kit::bareRow(holder, 2);
    // The lambdas below outlive this call. Capturing these references binds them to the service
    // objects themselves, not to the local names, so it is those objects that must live as long as
    // the pickers.
    const InterpreterObserved& observed = observed_;
    InterpreterCommands& commands = commands_;
    const DSSelectLook look{.label = sourceLabel(observed), .plain = true};
    // Each picker sends a code for its own side and std::nullopt for the other. Only the source
    // list is given a title for the automatic choice; the target list gets none.
    row->addWidget(anchored(
        new DSSelect<std::string>({[&observed] { return observed.sourceLang(); },
                                   [&commands](const std::string& code) { commands.setLanguages(code, std::nullopt); }},
                                  languageOptions(ui_, ui_.t()("interp.auto"), {}), DSSize::sm, look),
        "tp.source"));
    auto* arrow = smallText("\u2192", holder);
    row->addWidget(arrow);
    const DSSelectLook target{.label = upper(observed.targetLang()), .plain = true};
    row->addWidget(anchored(
        new DSSelect<std::string>({[&observed] { return observed.targetLang(); },
                                   [&commands](const std::string& code) { commands.setLanguages(std::nullopt, code); }},
                                  languageOptions(ui_, std::nullopt, {}), DSSize::sm, target),
        "tp.target"));
    return holder;
}

QWidget* TeleprompterToolbar::opacityGroup(bool compact) {
    if (!TeleprompterView::seeThrough(*this)) return compact ? nullptr : solidGround();
    auto* group = new QWidget;
    auto* row = kit::bareRow(group, 8);
    const double shown = shownOpacity(settings_.store());
    if (!compact) row->addWidget(smallText(ui_.t()("tp.ground"), group));
    SettingsState& settings = settings_;
    // The getter returns the opacity read when the group was built, the same figure the percentage
    // shows, so the two agree; a saved value reaches both through the next rebuild. Only the
    // setter touches the settings, and it rounds first.
    auto* slider = uiAnchor(new DSSlider({[shown] { return shown; },
                                          [&settings](const double& value) {
                                              settings.save({{"teleprompterOpacity", storedOpacity(value)}});
                                          }},
                                         {0, 1}, opacityStep, 4, 14),
                            "tp.opacity");
    slider->setFixedWidth(compact ? 44 : 76);
    row->addWidget(slider);
    if (!compact) {
        auto* percent = smallText(percentText(shown), group);
        // The minimum width and trailing alignment keep the row steady as the figure goes from "5
        // %" to "100 %".
        percent->setMinimumWidth(34);
        percent->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
        row->addWidget(percent);
    }
    describe(group, ui_.t()("tp.opacity"));
    describe(slider, ui_.t()("tp.opacity"));
    return group;
}

// Nothing shows through a window without a compositor: in place of a slider that would change nothing, the word
// that the ground stays solid and why.
QWidget* TeleprompterToolbar::solidGround() {
    auto* group = uiAnchor(new QWidget, "tp.groundSolid");
    auto* row = kit::bareRow(group, 8);
    const auto& t = ui_.t();
    row->addWidget(smallText(t("tp.ground"), group));
    row->addWidget(smallText(t("tp.groundSolid"), group));
    kit::setToolTip(group, t("tp.groundSolidHelp"));
    group->setAccessibleName(QString::fromStdString(t("tp.ground") + ": " + t("tp.groundSolid")));
    group->setAccessibleDescription(QString::fromStdString(t("tp.groundSolidHelp")));
    return group;
}

QWidget* TeleprompterToolbar::sizeButton(bool larger) {
    // The button is made without an icon of its own; the label laid over it supplies the face and
    // takes its colour from the button's style.
    auto* button = uiAnchor(new AIconButton("", 0, {.size = 30, .ghost = false, .on = false}),
                            larger ? "tp.larger" : "tp.smaller");
    auto* shown = new KitLabel(larger ? "A+" : "A\u2212", button);
    shown->setFont(kit::font(12, kit::FontWeight::semibold));
    shown->setColour(AIconButton::iconColour(button->buttonStyle()));
    shown->setAlignment(Qt::AlignCenter);
    // The label covers the button, so without this it would be the widget under the pointer
    // instead of the button.
    shown->setAttribute(Qt::WA_TransparentForMouseEvents);
    kit::bareRow(button, 0)->addWidget(shown);
    describe(button, ui_.t()(larger ? "interp.fontLarger" : "interp.fontSmaller"));
    SettingsState& settings = settings_;
    // The size is read from the store at the click, not at build time, so quick clicks add up: 28,
    // 30, 32.
    connect(button, &QAbstractButton::clicked, this, [&settings, larger] {
        settings.save({{"teleprompterFontSize", steppedSize(settings.store(), larger)}});
    });
    return button;
}

QWidget* TeleprompterToolbar::voicePicker(bool compact) {
    const bool extra = InterpreterModels::extraQuality(settings_.store().all());
    const std::string current = SpeechVoices::voice(settings_.store().text(SettingsKeys::interpreterTtsVoice));
    // Stays unset when no listed voice has the current id, and the full form then passes the
    // select no label.
    std::optional<std::string> label;
    for (const SpeechVoice& voice : SpeechVoices::all())
        if (voice.id == current) label = speechVoiceLabel(voice, extra);
    DSSelectLook look{.plain = true};
    if (compact) {
        look.label = "";
    } else {
        look.label = label;
        look.icon = "";
    }
    SettingsState& settings = settings_;
    InterpreterSpeech& speech = speech_;
    // The chosen id is saved first and syncDuck() called after it, so whatever that call reads
    // from the settings already holds the new voice.
    auto* picker = new DSSelect<std::string>({[&speech] { return speech.currentVoice(); },
                                              [&settings, &speech](const std::string& id) {
                                                  settings.save({{"interpreterTtsVoice", id}});
                                                  speech.syncDuck();
                                              }},
                                             voiceOptions(extra), DSSize::sm, look);
    describe(picker, ui_.t()("interp.voice"));
    return anchored(picker, "tp.voiceName");
}

void TeleprompterToolbar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor ground = rowColour;
    ground.setAlphaF(rowOpacity);
    // Its top corners are the panel's.
    const double corner = TeleprompterView::cornerRadius(ui_.skin());
    painter.setClipRect(rect());
    // The path runs past the bottom by one corner radius, and the clip cuts it there. With a
    // radius of 22 and a height of 54 it is 76 high, so its lower curves begin at 54, just out of
    // sight, and the row ends in a straight edge above the lines.
    painter.fillPath(kit::roundedPath(QRectF(0, 0, width(), height() + corner), corner), ground);
    // Centred across the width: in a toolbar 760 wide the mark starts at (760 - 36) / 2 = 362 and
    // ends at 398.
    const QRectF mark(QPointF((width() - markSize.width()) / 2, markDrop), markSize);
    kit::fillRounded(painter, mark, markSize.height() / 2, kit::resolve(A::soft2, this));
}

}  // namespace tolvex
