/*
 * Draws and drives on/off controls over the caller's boolean: a bare sliding switch, and a
 * labelled toggle shown as a switch row, a pill or a box. A flip reads the old value, writes its
 * opposite and announces the change; switch and pill also start a spring in between. Painting
 * reads the binding afresh and asks the motion where the knob is, so a value the caller changed
 * while no spring runs shows without a slide. In a switch row the toggle passes flips on to a
 * child switch that holds the same binding.
 */
#include "Kit/DS/DSSwitch.hpp"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>

#include "Kit/Base/FocusRing.hpp"
#include "Kit/Base/KitAccessible.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Metrics.hpp"
#include "Kit/Style/Motion.hpp"
#include "Kit/Style/RoundedGround.hpp"
#include "Kit/Style/Shapes.hpp"
#include "Kit/Style/Symbols.hpp"
#include "Kit/Text/ContentDirection.hpp"

namespace tolvex {

namespace {

namespace m = kit::metrics;
using F = SkinField;

const DynColor white = DynColor::srgb(0xFFFFFF);
const DynColor clear = DynColor::srgb(0, 0);

// A switch and a toggle read as a check box, checked while on.
void checkedWhen(bool on, QAccessible::State& state) {
    state.checkable = true;
    state.checked = on;
}

// A capsule track with a round knob inset from its edges, the knob `position` of the way from the leading to the
// trailing end.
void paintSwitch(QPainter& painter, const QRectF& track, double knob, double position, Qt::LayoutDirection direction,
                 const QColor& trackColour, const QColor& knobColour, const QColor& shadow) {
    RoundedGround::paint(painter, track, trackColour, std::nullopt, m::capsule, 1);
    // The free way of the knob between the two insets. With a track 38 wide, a knob of 18 and an
    // inset of 2 it is 16: left to right the knob's left edge runs from 2 to 18, right to left
    // from 18 back to 2.
    const double travel = track.width() - knob - 2 * m::dsSwitchInset;
    const double leading =
        direction == Qt::RightToLeft ? track.right() - m::dsSwitchInset - knob : track.left() + m::dsSwitchInset;
    // The position is not clamped here, so a spring that swings past 0 or 1 carries the knob a
    // little past its resting place.
    const double x = leading + (direction == Qt::RightToLeft ? -travel : travel) * position;
    const QRectF circle(x, track.top() + m::dsSwitchInset, knob, knob);
    // A fully transparent shadow colour means no shadow at all; the pill's small switch uses this.
    if (shadow.alpha() > 0) kit::paintSoftShadow(painter, circle, m::capsule, shadow, 1, QPointF(0, 0.5));
    RoundedGround::paint(painter, circle, knobColour, std::nullopt, m::capsule, 1);
}

}  // namespace

// The pointer to the spring turns null once the animation object is destroyed; from then on the
// boolean alone decides, and the last animated value is ignored.
double OnOffMotion::position(bool on) const { return spring_ ? position_ : (on ? 1 : 0); }

void OnOffMotion::start(QWidget* owner, bool from, bool to) {
    // Picks up a running slide where it is: a second flip at 0.6 on the way to 1 starts from 0.6
    // and heads for 0, without a jump.
    const double start = spring_ ? position_ : (from ? 1 : 0);
    // The old animation has to stop before a new one takes its place, or both would write the same
    // position.
    if (spring_) spring_->stop();
    // The callback holds bare pointers to this motion and its owner, so both must stay alive while
    // the animation runs.
    spring_ = kit::animate(owner, start, to ? 1 : 0, kit::Spring{m::dsOnOffResponse, m::dsOnOffDamping},
                           [this, owner](double value) {
                               position_ = value;
                               owner->update();
                           });
    owner->update();
}

DSSwitch::DSSwitch(Binding<bool> isOn, QWidget* parent) : QWidget(parent), isOn_(std::move(isOn)) {
    // The state is asked of the widget passed in, not captured from this one, so a reader gets the
    // binding's value at the moment it asks.
    kit::readAs(staticMetaObject, {.role = QAccessible::CheckBox, .state = [](const QWidget& widget, auto& state) {
                                       checkedWhen(static_cast<const DSSwitch&>(widget).isOn(), state);
                                   }});
    kit::takeKeyboardFocus(this);
    // Painting and hit testing both take the whole widget as the track, so a layout that stretched
    // the switch would stretch its capsule too.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    kit::followTheme(this);
}

// The row is kept as a bare pointer and must outlive the switch; the toggle passes itself as both
// parent and row. Dropping the focus policy undoes what the constructor set up, so that Tab does
// not stop twice in one row.
void DSSwitch::joinRow(QWidget* row) {
    row_ = row;
    setFocusPolicy(Qt::NoFocus);
    update();
}

QSize DSSwitch::sizeHint() const { return {static_cast<int>(m::dsSwitchWidth), static_cast<int>(m::dsSwitchHeight)}; }

// Tests the capsule, not the rectangle: the corners outside the rounded ends do not count.
bool DSSwitch::onTrack(const QPointF& point) const {
    return kit::roundedPath(QRectF(rect()), m::capsule).contains(point);
}

// Only arms the switch; the release decides. The base handler is not called, so the event stays
// accepted and does not go on to the parent.
void DSSwitch::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton && onTrack(event->position());
}

