#include "SettingsWindow/SettingsSidebarItem.hpp"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

#include "Kit/Style/Look.hpp"
#include "Kit/Style/Shapes.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "Kit/Style/Symbols.hpp"

namespace tolvex {

namespace {

struct SidebarRowShape {
    double radius, padX, padY, tile;
};

SidebarRowShape sidebarRowShape(Skin skin) {
    switch (skin) {
        case Skin::aurora:
            return {100, 8, 5, 26};
        case Skin::indigo:
            return {9, 8, 5, 24};
        case Skin::graphite:
            return {6, 10, 7, 18};
    }
    return {100, 8, 5, 26};
}

constexpr double sidebarRowSpacing = 10;
constexpr double sidebarDot = 7;

QFont sidebarTitleFont(bool active) {
    QFont font;
    font.setPixelSize(13);
    font.setWeight(active ? QFont::DemiBold : QFont::Medium);
    return font;
}

}  // namespace

SettingsSidebarItem::SettingsSidebarItem(Look look, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), look_(std::move(look)) {
    setObjectName(QString::fromStdString("sidebar:" + look_.title));
    setText(QString::fromStdString(look_.title));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
}

QRectF SettingsSidebarItem::titleRect(double width) const {
    const SidebarRowShape shape = sidebarRowShape(Skins::current());
    const double left = shape.padX + shape.tile + sidebarRowSpacing;
    const double right = shape.padX + (look_.badge ? sidebarDot + sidebarRowSpacing : 0);
    return QRectF(left, shape.padY, std::max(1.0, width - left - right), 0);
}

int SettingsSidebarItem::heightForWidth(int width) const {
    const SidebarRowShape shape = sidebarRowShape(Skins::current());
    const QRectF title = titleRect(width);
    const QRectF words = QFontMetricsF(sidebarTitleFont(look_.active))
                             .boundingRect(QRectF(0, 0, title.width(), 1e6), Qt::TextWordWrap, text());
    return static_cast<int>(std::ceil(std::max(shape.tile, words.height()) + 2 * shape.padY));
}

QSize SettingsSidebarItem::sizeHint() const { return {196, heightForWidth(196)}; }

void SettingsSidebarItem::enterEvent(QEnterEvent* event) {
    hover_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SettingsSidebarItem::leaveEvent(QEvent* event) {
    hover_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void SettingsSidebarItem::paintTile(QPainter& painter, const QRectF& tile, const QColor& text) const {
    const QColor tint = kit::resolve(look_.tint, this);
    switch (Skins::current()) {
        case Skin::aurora: {
            QColor ground = tint;
            if (!look_.active) ground.setAlphaF(0.16F);
            painter.setPen(Qt::NoPen);
            painter.setBrush(ground);
            painter.drawEllipse(tile);
            const QColor symbol = look_.active ? QColor(Qt::white) : tint;
            kit::Symbols::paint(painter, tile.adjusted(7, 7, -7, -7), look_.icon, 1.8, symbol);
            break;
        }
        case Skin::indigo:
            kit::fillRounded(painter, tile, 7, tint);
            kit::Symbols::paint(painter, tile.adjusted(6.5, 6.5, -6.5, -6.5), look_.icon, 2.0, QColor(Qt::white));
            break;
        case Skin::graphite: {
            const QRectF symbol(tile.left() + 2.5, tile.center().y() - 6.5, 13, 13);
            kit::Symbols::paint(painter, symbol, look_.icon, 1.7, text);
            break;
        }
    }
}

void SettingsSidebarItem::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Skin skin = Skins::current();
    const SkinColors& colours = SkinColors::current();
    const SidebarRowShape shape = sidebarRowShape(skin);
    const QRectF row = QRectF(rect());
    const double radius = std::min(shape.radius, row.height() / 2);
    if (look_.active) {
        const DynColor ground = skin == Skin::aurora   ? colours.elevated
                                : skin == Skin::indigo ? colours.accentSoft
                                                       : colours.surface;
        if (skin == Skin::aurora)
            kit::paintSoftShadow(painter, row.adjusted(3, 3, -3, -3), radius, QColor(0, 0, 0, 26), 3, {0, 1});
        kit::fillRounded(painter, skin == Skin::aurora ? row.adjusted(3, 3, -3, -3) : row, radius,
                         kit::resolve(ground, this));
        if (skin == Skin::graphite)
            kit::strokeRounded(painter, row.adjusted(0.5, 0.5, -0.5, -0.5), 6, kit::resolve(colours.line, this), 1);
    } else if (hover_) {
        kit::fillRounded(painter, row, radius, kit::resolve(colours.sunken, this));
    }
    const QColor text = kit::resolve(look_.active || hover_ ? colours.fg : colours.muted, this);
    paintTile(painter, QRectF(shape.padX, (row.height() - shape.tile) / 2, shape.tile, shape.tile), text);
    QRectF title = titleRect(width());
    title.setHeight(row.height() - 2 * shape.padY);
    painter.setPen(text);
    painter.setFont(sidebarTitleFont(look_.active));
    painter.drawText(title, Qt::TextWordWrap | Qt::AlignVCenter | Qt::AlignLeading, this->text());
    if (look_.badge) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(kit::resolve(colours.warning, this));
        painter.drawEllipse(
            QRectF(row.width() - shape.padX - sidebarDot, (row.height() - sidebarDot) / 2, sidebarDot, sidebarDot));
    }
}

}  // namespace tolvex
