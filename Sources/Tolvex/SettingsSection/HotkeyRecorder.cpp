/*
 * Records a key combination for one hotkey setting and shows it as key caps. start() pauses the
 * app's hotkeys and installs a filter on the whole application; eventFilter() then passes keys to
 * modifiersChanged() or press(), which update the held caps, leave a hint, or write the draft and
 * stop. finish() undoes the pause and the filter, also from the destructor, so a field deleted
 * while recording still gives the hotkeys back. A shared pointer lets one field record at a time.
 * refresh() redraws the field from the draft, the recording state and the hint.
 */
#include "SettingsSection/HotkeyRecorder.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "Desktop/Hotkey.hpp"
#include "Hotkeys/HotkeyCenter.hpp"
#include "Kit/A/AIconButton.hpp"
#include "Kit/A/AKeys.hpp"
#include "Kit/Base/KitAccessible.hpp"
#include "Kit/Base/KitContext.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Shapes.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Settings/SharedData.hpp"
#include "State/SettingsDraft.hpp"
#include "State/SettingsState.hpp"
#include "Text/Trim.hpp"

namespace tolvex {
namespace {

// The key button's pill: 30 high on the soft fill, its border telling recording, refusal or rest.
class HotkeyPill : public QAbstractButton {
public:
    HotkeyPill() {
        setFixedHeight(30);
        setCursor(Qt::PointingHandCursor);
    }
    void setBorder(DynColor border) {
        border_ = border;
        update();
    }
    // The pill grows with the caps laid out in it but does not ask for less than 60 by 30.
    QSize sizeHint() const override { return layout() ? layout()->sizeHint().expandedTo({60, 30}) : QSize(60, 30); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Inset by half a pixel, so that the border, one pixel wide, lies within the widget and is
        // not cut off at its edge.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        kit::fillRounded(painter, box, 10, kit::resolve(A::soft, this));
        kit::strokeRounded(painter, box, 10, kit::resolve(border_, this), 1);
    }

private:
    DynColor border_ = A::soft2;
};

// The field that records now, so that starting another one stops it first.
QPointer<HotkeyRecorder>& recordingField() {
    // The pointer clears itself when the field is deleted. It may still name a field that has
    // stopped, whose stop() then returns at once.
    static QPointer<HotkeyRecorder> field;
    return field;
}

// These are compared with the key code that Hotkey::fromX11 returns, not with the scan code of the
// key event.
constexpr std::uint32_t escapeCode = 53;          // Escape's stored code
constexpr std::uint32_t backspaceCode = 51;       // the Delete key above Return, "Backspace" in accelerators
constexpr std::uint32_t forwardDeleteCode = 117;  // forward Delete

// The X11 state bit of a modifier key, none for other keys.
std::uint32_t modifierBit(int qtKey) {
    switch (qtKey) {
        case Qt::Key_Control:
            return Hotkey::x11Control;
        case Qt::Key_Shift:
            return Hotkey::x11Shift;
        case Qt::Key_Alt:
            return Hotkey::x11Alt;
        // Depending on the keyboard mapping, Qt reports this key as Meta or as Super, so all three
        // give the same bit.
        case Qt::Key_Meta:
        case Qt::Key_Super_L:
        case Qt::Key_Super_R:
            return Hotkey::x11Super;
        default:
            return 0;
    }
}

// The caps of the modifiers in an X11 state, in the order every hotkey shows them.
std::vector<std::string> modifierCaps(std::uint32_t state, const Localizer& t) {
    std::string text;
    const auto add = [&](std::uint32_t bit, const char* word) {
        if (!(state & bit)) return;
        if (!text.empty()) text += "+";
        text += word;
    };
    // The order of these calls decides, not the order of pressing: Shift held first and then
    // Control still gives "Control+Shift". Other state bits, such as Caps Lock, match no call and
    // are dropped.
    add(Hotkey::x11Control, "Control");
    add(Hotkey::x11Alt, "Alt");
    add(Hotkey::x11Shift, "Shift");
    add(Hotkey::x11Super, "Super");
    return text.empty() ? std::vector<std::string>{} : Hotkey::keycaps(text, t);
}

QAbstractButton* iconButton(const char* icon, const std::string& tip) {
    auto* button = new AIconButton(icon, 14, {.size = 30, .ghost = true});
    button->setToolTip(QString::fromStdString(tip));
    button->setAccessibleName(QString::fromStdString(tip));
    QSizePolicy policy = button->sizePolicy();
    policy.setRetainSizeWhenHidden(true);  // the row keeps its place when a button is not offered
    button->setSizePolicy(policy);
    return button;
}

}  // namespace

HotkeyRecorder::HotkeyRecorder(const KitContext& kit, const SharedData& shared, const SettingsState& settings,
                               SettingsDraft& draft, std::string key, HotkeyCenter& center, QWidget* parent)
    : QWidget(parent),
      kit_(kit),
      shared_(shared),
      settings_(settings),
      draft_(draft),
      key_(std::move(key)),
      center_(center) {
    const auto& t = kit_.t();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* line = new QHBoxLayout;
    line->setSpacing(4);
    line->setAlignment(Qt::AlignVCenter);
    auto* pill = new HotkeyPill;
    keyButton_ = uiAnchor(pill, "hk." + key_);
    keyButton_->setToolTip(QString::fromStdString(t("hk.clickToSet")));
    keyButton_->setAccessibleDescription(QString::fromStdString(t("hk.clickToSet")));
    pill_ = new QHBoxLayout(pill);
    pill_->setContentsMargins(10, 0, 10, 0);
    pill_->setSpacing(6);
    reset_ = iconButton("refresh", t("hk.reset"));
    clear_ = iconButton("close", t("hk.clear"));
    line->addStretch(1);
    line->addWidget(keyButton_);
    line->addWidget(reset_);
    line->addWidget(clear_);
    column->addLayout(line);
    message_ = new KitLabel;
    message_->setFont(kit::font(11));
    message_->setColour(A::warn);
    message_->setWrapping(true);
    message_->setAlignment(Qt::AlignRight);
    column->addWidget(message_);

    // A second click while recording ends it and leaves the setting as it was.
    connect(keyButton_, &QAbstractButton::clicked, this, [this] { recording_ ? stop() : start(); });
    connect(reset_, &QAbstractButton::clicked, this, [this] { draft_.setText(key_, defaultValue()); });
    connect(clear_, &QAbstractButton::clicked, this, [this] { draft_.setText(key_, ""); });
    // Changes made elsewhere in the draft count too, since another hotkey's new keys can create or
    // end a duplicate here.
    connect(&draft_, &SettingsDraft::valuesChanged, this, &HotkeyRecorder::refresh);
    refresh();
}

// Not stop(), which would also rebuild the pill's content while the field is being destroyed.
HotkeyRecorder::~HotkeyRecorder() { finish(); }

std::string HotkeyRecorder::value() const { return draft_.text(hotkeySetting(key_)); }

// A default that is missing or not a text comes back empty, which canReset() takes as nothing to
// go back to.
std::string HotkeyRecorder::defaultValue() const {
    const auto defaults = shared_.defaultSettings();
    const auto found = defaults.find(key_);
    return found != defaults.end() && found->is_string() ? found->get<std::string>() : std::string();
}

bool HotkeyRecorder::canReset() const {
    const std::string fallback = defaultValue();
    return !recording_ && !fallback.empty() && value() != fallback;
}

// An empty hotkey has no error. Otherwise a duplicate among the draft's hotkeys is reported first,
// and only then a problem the hotkey center met with the stored value.
std::optional<std::string> HotkeyRecorder::error() const {
    const std::string mine = value();
    if (mine.empty()) return std::nullopt;
    const auto caps = Hotkey::keycaps(mine, kit_.t());
    for (const auto& other : hotkeyLabels) {
        if (other.key == key_) continue;
        // The caps are compared and not the accelerator texts, so two spellings that show the same
        // keys count as duplicates.
        if (Hotkey::keycaps(draft_.text(other.setting), kit_.t()) == caps)
            return kit_.t()("hk.duplicate", {{"name", kit_.t()(other.label)}});
    }
    // The center's problems belong to the stored hotkey. With Control+A stored and taken, and
    // Control+B in the draft, the old problem must not be shown for the new keys.
    if (settings_.store().text(hotkeySetting(key_)) != mine) return std::nullopt;
    const auto problem = center_.problems().find(key_);
    if (problem == center_.problems().end()) return std::nullopt;
    return kit_.t()(problem->second == "taken" ? "hk.taken" : "hk.invalid");
}

std::string HotkeyRecorder::message() const { return hint_ ? *hint_ : error().value_or(""); }

void HotkeyRecorder::start() {
    // Stopping the other field first puts its resume() before the pause() below and leaves a
    // single filter installed.
    if (recordingField()) recordingField()->stop();
    recordingField() = this;
    recording_ = true;
    hint_.reset();
    held_.clear();
    center_.pause();
    // On the application and not on this widget, so keys are caught whichever widget has the
    // focus.
    qApp->installEventFilter(this);
    refresh();
}

void HotkeyRecorder::stop() {
    if (!recording_) return;
    finish();
    refresh();
}

void HotkeyRecorder::finish() {
    // Keeps one resume() for each pause(), also when the destructor runs after a stop() or the
    // field never recorded.
    if (!recording_) return;
    qApp->removeEventFilter(this);
    recording_ = false;
    held_.clear();
    center_.resume();
}

bool HotkeyRecorder::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    // Everything but keys passes through, so a click can still reach the key button and end the
    // recording.
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return QWidget::eventFilter(watched, event);
    // Swallowed at the first object it is sent to, so no window of the app sees it and it is read once; an
    // accepted shortcut override keeps the window's shortcuts from firing and lets the press come.
    const auto& key = static_cast<const QKeyEvent&>(*event);
    event->accept();
    // Repeats of a key held down are swallowed too, but not read as new presses.
    if (key.isAutoRepeat()) return true;
    // A modifier updates the held caps on its override, press and release alike. Another key is
    // read on its press only, because its override comes earlier and would record it ahead of the
    // press.
    if (modifierBit(key.key()))
        modifiersChanged(key);
    else if (type == QEvent::KeyPress)
        press(key);
    return true;
}

