#include "Kit/A/AIconTile.hpp"

#include <QPainter>

#include "Kit/A/AIcon.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Shapes.hpp"

namespace tolvex {

namespace {

constexpr double iconTileRadius = 10;
constexpr double iconTileStroke = 1.8;

}  // namespace

AIconTile::AIconTile(std::string icon, double iconSize, QWidget* parent)
    : QWidget(parent), icon_(std::move(icon)), iconSize_(iconSize) {
    setFixedSize(side, side);
    kit::followTheme(this);
}

void AIconTile::setIcon(const std::string& icon) {
    if (icon == icon_) return;
    icon_ = icon;
    drawn_ = {};
    update();
}

void AIconTile::paintEvent(QPaintEvent*) {
    const QColor ground = kit::resolve(A::soft, this);
    const QColor ink = kit::resolve(A::muted, this);
    const qreal ratio = devicePixelRatioF();
    if (drawn_.isNull() || ground != ground_ || ink != ink_ || ratio != drawn_.devicePixelRatio()) {
        ground_ = ground;
        ink_ = ink;
        drawn_ = QImage((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        drawn_.setDevicePixelRatio(ratio);
        drawn_.fill(Qt::transparent);
        QPainter painter(&drawn_);
        painter.setRenderHint(QPainter::Antialiasing);
        kit::fillRounded(painter, QRectF(rect()), iconTileRadius, ground);
        const double inset = (side - iconSize_) / 2;
        AIcon::paint(painter, QRectF(inset, inset, iconSize_, iconSize_), icon_, iconTileStroke, ink);
    }
    QPainter(this).drawImage(0, 0, drawn_);
}

}  // namespace tolvex
