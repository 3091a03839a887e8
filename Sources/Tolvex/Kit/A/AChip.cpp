#include "Kit/A/AChip.hpp"

#include <QPainter>

#include <cmath>

#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Base/FocusRing.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Metrics.hpp"
#include "Kit/Style/Shapes.hpp"

namespace tolvex {

namespace {

const kit::metrics::CapsuleSize& metricsOf(AButtonStyle::Size size) {
    return kit::metrics::aChip[static_cast<int>(size)];
}

}  // namespace

AChip::AChip(CapsuleLabel label, AButtonStyle::Size size, bool selected, bool ghost, QWidget* parent)
    : QAbstractButton(parent), label_(std::move(label)), size_(size), selected_(selected), ghost_(ghost) {
    setAccessibleName(QString::fromStdString(label_.title));
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    kit::takeKeyboardFocus(this);
    kit::followTheme(this);
}

void AChip::setSelected(bool selected) {
    selected_ = selected;
    updateGeometry();
    update();
}

void AChip::setLabel(CapsuleLabel label) {
    label_ = std::move(label);
    setAccessibleName(QString::fromStdString(label_.title));
    updateGeometry();
    update();
}

QFont AChip::labelFont() const {
    return kit::font(metricsOf(size_).fontSize, selected_ ? kit::FontWeight::semibold : kit::FontWeight::medium);
}

QSize AChip::sizeHint() const {
    const auto& metrics = metricsOf(size_);
    return {int(std::ceil(label_.width(labelFont()) + 2 * metrics.padding)), int(metrics.height)};
}

QSize AChip::minimumSizeHint() const {
    const auto& metrics = metricsOf(size_);
    return {int(2 * metrics.padding), int(metrics.height)};
}

bool AChip::hitButton(const QPoint& position) const {
    return kit::roundedPath(QRectF(rect()), kit::metrics::capsule).contains(QPointF(position));
}

void AChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area(rect());
    if (!ghost_) {
        kit::fillRounded(painter, area, kit::metrics::capsule, kit::resolve(selected_ ? A::sel : A::soft, this));
    }
    const double padding = metricsOf(size_).padding;
    label_.paint(painter, area.adjusted(padding, 0, -padding, 0), labelFont(),
                 kit::resolve(ghost_ ? A::muted : A::fg, this));
    kit::paintFocusRing(painter, this, area, kit::metrics::capsule);
}

}  // namespace tolvex
