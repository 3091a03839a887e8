#include "Kit/A/AIconTile.hpp"

#include <QPainter>

#include <map>
#include <string>
#include <tuple>

#include "Kit/A/AIcon.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Shapes.hpp"

namespace tolvex {

namespace {

constexpr double iconTileRadius = 10;
constexpr double iconTileStroke = 1.8;
// The most drawings kept: the kit's few icons, in a list's one or two sizes, in the colours of now.
constexpr std::size_t iconTilesKept = 64;

int iconTileDrawings = 0;

QImage iconTileDrawing(const std::string& icon, double iconSize, QColor ground, QColor ink, qreal ratio) {
    using Key = std::tuple<std::string, double, QRgb, QRgb, qreal>;
    static std::map<Key, QImage> drawn;  // main thread only, as every widget
    const Key key{icon, iconSize, ground.rgba(), ink.rgba(), ratio};
    if (const auto found = drawn.find(key); found != drawn.end()) return found->second;
    // The colours of an earlier skin or appearance are not asked for again soon.
    if (drawn.size() >= iconTilesKept) drawn.clear();
    ++iconTileDrawings;
    const int side = AIconTile::side;
    QImage image((QSizeF(side, side) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    kit::fillRounded(painter, QRectF(0, 0, side, side), iconTileRadius, ground);
    const double inset = (side - iconSize) / 2;
    AIcon::paint(painter, QRectF(inset, inset, iconSize, iconSize), icon, iconTileStroke, ink);
    return drawn.emplace(key, image).first->second;
}

}  // namespace

int AIconTile::drawingsForTesting() { return iconTileDrawings; }

AIconTile::AIconTile(std::string icon, double iconSize, QWidget* parent)
    : QWidget(parent), icon_(std::move(icon)), iconSize_(iconSize) {
    setFixedSize(side, side);
    kit::followTheme(this);
}

void AIconTile::setIcon(const std::string& icon) {
    if (icon == icon_) return;
    icon_ = icon;
    update();
}

void AIconTile::paintEvent(QPaintEvent*) {
    // The drawing for the colours of now: finding it costs little beside the drawing it saves.
    const QImage drawn = iconTileDrawing(icon_, iconSize_, kit::resolve(A::soft, this), kit::resolve(A::muted, this),
                                         devicePixelRatioF());
    QPainter(this).drawImage(0, 0, drawn);
}

}  // namespace tolvex