void DSSwitch::mouseReleaseEvent(QMouseEvent* event) {
    // Both press and release must be on the track, so sliding off before letting go cancels the
    // tap.
    const bool tap = pressed_ && event->button() == Qt::LeftButton && onTrack(event->position());
    pressed_ = false;
    if (tap) flip();
}

void DSSwitch::keyPressEvent(QKeyEvent* event) {
    const bool acts = event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The Enter key of the number pad carries the keypad modifier, which is therefore masked out.
    // With another modifier, such as Ctrl+Space, the key goes to the base class.
    if (!acts || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return QWidget::keyPressEvent(event);
    // Repeats of a held key are swallowed, so holding Space flips once.
    if (!event->isAutoRepeat()) flip();
}

void DSSwitch::flip() {
    // The old value is read before the write, because the spring needs both ends of the change.
    const bool was = isOn_.get();
    isOn_.set(!was);
    motion_.start(this, was, !was);
    kit::announceChecked(row_ != nullptr ? row_ : this);
}

void DSSwitch::paintEvent(QPaintEvent*) {
    const bool on = isOn_.get();
    const double position = motion_.position(on);
    // Colours are mixed by a clamped share, while the knob uses the raw position: at 1.05 the knob
    // overshoots but the colour stays at its full "on" value.
    const double shade = std::clamp(position, 0.0, 1.0);
    QPainter painter(this);
    if (row_ != nullptr && !isEnabled()) painter.setOpacity(m::dsDisabledOpacity);
    const auto colour = [this](const DynColor& c) { return kit::resolve(c, this); };
    QColor shadow(0, 0, 0);
    shadow.setAlphaF(0.25f);
    const QColor track = kit::mixed(colour(F::line), colour(F::accent), shade);
    const QColor knob = kit::mixed(colour(white), colour(F::knobOn), shade);
    paintSwitch(painter, QRectF(rect()), m::dsSwitchKnob, position, layoutDirection(), track, knob, shadow);
    kit::paintFocusRing(painter, row_ != nullptr ? row_ : this, QRectF(rect()), m::capsule);
}

DSToggle::DSToggle(DSSwitchStyle, Binding<bool> isOn, std::string label, QWidget* parent)
    : DSToggle(std::move(isOn), std::move(label), false, parent) {}

DSToggle::DSToggle(DSCheckboxStyle, Binding<bool> isOn, std::string label, QWidget* parent)
    : DSToggle(std::move(isOn), std::move(label), true, parent) {}

DSToggle::DSToggle(Binding<bool> isOn, std::string label, bool checkbox, QWidget* parent)
    : QAbstractButton(parent), isOn_(std::move(isOn)), label_(QString::fromStdString(label)), checkbox_(checkbox) {
    // A switch row is one control: its switch is a drawn part of it.
    kit::readAs(staticMetaObject,
                {.role = QAccessible::CheckBox,
                 .state = [](const QWidget& widget,
                             auto& state) { checkedWhen(static_cast<const DSToggle&>(widget).isOn_.get(), state); },
                 .leaf = true});
    setAccessibleName(label_);
    // Maximum lets a layout make the toggle narrower than its hint, in which case the label is
    // elided, but not wider.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // The row, not its switch, takes the keyboard: the switch is no object of its own for a reader, so the reader's
    // focus could not follow the keyboard onto it.
    kit::takeKeyboardFocus(this);
    // In a switch row a mouse click never gets here, since hitButton refuses it; a click raised
    // from the keyboard does.
    connect(this, &QAbstractButton::clicked, this, &DSToggle::flip);
    if (!checkbox_) {
        // The member is handed on because the parameter of nearly the same name has already been
        // moved from. A null switch_ later marks the pill and box forms.
        switch_ = new DSSwitch(isOn_, this);
        switch_->joinRow(this);
    }
    kit::followTheme(this);
}

// Nothing stores the answer: sizing, hit testing and painting each ask again, so they go by the
// skin current at that moment.
DSToggle::Form DSToggle::form() const {
    if (!checkbox_) return Form::switchRow;
    return Skins::current() == Skin::aurora ? Form::pill : Form::box;
}

QFont DSToggle::labelFont() const {
    QFont shown = font();
    if (form() == Form::pill && isOn_.get()) shown.setWeight(QFont::DemiBold);
    return shown;
}

QSize DSToggle::sizeHint() const {
    // A pill is as wide as its semibold label on, off too: toggling never moves what stands beside it.
    QFont measured = labelFont();
    if (form() == Form::pill) measured.setWeight(QFont::DemiBold);
    const QFontMetricsF metrics(measured);
    // Rounded up because toSize rounds to the nearest integer: a label 41.3 wide could otherwise
    // get 41 and be elided at its own preferred size.
    const double text = std::ceil(metrics.horizontalAdvance(label_));
    const double line = std::ceil(metrics.height());
    switch (form()) {
        case Form::switchRow:
            return QSizeF(text + m::dsSwitchRowSpacing + m::dsSwitchWidth, std::max(line, m::dsSwitchHeight)).toSize();
        case Form::pill:
            return QSizeF(m::dsPillLeading + text + m::dsPillSpacing + m::dsPillSwitchWidth + m::dsPillTrailing,
                          m::dsPillHeight)
                .toSize();
        case Form::box:
            return QSizeF(m::dsCheckboxSide + m::dsCheckboxSpacing + text, std::max(line, m::dsCheckboxSide)).toSize();
    }
    return {};
}

bool DSToggle::hitButton(const QPoint& point) const {
    switch (form()) {
        case Form::switchRow:
            // The child switch gets its own mouse events, so refusing here only makes the label
            // and the gap inert.
            return false;  // only the switch answers
        case Form::pill:
            return kit::roundedPath(QRectF(rect()), m::capsule).contains(QPointF(point));
        case Form::box:
            return rect().contains(point);
    }
    return false;
}

void DSToggle::flip() {
    if (switch_ != nullptr) {
        switch_->flip();  // which tells the reader of the row
        // Going on would write the same binding a second time and undo the flip.
        return;
    }
    const bool was = isOn_.get();
    isOn_.set(!was);
    // The box has no slide; its mark and colours change with the next paint.
    if (form() == Form::pill) motion_.start(this, was, !was);
    kit::announceChecked(this);
    updateGeometry();
    update();
}

void DSToggle::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    placeSwitch();
}

