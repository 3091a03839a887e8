#include "SettingsWindow/SkinSwatch.hpp"

#include <QLinearGradient>
#include <QPainter>

#include "Kit/Style/Look.hpp"
#include "Kit/Style/RoundedGround.hpp"
#include "Kit/Style/Shapes.hpp"
#include "Kit/Style/SkinColors.hpp"

namespace tolvex {

namespace {

constexpr double swatchRadius = 8;
constexpr double swatchInset = 8;
constexpr double swatchSpacing = 6;
constexpr double miniCardHeight = 30;
constexpr double miniBarInset = 6;
constexpr double miniBarHeight = 3;
constexpr double miniBarSpacing = 3;
constexpr double miniFirstBar = 34;
constexpr double miniSecondBar = 22;
constexpr double miniSecondBarOpacity = 0.6;
constexpr double miniButtonHeight = 10;
constexpr double miniFirstButton = 30;
constexpr double miniSecondButton = 20;
constexpr double miniButtonSpacing = 4;

}  // namespace

SkinSwatch::SkinSwatch(Skin skin, QWidget* parent) : QWidget(parent), skin_(skin) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    kit::followTheme(this);
}

double SkinSwatch::cardRadius(Skin skin) { return skin == Skin::graphite ? 3 : 6; }

double SkinSwatch::buttonRadius(Skin skin) { return skin == Skin::graphite ? 3 : 100; }

QSize SkinSwatch::sizeHint() const {
    return {int(2 * swatchInset + miniFirstButton + miniButtonSpacing + miniSecondButton), height};
}

QSize SkinSwatch::minimumSizeHint() const { return sizeHint(); }

void SkinSwatch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const SkinColors& colours = SkinColors::of(skin_);
    const auto colour = [this](const DynColor& named) { return kit::resolve(named, this); };
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    // A part `width` wide, `left` in from the leading edge of `within`.
    const auto leading = [rightToLeft](const QRectF& within, double left, double top, double width, double tall) {
        const double x = rightToLeft ? within.right() - left - width : within.left() + left;
        return QRectF(x, within.top() + top, width, tall);
    };

    const QRectF whole(rect());
    QBrush background(colour(colours.bg));
    if (skin_ == Skin::aurora) {
        QLinearGradient glow(rightToLeft ? whole.topRight() : whole.topLeft(),
                             rightToLeft ? whole.bottomLeft() : whole.bottomRight());
        glow.setColorAt(0, colour(colours.mark));
        glow.setColorAt(1, colour(colours.accentSoft));
        background = QBrush(glow);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(background);
    painter.drawPath(kit::roundedPath(whole, swatchRadius));

    const QRectF column = whole.adjusted(swatchInset, swatchInset, -swatchInset, -swatchInset);
    const QRectF card(column.left(), column.top(), column.width(), miniCardHeight);
    RoundedGround::paint(painter, card, colour(colours.surface), colour(colours.line), cardRadius(skin_), 1);
    kit::fillRounded(painter, leading(card, miniBarInset, miniBarInset, miniFirstBar, miniBarHeight), miniBarHeight / 2,
                     colour(colours.fg));
    QColor faint = colour(colours.muted);
    faint.setAlphaF(faint.alphaF() * float(miniSecondBarOpacity));
    kit::fillRounded(
        painter,
        leading(card, miniBarInset, miniBarInset + miniBarHeight + miniBarSpacing, miniSecondBar, miniBarHeight),
        miniBarHeight / 2, faint);

    const double buttonsTop = miniCardHeight + swatchSpacing;
    kit::fillRounded(painter, leading(column, 0, buttonsTop, miniFirstButton, miniButtonHeight), buttonRadius(skin_),
                     colour(colours.accent));
    RoundedGround::paint(
        painter, leading(column, miniFirstButton + miniButtonSpacing, buttonsTop, miniSecondButton, miniButtonHeight),
        colour(colours.accentSoft), colour(colours.line), buttonRadius(skin_), 1);
}

}  // namespace tolvex
