#include "Kit/A/AIcon.hpp"

#include <QPainter>

#include <cmath>

#include "Kit/A/AIcons.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/SVGPathShape.hpp"

namespace tolvex {

Q_LOGGING_CATEGORY(unknownIconNames, "tolvex.kit.unknownIconNames", QtInfoMsg)

AIcon::AIcon(std::string name, double size, double weight, QWidget* parent)
    : QWidget(parent), name_(std::move(name)), size_(size), weight_(weight) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    kit::followTheme(this);
}

void AIcon::paint(QPainter& painter, const QRectF& frame, std::string_view name, double weight, const QColor& colour) {
    const auto path = AIcons::path(name);
    if (path.empty() && !name.empty()) qCDebug(unknownIconNames) << "icon" << QByteArrayView(name);
    stroke(painter, frame, path, weight, colour);
}

void AIcon::stroke(QPainter& painter, const QRectF& frame, std::string_view pathData, double weight,
                   const QColor& colour) {
    if (pathData.empty()) return;
    const double size = std::min(frame.width(), frame.height());
    QPen pen(colour, weight * size / 24, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    pen.setMiterLimit(10);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(SVGPathShape(std::string(pathData)).path(frame));
    painter.restore();
}

QSize AIcon::sizeHint() const {
    const int side = int(std::ceil(size_));
    return {side, side};
}

void AIcon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRectF frame((width() - size_) / 2, (height() - size_) / 2, size_, size_);
    paint(painter, frame, name_, weight_, kit::resolve(kit::foregroundOf(this), this));
}

}  // namespace tolvex
