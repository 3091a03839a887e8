#include "Kit/A/ASeg.hpp"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>

#include <cmath>

#include "Kit/A/AIcon.hpp"
#include "Kit/Base/FocusRing.hpp"
#include "Kit/Base/KitAccessible.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Metrics.hpp"
#include "Kit/Style/Shapes.hpp"

namespace tolvex {

namespace m = kit::metrics;

ASegment::ASegment(ASegBase& owner, int index, std::string title, std::optional<std::string> icon)
    : QAbstractButton(&owner), owner_(owner), index_(index), title_(std::move(title)), icon_(std::move(icon)) {
    kit::Reading reading =
        kit::segmentReading([](const QWidget& widget) { return static_cast<const ASegment&>(widget).selected(); });
    reading.state = [chosen = reading.state](const QWidget& widget, QAccessible::State& state) {
        chosen(widget, state);
        state.focusable = true;
        state.focused = static_cast<const ASegment&>(widget).readerFocused();
    };
    kit::readAs(staticMetaObject, reading);
    setObjectName(QString::fromStdString("segment:" + title_));
    setAccessibleName(QString::fromStdString(title_));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QAbstractButton::clicked, this, [this] { owner_.press(index_); });
    kit::followTheme(this);
}

bool ASegment::selected() const { return owner_.isSelected(index_); }

bool ASegment::disabled() const { return owner_.isDisabled(index_); }

bool ASegment::readerFocused() const { return owner_.hasFocus() && owner_.current() == index_; }

QFont ASegment::labelFont() const {
    return kit::font(m::segFontSize, selected() ? kit::FontWeight::semibold : kit::FontWeight::medium);
}

QSize ASegment::sizeHint() const {
    double width = QFontMetricsF(labelFont()).horizontalAdvance(QString::fromStdString(title_));
    if (icon_) width += m::segIconSize + m::segIconGap;
    return {int(std::ceil(width + 2 * m::segPadding)), int(m::segHeight)};
}

bool ASegment::hitButton(const QPoint& position) const {
    return kit::roundedPath(QRectF(rect()), m::capsule).contains(QPointF(position));
}

void ASegment::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(disabled() ? m::aChoiceDisabledOpacity : 1);
    const QRectF area(rect());
    const bool chosen = selected();
    if (chosen) kit::fillRounded(painter, area, m::capsule, kit::resolve(A::segOn, this));
    const QColor colour = kit::resolve(chosen ? A::fg : A::muted, this);
    double x = m::segPadding;
    if (icon_) {
        AIcon::paint(painter, QRectF(x, (height() - m::segIconSize) / 2, m::segIconSize, m::segIconSize), *icon_,
                     m::segIconWeight, colour);
        x += m::segIconSize + m::segIconGap;
    }
    painter.setFont(labelFont());
    painter.setPen(colour);
    painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QString::fromStdString(title_));
}

ASegBase::ASegBase(QWidget* parent) : QWidget(parent) {
    // The focus a reader follows is on a segment, not on the groove around them.
    kit::readAs(staticMetaObject, {.role = QAccessible::Grouping,
                                   .state = [](const QWidget&, QAccessible::State& state) { state.focused = false; }});
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    kit::takeKeyboardFocus(this);
    kit::followTheme(this);
}

void ASegBase::build(const std::vector<std::pair<std::string, std::optional<std::string>>>& labels) {
    auto* row = new QHBoxLayout(this);
    const int padding = int(m::segGroovePadding);
    row->setContentsMargins(padding, padding, padding, padding);
    row->setSpacing(0);
    for (std::size_t i = 0; i < labels.size(); ++i) {
        auto* segment = new ASegment(*this, int(i), labels[i].first, labels[i].second);
        segments_.push_back(segment);
        announced_.push_back(isSelected(int(i)));
        row->addWidget(segment, 0, Qt::AlignVCenter);
    }
}

void ASegBase::press(int index) {
    if (index < 0 || index >= int(segments_.size()) || isDisabled(index)) return;
    choose(index);
    refresh();
}

int ASegBase::current() const {
    int firstEnabled = -1;
    for (int index = 0; index < int(segments_.size()); ++index) {
        if (isSelected(index)) return index;
        if (firstEnabled < 0 && !isDisabled(index)) firstEnabled = index;
    }
    return firstEnabled;
}

void ASegBase::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // Qt tells a reader of the groove's focus after this event: the segment's comes a turn later.
    QTimer::singleShot(0, this, &ASegBase::announceCurrent);
}

void ASegBase::announceCurrent() {
    const int index = current();
    if (hasFocus() && index >= 0) kit::announceFocus(segments_[std::size_t(index)]);
}

void ASegBase::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Left && event->key() != Qt::Key_Right) return QWidget::keyPressEvent(event);
    // The segments run from the leading edge: on screen, Right goes back in a right-to-left row.
    const int step = (event->key() == Qt::Key_Right) == (layoutDirection() == Qt::LeftToRight) ? 1 : -1;
    const int count = int(segments_.size());
    int chosen = -1;
    for (int index = 0; index < count; ++index) {
        if (isSelected(index)) chosen = index;
    }
    for (int next = chosen < 0 && step < 0 ? count - 1 : chosen + step; next >= 0 && next < count; next += step) {
        if (!isDisabled(next)) return press(next);
    }
}

void ASegBase::refresh() {
    // A reader hears each segment that became selected or stopped being so, and follows the focus to the new one.
    bool changed = false;
    for (std::size_t index = 0; index < segments_.size(); ++index) {
        const bool selected = isSelected(int(index));
        if (selected == announced_[index]) continue;
        announced_[index] = selected;
        changed = true;
        kit::announceChecked(segments_[index]);
    }
    if (changed) announceCurrent();
    // A selected title is semibold, so widths change with the selection.
    for (auto* segment : segments_) segment->updateGeometry();
    updateGeometry();
    update();
    for (auto* segment : segments_) segment->update();
}

QSize ASegBase::sizeHint() const { return layout() != nullptr ? layout()->sizeHint() : QSize(); }

void ASegBase::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    kit::fillRounded(painter, QRectF(rect()), m::capsule, kit::resolve(A::soft, this));
    kit::paintFocusRing(painter, this, QRectF(rect()), m::capsule);
}

}  // namespace tolvex
