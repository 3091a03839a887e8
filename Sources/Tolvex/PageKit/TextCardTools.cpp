/*
 * Building blocks for the text cards, which differ in who drives them. `CardTools` and
 * `TranslateButton` are told their state by their owner through `setClearShown` and `setRunning`,
 * while `MicButton` fetches its own from the dictation service whenever the watch or the settings
 * report a change. `CopyMark` draws nothing: it reports through the function it was given, first
 * at the copy and again from a timer that posts back to the main queue.
 */
#include "PageKit/TextCardTools.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QShortcut>
#include <QTextBlockFormat>
#include <QTextCursor>

#include "Dictation/DictationService.hpp"
#include "Kit/A/AKeys.hpp"
#include "Kit/A/Spinner.hpp"
#include "Kit/Base/FocusRing.hpp"
#include "Kit/Base/KitContext.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Popups/ToolTip.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Shapes.hpp"
#include "OtherApps/TextSystem.hpp"
#include "PageKit/DictationWatch.hpp"
#include "State/SettingsState.hpp"
#include "Text/CJK.hpp"

namespace tolvex {

// The document margin is zero so that `inset` alone sets the distance from the text to the edge,
// and the viewport paints no background so that the card shows through. Pasted rich text arrives
// as plain text.
CardEditor::CardEditor(QMargins inset, double lineSpacing, const std::string& accessibleName, QWidget* parent)
    : QTextEdit(parent), lineSpacing_(lineSpacing) {
    setViewportMargins(inset);
    setAcceptRichText(false);
    setTabChangesFocus(true);
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(false);
    setFont(kit::font(16));
    document()->setDocumentMargin(0);
    setAccessibleName(QString::fromStdString(accessibleName));
    kit::followTokenPalette(this);
}

void CardEditor::showText(const QString& text) {
    if (toPlainText() == text) return;
    setPlainText(text);
    // The spacing goes on every paragraph the new text brought.
    QTextBlockFormat format;
    format.setLineHeight(lineSpacing_, QTextBlockFormat::LineDistanceHeight);
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    all.mergeBlockFormat(format);
}

namespace {

constexpr AIconButtonStyle cardToolStyle{30, true, false};
constexpr double toolIconSize = 16;
constexpr int labelGap = 8;

AIconButton* cardTool(const KitContext& ui, const char* icon, const char* key, const char* anchor, QWidget* parent) {
    auto* button = uiAnchor(new AIconButton(icon, toolIconSize, cardToolStyle, parent), anchor);
    const QString name = QString::fromStdString(ui.t()(key));
    kit::setToolTip(button, name.toStdString());
    button->setAccessibleName(name);
    return button;
}

}  // namespace

std::string wordCount(const Localizer& t, std::string_view text) {
    return wordCount(t, static_cast<std::int64_t>(CJK::words(text).size()));
}

// `count` picks the plural form, while `n` carries the digits to print.
std::string wordCount(const Localizer& t, std::int64_t count) {
    return t.plural("ws.words", count, {{"n", std::to_string(count)}});
}

// Both functions must hold a target, because an empty `std::function` throws when its button is
// clicked.
CardTools::CardTools(const KitContext& ui, std::function<void()> paste, std::function<void()> clear, QWidget* parent)
    : QWidget(parent),
      paste_(cardTool(ui, "paste", "ws.pasteFromClipboard", "main.paste", this)),
      clear_(cardTool(ui, "close", "ws.clearField", "main.clear", this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(paste_);
    row->addWidget(clear_);
    connect(paste_, &QAbstractButton::clicked, this, [paste = std::move(paste)] { paste(); });
    connect(clear_, &QAbstractButton::clicked, this, [clear = std::move(clear)] { clear(); });
}

void CardTools::setClearShown(bool shown) {
    // Asks `isVisibleTo`, not `isVisible`, which is false for every child of a hidden page and
    // would make a request to hide the button look already done.
    if (clear_->isVisibleTo(this) == shown) return;
    clear_->setVisible(shown);
    // The row grows or shrinks from its trailing edge, where its owner placed it: squeezed into its old width, each
    // button would be too small to hit and would cut its focus ring.
    const QRect frame = geometry();
    // Read after the change of visibility, because the layout leaves hidden widgets out of its
    // size hint.
    const QSize size = sizeHint();
    // `right()` is the last pixel inside the frame, hence the + 1. A frame at x 100 and 64 wide
    // ends at 163; shrunk to 30 it starts at 134 and still ends at 163.
    setGeometry(frame.right() + 1 - size.width(), frame.y(), size.width(), size.height());
}

CopyMark::CopyMark(QObject* owner, std::function<void(bool copied)> show) : owner_(owner), show_(std::move(show)) {}

CopyMark::~CopyMark() { timers_.clear(); }

// `clock` is captured by reference and has to outlive the timer started here. Copies at 0 s and 1
// s leave two timers: the first clears the mark at 1.5 s, and the second reports it cleared again
// at 2.5 s.
void CopyMark::copy(const std::string& text, Clock& clock) {
    Clipboard& clipboard = TextSystem::system.clipboard();
    clipboard.clear();
    clipboard.write({{{"text/plain", text}}});
    set(true);
    // Drops the finished timers, so the list does not grow with every copy.
    std::erase_if(timers_, [](const Task<void>& timer) { return timer.done(); });
    // The end is fixed before the task starts, so a late start does not lengthen the mark.
    const Clock::Instant end = clock.now() + shownFor;
    timers_.push_back(Task<void>::spawn([&clock, end, owner = QPointer(owner_), this](std::stop_token stop) {
        // Cut short or not, the wait ends with the mark cleared.
        clock.waitUntil(end, stop);
        MainQueue::shared()->post([owner, this] {
            if (owner) set(false);
        });
    }));
}

// Calls `show_` even when the value stays the same, so two quick copies report true twice.
void CopyMark::set(bool copied) {
    copied_ = copied;
    show_(copied);
}

MicButton::MicButton(const KitContext& ui, const SettingsState& settings, DictationWatch& watch, QWidget* parent)
    : AIconButton("mic", 16, {34, false, false}, parent),
      ui_(ui),
      watch_(watch),
      spinner_(new Spinner(12, SkinField::accent, this)) {
    uiAnchor(this, "main.mic");
    setAccessibleName(QString::fromStdString(ui.t()("ws.dictateHere")));
    spinner_->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(this, &QAbstractButton::clicked, this, [this] { watch_.service().toggle(true); });
    connect(&watch, &DictationWatch::changed, this, &MicButton::follow);
    // The tooltip names the hotkey, which the settings can change without any change of phase.
    settings.version.onChange(this, &MicButton::follow);
    follow();
}

// Derives the whole look from the current phase, so it can run at any time and in any order of
// signals. While transcribing, the icon name is empty to leave the middle of the button to the
// spinner.
void MicButton::follow() {
    const DictationService& service = watch_.service();
    const auto phase = service.phase();
    const bool recording = phase == DictationService::Phase::recording;
    const bool transcribing = phase == DictationService::Phase::transcribing;
    setIconName(recording ? "stop" : transcribing ? "" : "mic");
    setIconSize(recording ? 14 : 16);
    setButtonStyle({34, false, recording});
    spinner_->setVisible(transcribing);
    setEnabled(!transcribing);
    const Localizer& t = ui_.t();
    // A service that is not available wins over the phase, so the hint about setting it up comes
    // first.
    kit::setToolTip(this, !service.isAvailable() ? t("voice.setup")
                          : recording            ? t("voice.stop")
                                                 : t("voice.dictate", {{"hotkey", service.hotkeyLabel()}}));
}

void MicButton::resizeEvent(QResizeEvent* event) {
    AIconButton::resizeEvent(event);
    const QSize size = spinner_->sizeHint();
    // Both centres round down alike: in a 34-pixel button a 12-pixel spinner has its centre at 5,
    // the button at 16, so it moves to 11 and leaves 11 pixels on either side.
    spinner_->setGeometry(QRect(QPoint(), size).translated(rect().center() - QRect(QPoint(), size).center()));
}

// The base class is built first and so reads `titles.idle` before the move; from then on only
// `titles_` holds the texts.
TranslateButton::TranslateButton(const KitContext& ui, Titles titles, QWidget* parent)
    : AButton(ui.t()(titles.idle), {AButtonStyle::Kind::primary, AButtonStyle::Size::m}, parent),
      ui_(ui),
      titles_(std::move(titles)),
      keys_(new AKeys({"Ctrl", "\u21B5"}, true, 12, this)),
      spinner_(new Spinner(12, DynColor::srgb(0x000000), this)) {
    uiAnchor(this, titles_.idle);
    // Clicks on the caps or the spinner pass through to the button beneath them.
    for (QWidget* part : {static_cast<QWidget*>(keys_), static_cast<QWidget*>(spinner_)})
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The window's key: it reaches the button wherever the focus is, the source editor included.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | key), this);
        connect(shortcut, &QShortcut::activated, this, [this] {
            if (isEnabled() && isVisible()) click();
        });
    }
    setRunning(false);
}

// `running_` comes first because `extra`, and through it `sizeHint` and `place`, depends on it.
// `place` is called directly since the button may keep its size, and then no resize event would
// move the part now shown.
void TranslateButton::setRunning(bool running) {
    running_ = running;
    setLabel({"", ui_.t()(running ? titles_.running : titles_.idle)});
    keys_->setVisible(!running);
    spinner_->setVisible(running);
    updateGeometry();
    place();
}

QWidget* TranslateButton::extra() const { return running_ ? static_cast<QWidget*>(spinner_) : keys_; }

// Room for the title, the gap and whichever part is showing: a base width of 120 with caps 50 wide
// gives 120 + 8 + 50 = 178. The hint therefore changes with the running state.
QSize TranslateButton::sizeHint() const {
    const QSize base = AButton::sizeHint();
    return {base.width() + labelGap + extra()->sizeHint().width(), base.height()};
}

void TranslateButton::resizeEvent(QResizeEvent* event) {
    AButton::resizeEvent(event);
    place();
}

// The spinner before the title, the caps after it, the pair centred together.
void TranslateButton::place() {
    const QSize size = extra()->sizeHint();
    const double padding = capsuleSize().padding;
    // With a width of 178, a padding of 14 and caps 50 wide, the caps start at 114; a spinner
    // would start at 14.
    const int x = running_ ? int(padding) : int(width() - padding - size.width());
    extra()->setGeometry(x, (height() - size.height()) / 2, size.width(), size.height());
    update();
}

// Paints the capsule, title and focus ring itself without calling the base class; the caps and the
// spinner are child widgets and paint themselves.
void TranslateButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity());
    const QRectF area(rect());
    kit::fillRounded(painter, area, kit::metrics::capsule, kit::resolve(fillColour(buttonStyle().kind), this));
    const double padding = capsuleSize().padding;
    const double aside = labelGap + extra()->sizeHint().width();
    // Must agree with `place`. In the same example the idle title gets 14 to 106, which leaves the
    // 8-pixel gap before the caps at 114.
    const QRectF labelFrame =
        running_ ? area.adjusted(padding + aside, 0, -padding, 0) : area.adjusted(padding, 0, -padding - aside, 0);
    label().paint(painter, labelFrame, kit::font(capsuleSize().fontSize, labelWeight()),
                  kit::resolve(labelColour(buttonStyle().kind), this));
    kit::paintFocusRing(painter, this, area, kit::metrics::capsule);
}

}  // namespace tolvex