void HotkeyRecorder::modifiersChanged(const QKeyEvent& event) {
    // The X state of a key event is the one before it: the key's own modifier is added on press, taken on release.
    std::uint32_t state = event.nativeModifiers();
    const std::uint32_t bit = modifierBit(event.key());
    // Pressing Shift while Control is down arrives with Control alone, and Shift is added.
    // Releasing Control while both are down arrives with both, and Control is taken away, which
    // leaves Shift.
    state = event.type() == QEvent::KeyRelease ? state & ~bit : state | bit;
    held_ = modifierCaps(state, kit_.t());
    refresh();
}

void HotkeyRecorder::press(const QKeyEvent& event) {
    const auto pressed = Hotkey::fromX11(event.nativeScanCode(), event.nativeModifiers());
    if (!pressed) {
        // Recording goes on after the hint, so another key can be tried at once.
        hint_ = kit_.t()("hk.unsupported");
        refresh();
        return;
    }
    // Escape and the two delete keys cancel or clear only without a modifier; with one they go on
    // to Hotkey::record like other keys.
    if (pressed->modifiers == 0) {
        if (pressed->keyCode == escapeCode) return stop();
        if (pressed->keyCode == backspaceCode || pressed->keyCode == forwardDeleteCode) {
            draft_.setText(key_, "");
            return stop();
        }
    }
    const auto recorded = Hotkey::record(pressed->keyCode, pressed->modifiers);
    // Only an accepted combination ends the recording; the other two results leave a hint and wait
    // for the next key.
    switch (recorded.kind) {
        case Hotkey::Recorded::Kind::hotkey:
            // Stored while the hotkeys are still paused, so the re-binding after the save is what resume() binds.
            draft_.setText(key_, recorded.accelerator);
            return stop();
        case Hotkey::Recorded::Kind::needsModifier:
            hint_ = kit_.t()("hk.needsModifier");
            break;
        case Hotkey::Recorded::Kind::unsupported:
            hint_ = kit_.t()("hk.unsupported");
            break;
    }
    refresh();
}

