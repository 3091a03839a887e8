/*
 * Builds and paints what the pill shows in each phase. New state comes in through setContent(): a
 * change of phase clears the row and builds new parts, while a change within a phase only passes
 * new values to the parts already there. The view itself paints the shadows, the card and the
 * halo, and the child widgets draw over them. Which part pointers are set depends on the phase, so
 * refresh() and halo() look at the phase before using them.
 */
#include "Dictation/DictationOverlayView.hpp"

#include <QHBoxLayout>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "Desktop/Hotkey.hpp"
#include "Kit/A/AIcon.hpp"
#include "Kit/A/AKeys.hpp"
#include "Kit/A/Spinner.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Popups/ToolTip.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Shapes.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "State/AppState.hpp"

namespace tolvex {

using Phase = DictationService::Phase;

// The values follow the order of Content's fields, so a field added or moved there needs the same
// change here. The levels are copied, which leaves the view with a snapshot to compare against the
// next one.
DictationOverlayView::Content DictationOverlayView::of(const DictationService& service) {
    const auto& levels = service.levels();
    return {service.phase(),
            service.message(),
            service.preview().text(),
            service.preview().enabled(),
            std::vector<float>(levels.begin(), levels.end()),
            service.noticeAction()};
}

DictationOverlayView::DictationOverlayView(AppState& state, QWidget* parent)
    : QWidget(parent), state_(state), row_(new QHBoxLayout(this)) {
    kit::forceAppearance(this, Appearance::dark);
    // The insets count from the card's edge, so the padding is added to them: 8 + 12 = 20 on the
    // left and 8 + 10 = 18 on the right.
    row_->setContentsMargins(int(padding + leadingInset), int(padding), int(padding + trailingInset), int(padding));
    row_->setSpacing(int(spacing));
    setFixedHeight(int(cardHeight + 2 * padding));
    kit::followTheme(this);
}

// In a view 300 wide and 80 high this is 284 by 64, starting at (8, 8).
QRectF DictationOverlayView::card() const { return QRectF(rect()).adjusted(padding, padding, -padding, -padding); }

// A full capsule at 64 high, except in graphite.
double DictationOverlayView::cardRadius() { return Skins::current() == Skin::graphite ? 10 : 32; }

void DictationOverlayView::setContent(Content content) {
    // A default Content is idle, so idle content without other values builds nothing on a new
    // view. The levels are compared too, so a new level alone leads to a refresh.
    if (content == content_) return;
    // Compared before the move below overwrites the old phase.
    const bool rebuild = content.phase != content_.phase;
    content_ = std::move(content);
    if (rebuild)
        build();
    else
        refresh();
}

void DictationOverlayView::build() {
    // takeAt() hands over the layout item but not its widget, so the two are disposed of
    // separately.
    while (QLayoutItem* item = row_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // The deletion waits for the event loop, which lets a rebuild happen inside a click on
            // one of these buttons; hiding takes the old part off the pill at once.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // The old widgets still exist at this point, so the QPointers would not be null yet by
    // themselves.
    bars_ = nullptr;
    text_ = nullptr;
    badge_ = nullptr;
    action_ = nullptr;
    switch (content_.phase) {
        case Phase::idle:
            break;
        case Phase::recording:
            buildRecording();
            break;
        case Phase::transcribing:
            buildTranscribing();
            break;
        case Phase::error:
            buildError();
            break;
    }
    // Must follow the phase's builder: the error's text and button are created empty and get their
    // values here.
    refresh();
    updateGeometry();
    update();
}

void DictationOverlayView::buildRecording() {
    badge_ = new PillBadge(recording, 4);
    auto* mic = new AIcon("mic", 20, 2);
    kit::setForeground(mic, DynColor::srgb(0x121119));
    badge_->setContent(mic);
    badge_->setAccessibleName(QString::fromStdString(state_.ui().t()("voice.listening")));
    row_->addWidget(badge_);

    bars_ = new LevelBars;
    row_->addWidget(bars_);

    text_ = new PillText(recordingText(), textSize, recordingTextColour(), 1);
    row_->addWidget(text_);

    auto* hint = new QWidget;
    auto* hintRow = new QHBoxLayout(hint);
    hintRow->setContentsMargins(0, 0, 0, 0);
    hintRow->setSpacing(6);
    // Read when the row is built, so a hotkey changed during a recording shows up in the next one.
    const auto hotkey = state_.settings().text(SettingsKeys::dictationHotkey);
    hintRow->addWidget(new AKeys(Hotkey::keycaps(hotkey, state_.ui().t()), false, 12));
    auto* insert = new PillText(state_.ui().t()("voice.insertShort"), 13, A::muted, 1);
    // The fixed policies keep the hint at its own width, so a long preview cannot squeeze it.
    insert->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    hintRow->addWidget(insert);
    hint->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row_->addWidget(hint);
    addCancelButton();
}

// Nothing in this row changes while the phase lasts, which is why refresh() has no values to pass
// on for it.
void DictationOverlayView::buildTranscribing() {
    const SkinColors& skin = SkinColors::current();
    const std::string transcribing = state_.ui().t()("voice.transcribing");
    badge_ = new PillBadge(skin.accentSoft, 0);
    auto* spinner = new Spinner(16, skin.accent);
    // A reader hears the pill's state, not a nameless busy bar.
    spinner->setAccessibleName(QString::fromStdString(transcribing));
    badge_->setContent(spinner);
    row_->addWidget(badge_);
    text_ = new PillText(transcribing, textSize, skin.fg, 1);
    row_->addWidget(text_);
    addCancelButton();
}

void DictationOverlayView::buildError() {
    badge_ = new PillBadge(recording.opacity(0.22), 0);
    badge_->setSymbol("mic.slash", 17, 2, recording);
    row_->addWidget(badge_);
    text_ = new PillText({}, 13, SkinColors::current().fg, 3);
    row_->addWidget(text_);
    action_ = uiAnchor(new AButton(std::string(), {AButtonStyle::Kind::secondary, AButtonStyle::Size::s}),
                       "dictation.noticeAction");
    // A click on the button then does not move the keyboard focus to it.
    action_->setFocusPolicy(Qt::NoFocus);
    // The lambda looks up onAction at the click, so a handler set after the row was built is still
    // the one called.
    connect(action_, &QAbstractButton::clicked, this, [this] { onAction(); });
    row_->addWidget(action_);
}

void DictationOverlayView::addCancelButton() {
    auto* cancel = uiAnchor(new PillCancelButton, "dictation.cancel");
    const std::string help = state_.ui().t()("voice.cancel") + " (Esc)";
    kit::setToolTip(cancel, help);
    cancel->setAccessibleName(QString::fromStdString(help));
    connect(cancel, &QAbstractButton::clicked, this, [this] { onCancel(); });
    row_->addWidget(cancel);
}

std::string DictationOverlayView::recordingText() const {
    // Live preview with no words yet still shows the listening text. recordingTextColour() tests
    // the same condition, so that the placeholder is muted and heard words are not; change both
    // together.
    return content_.livePreview && !content_.previewText.empty() ? content_.previewText
                                                                 : state_.ui().t()("voice.listening");
}

DynColor DictationOverlayView::recordingTextColour() const {
    return content_.livePreview && !content_.previewText.empty() ? A::fg : A::muted;
}

// Passes the values of the phase to its parts.
void DictationOverlayView::refresh() {
    switch (content_.phase) {
        case Phase::recording:
            bars_->setLevels(content_.levels);
            text_->setText(recordingText());
            text_->setColour(recordingTextColour());
            break;
        case Phase::error:
            // An empty message counts as none.
            text_->setText(content_.message && !content_.message->empty() ? *content_.message
                                                                          : state_.ui().t()("voice.failed"));
            action_->setVisible(content_.action.has_value());
            if (content_.action) action_->setLabel({{}, *content_.action});
            break;
        case Phase::idle:
        case Phase::transcribing:
            break;
    }
    // The halo is painted by this view and not by a child, so a new level needs a repaint here
    // too.
    update();
}

std::optional<QRectF> DictationOverlayView::halo() const {
    if (content_.phase != Phase::recording || !badge_) return std::nullopt;
    const float last = content_.levels.empty() ? 0.0f : content_.levels.back();
    // The halo reaches 3 pixels beyond the badge's circle at level 0, 5 at 0.5, and 7 from level 1
    // upwards, where the growth is capped. With no levels yet it is 3.
    const double grow = std::min(double(last), 1.0) * 4 + 3;
    // The circle is in the badge's own coordinates; adding the badge's position brings it into the
    // view's.
    const QRectF circle = badge_->circle().translated(badge_->pos());
    return circle.adjusted(-grow, -grow, grow, grow);
}

void DictationOverlayView::paintEvent(QPaintEvent*) {
    if (content_.phase == Phase::idle) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = card();
    const double radius = cardRadius();
    // Painted from back to front: a tight shadow, a wide one set 8 lower, the fill, the outline
    // and then the halo. The badge is a child widget and so covers the middle of the halo, leaving
    // a ring visible.
    kit::paintSoftShadow(painter, shape, radius, QColor(0, 0, 0, int(0.06 * 255)), 1, {0, 1});
    kit::paintSoftShadow(painter, shape, radius, QColor(0, 0, 0, int(0.18 * 255)), 12, {0, 8});
    kit::fillRounded(painter, shape, radius, kit::resolve(cardFill, this));
    kit::strokeRounded(painter, shape, radius, kit::resolve(A::line, this), 1);
    if (const auto round = halo())
        kit::fillRounded(painter, *round, round->width() / 2, kit::resolve(recording.opacity(0.3), this));
}

}  // namespace tolvex
