/*
 * Draws and drives an on/off switch, and sets it beside a label. A click runs flip, which writes
 * the caller's binding and then slides knob_ between 0 and 1; paintEvent turns that one number
 * into both the knob's place and the blend of the colours. The binding holds the truth, while
 * shown_ remembers the value the knob last went to, so a value changed from outside is noticed at
 * the next paint. AToggle adds no state of its own: it lays out the two widgets and gives the
 * switch its accessible name.
 */
#include "Kit/A/AToggle.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

#include "Kit/Base/FocusRing.hpp"
#include "Kit/Base/KitAccessible.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Metrics.hpp"
#include "Kit/Style/Motion.hpp"
#include "Kit/Style/Shapes.hpp"
#include "Kit/Text/KitLabel.hpp"

namespace tolvex {

namespace m = kit::metrics;

namespace {

QColor mixed(const QColor& from, const QColor& to, double share) {
    const auto mix = [share](double a, double b) { return a + (b - a) * share; };
    return QColor::fromRgbF(float(mix(from.redF(), to.redF())), float(mix(from.greenF(), to.greenF())),
                            float(mix(from.blueF(), to.blueF())), float(mix(from.alphaF(), to.alphaF())));
}

}  // namespace

AToggleSwitch::AToggleSwitch(Binding<bool> isOn, QWidget* parent) : QAbstractButton(parent), isOn_(std::move(isOn)) {
    kit::readAs(staticMetaObject, {.role = QAccessible::CheckBox, .state = [](const QWidget& widget, auto& state) {
                                       state.checkable = true;
                                       state.checked = static_cast<const AToggleSwitch&>(widget).isOn();
                                   }});
    shown_ = isOn_.get();
    knob_ = shown_ ? 1 : 0;
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, &AToggleSwitch::flip);
    kit::takeKeyboardFocus(this);
    kit::followTheme(this);
}

void AToggleSwitch::flip() {
    // Read from the binding and not from shown_, so a click after an outside change still reverses
    // the caller's present value.
    const bool on = !isOn_.get();
    isOn_.set(on);
    // Must be set before the next paint, or paintEvent would take the click for an outside change,
    // stop the slide and jump to its end.
    shown_ = on;
    // A click during a slide ends it, and the new slide sets out from where knob_ stands.
    if (slide_ != nullptr) slide_->stop();
    slide_ = kit::animate(this, knob_, on ? 1 : 0, kit::EaseOut{m::toggleSlideSeconds}, [this](double value) {
        knob_ = value;
        update();
    });
    kit::announceChecked(this);
}

QSize AToggleSwitch::sizeHint() const { return {int(m::toggleTrackWidth), int(m::toggleTrackHeight)}; }

bool AToggleSwitch::hitButton(const QPoint& position) const {
    // Clicks in the corners of the rectangle, outside the capsule, do not count.
    return kit::roundedPath(QRectF(rect()), m::capsule).contains(QPointF(position));
}

void AToggleSwitch::paintEvent(QPaintEvent*) {
    // The caller may have changed its value meanwhile: the knob goes there at once.
    if (const bool on = isOn_.get(); on != shown_) {
        // A slide still running would go on overwriting knob_ after the jump.
        if (slide_ != nullptr) slide_->stop();
        shown_ = on;
        knob_ = on ? 1 : 0;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1 : m::aChoiceDisabledOpacity);
    // Centred at its fixed size, whatever size the widget has.
    const QRectF track((width() - m::toggleTrackWidth) / 2, (height() - m::toggleTrackHeight) / 2, m::toggleTrackWidth,
                       m::toggleTrackHeight);
    kit::fillRounded(painter, track, m::capsule,
                     mixed(kit::resolve(A::soft2, this), kit::resolve(A::accent, this), knob_));
    // The distance between the knob's two ends: a track of 38, a knob of 18 and an inset of 2
    // would leave 16, so knob_ at 0.5 puts its left edge 10 from the track's.
    const double travel = m::toggleTrackWidth - m::toggleKnob - 2 * m::toggleKnobInset;
    const QRectF knob(track.left() + m::toggleKnobInset + travel * knob_, track.top() + m::toggleKnobInset,
                      m::toggleKnob, m::toggleKnob);
    kit::fillRounded(painter, knob, m::capsule,
                     mixed(kit::resolve(A::muted, this), kit::resolve(A::onAccent, this), knob_));
    kit::paintFocusRing(painter, this, track, m::capsule);
}

AToggle::AToggle(QWidget* label, Binding<bool> isOn, AToggleStyle, QWidget* parent)
    : QWidget(parent), label_(label), switch_(new AToggleSwitch(std::move(isOn))) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(int(m::toggleLabelGap));
    // A null label is allowed and leaves the switch alone in the row.
    if (label_ != nullptr) row->addWidget(label_, 0, Qt::AlignVCenter);
    row->addWidget(switch_, 0, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (label_ != nullptr) switch_->setAccessibleName(label_->accessibleName());
}

AToggle::AToggle(const std::string& label, Binding<bool> isOn, AToggleStyle style, QWidget* parent)
    : AToggle(new KitLabel(label), std::move(isOn), style, parent) {
    // Replaces the name that the other constructor took from the label widget.
    switch_->setAccessibleName(QString::fromStdString(label));
    // The row keeps its label whole: one more pixel than its rounded width, so it never elides.
    label_->setFixedWidth(label_->sizeHint().width() + 1);
}

}  // namespace tolvex
