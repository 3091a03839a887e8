/*
 * Draws one selectable skin card by hand: paintEvent fills the card, hands the upper strip to
 * paintPreview, then places the name and the optional check in the row below. sizeHint adds up the
 * same constants that paintEvent lays out with, so both have to keep the same terms. Skin,
 * selection and pressed state come from the base button; the card adds only the name. The
 * preview's colours are the same in every appearance, while the card's own are resolved again at
 * each paint.
 */
#include "SettingsSection/SSkinCard.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

#include "Kit/A/AIcon.hpp"
#include "Kit/Base/FocusRing.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Metrics.hpp"
#include "Kit/Style/Shapes.hpp"

namespace tolvex {

namespace {

constexpr double skinCardRadius = 14;
constexpr double cardPadding = 10;
constexpr double skinCardSpacing = 8;
constexpr double selectedBorder = 2;
constexpr double previewHeight = 56;
constexpr double previewRadius = 10;
constexpr double nameSize = 14;
constexpr double checkSize = 16;
constexpr double checkWeight = 1.8;
constexpr double nameSpacing = 6;
// The narrowest a card gets: the preview's accent capsule and its margins, with room for a short name.
constexpr int narrowest = 120;

// The preview's window and accent capsule.
constexpr QSizeF windowSize{40, 36};
constexpr double windowRadius = 5;
constexpr double windowInset = 10;
constexpr double previewWindowOpacity = 0.12;
constexpr QSizeF capsuleSize{46, 14};
constexpr double capsuleInset = 10;

// Aurora's background: a radial glow from its top leading corner.
constexpr QRgb auroraGlow = 0x534AB7;
constexpr QRgb auroraNight = 0x121119;
// At the narrowest card the preview is 100 by 56, so its far corner lies about 115 from the glow's
// centre and is not yet fully dark; only previews wider than about 128 reach the end colour.
constexpr double auroraGlowRadius = 140;

QColor toneColour(const SkinTone& tone) {
    const Rgba dark = tone.rgba(true);
    return QColor::fromRgbF(float(dark.r), float(dark.g), float(dark.b));
}

// The fixed colours the previews show, whatever the appearance: each skin as it looks in the dark.
QColor previewAccent(Skin skin) {
    // Without a default branch the compiler can point out a skin that has no colour here. A value
    // outside the enum falls through to an invalid QColor.
    switch (skin) {
        case Skin::aurora:
            return QColor(0x34D399);
        case Skin::indigo:
            return toneColour(SkinTokens::indigo.accent);
        case Skin::graphite:
            return QColor(0xF1F0F6);
    }
    return {};
}

QFont nameFont() { return kit::font(nameSize); }

// The check can be taller than a line of text, so the row takes the larger of the two and its
// height does not change with the selection.
double nameRowHeight() { return std::max(QFontMetricsF(nameFont()).height(), checkSize); }

}  // namespace

// The base only reads the name, so it is still whole when name_ is made from it; choose is moved
// on because the card does not use it again.
SSkinCard::SSkinCard(Skin skin, std::string name, bool selected, std::function<void()> choose, QWidget* parent)
    : SkinChoiceButton(skin, name, selected, std::move(choose), parent), name_(QString::fromStdString(name)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize SSkinCard::sizeHint() const {
    // The fixed part is 20 + 56 + 8 = 84; a name row of 17.5 makes 101.5, rounded up to 102 so
    // that the last row of pixels is not cut off.
    const double height = 2 * cardPadding + previewHeight + skinCardSpacing + nameRowHeight();
    return {narrowest, int(std::ceil(height))};
}

QSize SSkinCard::minimumSizeHint() const { return sizeHint(); }

void SSkinCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card(rect());
    // The opacity holds for everything painted from here on, the preview included, until it is put
    // back before the focus ring.
    if (isDown()) painter.setOpacity(kit::metrics::aPressedOpacity);
    kit::fillRounded(painter, card, skinCardRadius, kit::resolve(selected() ? A::sel : A::surface, this));
    if (selected()) kit::strokeRounded(painter, card, skinCardRadius, kit::resolve(A::accent, this), selectedBorder);

    const QRectF inside = card.adjusted(cardPadding, cardPadding, -cardPadding, -cardPadding);
    paintPreview(painter, QRectF(inside.topLeft(), QSizeF(inside.width(), previewHeight)));

    const QRectF row(inside.left(), inside.top() + previewHeight + skinCardSpacing, inside.width(), nameRowHeight());
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    QRectF nameFrame = row;
    if (selected()) {
        // In a card 120 wide the row runs from 10 to 110: the check starts at 94 and the name ends
        // at 88, which leaves the gap of 6. Right to left, both sides swap.
        const double checkLeft = rightToLeft ? row.left() : row.right() - checkSize;
        const QRectF check(checkLeft, row.center().y() - checkSize / 2, checkSize, checkSize);
        AIcon::paint(painter, check, "check", checkWeight, kit::resolve(A::accent, this));
        nameFrame = rightToLeft ? row.adjusted(checkSize + nameSpacing, 0, 0, 0)
                                : row.adjusted(0, 0, -(checkSize + nameSpacing), 0);
    }
    painter.setFont(nameFont());
    painter.setPen(kit::resolve(A::fg, this));
    // Shortened to the frame left after the check has taken its part, so a long name loses more
    // letters while the card is selected.
    const QString shown =
        QFontMetricsF(nameFont()).elidedText(name_, Qt::ElideRight, nameFrame.width(), Qt::TextSingleLine);
    painter.drawText(nameFrame, int(Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine), shown);

    // The focus ring is drawn at full strength even while the card is pressed.
    painter.setOpacity(1);
    kit::paintFocusRing(painter, this, card, skinCardRadius);
}

// The preview, laid out from its top leading corner: the skin's background, a window and the accent capsule in the
// bottom trailing corner.
void SSkinCard::paintPreview(QPainter& painter, const QRectF& frame) const {
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    const QPointF leading = rightToLeft ? frame.topRight() : frame.topLeft();
    QBrush background;
    switch (skin()) {
        case Skin::aurora: {
            QRadialGradient glow(leading, auroraGlowRadius);
            // QColor made from a QRgb ignores the alpha byte, so these colours are opaque although
            // their top byte is zero.
            glow.setColorAt(0, QColor(auroraGlow));
            glow.setColorAt(1, QColor(auroraNight));
            background = QBrush(glow);
            break;
        }
        case Skin::indigo:
            background = QBrush(toneColour(SkinTokens::indigo.bg));
            break;
        case Skin::graphite:
            background = QBrush(QColor(0x18181B));
            break;
    }
    // The pen and brush set here must not leak into the name row that paintEvent draws next.
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(background);
    painter.drawPath(kit::roundedPath(frame, previewRadius));

    const double windowLeft =
        rightToLeft ? frame.right() - windowInset - windowSize.width() : frame.left() + windowInset;
    QColor glass(Qt::white);
    glass.setAlphaF(float(previewWindowOpacity));
    kit::fillRounded(painter, QRectF(QPointF(windowLeft, frame.top() + windowInset), windowSize), windowRadius, glass);

    // In a preview 100 wide the window covers 10 to 50 and the capsule 44 to 90, so they overlap
    // and the capsule has to be painted second. Both end 46 below the top, since 10 + 36 equals 56
    // - 10.
    const double capsuleLeft =
        rightToLeft ? frame.left() + capsuleInset : frame.right() - capsuleInset - capsuleSize.width();
    const QRectF capsule(QPointF(capsuleLeft, frame.bottom() - capsuleInset - capsuleSize.height()), capsuleSize);
    kit::fillRounded(painter, capsule, capsule.height() / 2, previewAccent(skin()));
    painter.restore();
}

}  // namespace tolvex
