#include "SettingsWindow/SkinTile.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

#include "Kit/Base/FocusRing.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Metrics.hpp"
#include "Kit/Style/RoundedGround.hpp"
#include "Kit/Style/Shapes.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "Kit/Style/Symbols.hpp"
#include "SettingsWindow/SkinSwatch.hpp"

namespace tolvex {

namespace {

constexpr int tileInset = 8;
constexpr int tileSpacing = 8;
constexpr double tileTitleSize = 13;
constexpr double tileCheckSize = 14;
constexpr double tileCheckSpacing = 6;
constexpr int narrowestTile = 90;

}  // namespace

SkinTile::SkinTile(Skin skin, const std::string& title, const std::string& help, bool selected,
                   std::function<void()> choose, QWidget* parent)
    : SkinChoiceButton(skin, title, selected, std::move(choose), parent),
      title_(QString::fromStdString(title)),
      swatch_(new SkinSwatch(skin)) {
    setToolTip(QString::fromStdString(help));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(tileInset, tileInset, tileInset, tileInset);
    column->setSpacing(tileSpacing);
    swatch_->setFixedHeight(SkinSwatch::height);
    column->addWidget(swatch_);
    column->addSpacing(int(std::ceil(titleRowHeight())));
}

QFont SkinTile::titleFont() const {
    return kit::font(tileTitleSize, selected() ? kit::FontWeight::semibold : kit::FontWeight::medium);
}

double SkinTile::titleRowHeight() const {
    return std::max(QFontMetricsF(kit::font(tileTitleSize, kit::FontWeight::semibold)).height(), tileCheckSize);
}

QSize SkinTile::sizeHint() const {
    return {narrowestTile, 2 * tileInset + SkinSwatch::height + tileSpacing + int(std::ceil(titleRowHeight()))};
}

QSize SkinTile::minimumSizeHint() const { return sizeHint(); }

void SkinTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown()) painter.setOpacity(kit::metrics::aPressedOpacity);
    const SkinColors& colours = SkinColors::current();
    const double radius = kit::cardCornerRadius(Skins::current());
    const QRectF tile(rect());
    RoundedGround::paint(painter, tile, kit::resolve(colours.surface, this),
                         kit::resolve(selected() ? colours.accent : colours.line, this), radius, borderWidth());

    const QRectF row(tileInset, height() - tileInset - titleRowHeight(), width() - 2 * tileInset, titleRowHeight());
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    QRectF titleFrame = row;
    if (selected()) {
        const double checkLeft = rightToLeft ? row.left() : row.right() - tileCheckSize;
        kit::Symbols::paint(painter,
                            QRectF(checkLeft, row.center().y() - tileCheckSize / 2, tileCheckSize, tileCheckSize),
                            "checkmark.circle.fill", 1.5, kit::resolve(colours.accent, this));
        titleFrame = rightToLeft ? row.adjusted(tileCheckSize + tileCheckSpacing, 0, 0, 0)
                                 : row.adjusted(0, 0, -(tileCheckSize + tileCheckSpacing), 0);
    }
    painter.setFont(titleFont());
    painter.setPen(kit::resolve(colours.fg, this));
    const QString shown =
        QFontMetricsF(titleFont()).elidedText(title_, Qt::ElideRight, titleFrame.width(), Qt::TextSingleLine);
    painter.drawText(titleFrame, int(Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine), shown);

    painter.setOpacity(1);
    kit::paintFocusRing(painter, this, tile, radius);
}

}  // namespace tolvex