void HotkeyRecorder::refresh() {
    // takeAt hands over the layout item, which does not own its widget, so both are deleted here
    // before the content is built anew.
    while (QLayoutItem* item = pill_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const auto& t = kit_.t();
    // While recording, the caps are the modifiers held now and not the stored hotkey, so the pill
    // starts out with the prompt.
    const auto caps = recording_ ? held_ : Hotkey::keycaps(value(), t);
    const auto text = [](const std::string& words, DynColor colour) {
        auto* label = new KitLabel(words);
        label->setFont(kit::font(12));
        label->setColour(colour);
        return label;
    };
    if (recording_ && caps.empty()) {
        auto* dot = new QWidget;
        dot->setFixedSize(6, 6);
        dot->setAutoFillBackground(true);
        QPalette palette = dot->palette();
        palette.setColor(QPalette::Window, kit::resolve(A::accent, this));
        dot->setPalette(palette);
        pill_->addWidget(dot);
        pill_->addWidget(text(t("hk.record"), A::muted));
    } else if (caps.empty()) {
        pill_->addWidget(text(t("hk.none"), A::subtle));
    } else {
        pill_->addWidget(new AKeys(caps, false, 12));
    }
    // A screen reader hears which action the recorder sets and its keys, not only how to record.
    const std::string shown = recording_ && caps.empty() ? t("hk.record")
                              : caps.empty()             ? t("hk.none")
                                                         : text::joined(caps, "+");
    keyButton_->setAccessibleName(
        QString::fromStdString(t("hk.recorderName", {{"action", t("s.hk." + key_)}, {"keys", shown}})));
    kit::announceName(keyButton_);
    // Clicks on the labels and caps have to fall through to the pill, and since these are new
    // after each rebuild, the attribute is set again here.
    for (int i = 0; i < pill_->count(); ++i) pill_->itemAt(i)->widget()->setAttribute(Qt::WA_TransparentForMouseEvents);
    const std::string said = message();
    auto* pill = static_cast<HotkeyPill*>(keyButton_);
    // Recording takes precedence over a message, so a hint shown while recording keeps the accent
    // border.
    pill->setBorder(recording_ ? A::accent : !said.empty() ? A::warn : A::soft2);
    // The size hint depends on the content just replaced, so the line has to be laid out again.
    pill->updateGeometry();
    reset_->setVisible(canReset());
    // Given a default, a hotkey that still has it offers neither button, a cleared one offers only
    // the reset, and one with other keys offers both.
    clear_->setVisible(canReset() && !value().empty());
    message_->setText(said);
    message_->setVisible(!said.empty());
}

}  // namespace tolvex