// The switch of a row sits at its trailing end.
void DSToggle::placeSwitch() {
    if (switch_ == nullptr) return;
    const QSize side = switch_->sizeHint();
    const int x = layoutDirection() == Qt::RightToLeft ? 0 : width() - side.width();
    switch_->setGeometry(x, (height() - side.height()) / 2, side.width(), side.height());
}

void DSToggle::changeEvent(QEvent* event) {
    QAbstractButton::changeEvent(event);
    // A change of direction leaves the size as it is, so no resize event would move the switch to
    // the other end.
    if (event->type() == QEvent::LayoutDirectionChange) placeSwitch();
}

void DSToggle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    switch (form()) {
        case Form::switchRow: {
            if (!isEnabled()) painter.setOpacity(m::dsDisabledOpacity);
            painter.setPen(kit::resolve(kit::foregroundOf(this), this));
            QRectF text(rect());
            // A row narrower than its switch and gap gives the text no width rather than a
            // negative one.
            text.setWidth(std::max(0.0, width() - m::dsSwitchWidth - m::dsSwitchRowSpacing));
            if (layoutDirection() == Qt::RightToLeft) text.moveRight(width());
            const QString shown = fontMetrics().elidedText(label_, Qt::ElideRight, static_cast<int>(text.width()));
            painter.drawText(text, textFlags(*this, Qt::AlignVCenter | Qt::AlignLeading, shown) | Qt::TextSingleLine,
                             shown);
            break;
        }
        case Form::pill:
            paintPill(painter);
            break;
        case Form::box:
            paintBox(painter);
            break;
    }
}

void DSToggle::paintPill(QPainter& painter) {
    const bool on = isOn_.get();
    const double position = motion_.position(on);
    const double shade = std::clamp(position, 0.0, 1.0);
    const auto colour = [this](const DynColor& c) { return kit::resolve(c, this); };
    const QRectF frame(rect());
    // The border fades out as the pill turns on, in step with the ground and the track.
    RoundedGround::paint(painter, frame, kit::mixed(colour(F::sunken), colour(F::accentSoft), shade),
                         kit::mixed(colour(F::line), colour(clear), shade), m::capsule, 1);

    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double switchLeft = rtl ? m::dsPillTrailing : width() - m::dsPillTrailing - m::dsPillSwitchWidth;
    const QRectF track(switchLeft, (height() - m::dsPillSwitchHeight) / 2, m::dsPillSwitchWidth, m::dsPillSwitchHeight);
    paintSwitch(painter, track, m::dsPillKnob, position, layoutDirection(),
                kit::mixed(colour(F::line), colour(F::accent), shade), colour(white), QColor(0, 0, 0, 0));

    // The label takes what lies between the leading padding and the gap beside the switch,
    // mirrored for right to left.
    const QRectF text = rtl ? QRectF(track.right() + m::dsPillSpacing, 0,
                                     width() - m::dsPillLeading - track.right() - m::dsPillSpacing, height())
                            : QRectF(m::dsPillLeading, 0, track.left() - m::dsPillSpacing - m::dsPillLeading, height());
    painter.setFont(labelFont());
    // The text colour follows the value and changes at once, while the ground blends along with
    // the spring.
    painter.setPen(colour(on ? F::accent : F::muted));
    // Measured in the label's own font, since the widget's font may be lighter than the semibold
    // one drawn when on.
    const QString shown = QFontMetrics(labelFont()).elidedText(label_, Qt::ElideRight, static_cast<int>(text.width()));
    painter.drawText(text, textFlags(*this, Qt::AlignVCenter | Qt::AlignLeading, shown) | Qt::TextSingleLine, shown);
    kit::paintFocusRing(painter, this, frame, m::capsule);
}

void DSToggle::paintBox(QPainter& painter) {
    const bool on = isOn_.get();
    const auto colour = [this](const DynColor& c) { return kit::resolve(c, this); };
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double top = (height() - m::dsCheckboxSide) / 2;
    const QRectF box(rtl ? width() - m::dsCheckboxSide : 0, top, m::dsCheckboxSide, m::dsCheckboxSide);
    RoundedGround::paint(painter, box, colour(on ? F::accent : F::surface), colour(on ? F::accent : F::line),
                         m::dsCheckboxRadius(), 1);
    if (on) {
        const QRectF mark(box.center().x() - m::dsCheckmarkSide / 2, box.center().y() - m::dsCheckmarkSide / 2,
                          m::dsCheckmarkSide, m::dsCheckmarkSide);
        kit::Symbols::paint(painter, mark, "checkmark", 4, colour(F::onAccent));
    }
    const double textWidth = std::max(0.0, width() - m::dsCheckboxSide - m::dsCheckboxSpacing);
    // Right to left the box is at the right edge, so the text starts at 0 and ends one gap before
    // it.
    const QRectF text(rtl ? 0 : m::dsCheckboxSide + m::dsCheckboxSpacing, 0, textWidth, height());
    painter.setPen(colour(F::muted));
    const QString shown = fontMetrics().elidedText(label_, Qt::ElideRight, static_cast<int>(textWidth));
    painter.drawText(text, textFlags(*this, Qt::AlignVCenter | Qt::AlignLeading, shown) | Qt::TextSingleLine, shown);
    // The ring surrounds the box alone, though the whole rectangle takes clicks.
    kit::paintFocusRing(painter, this, box, m::dsCheckboxRadius());
}

}  // namespace tolvex
