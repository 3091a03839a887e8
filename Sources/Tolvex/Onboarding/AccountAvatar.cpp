#include "Onboarding/AccountAvatar.hpp"

#include <QLinearGradient>
#include <QPainter>
#include <QTextBoundaryFinder>

#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Metrics.hpp"
#include "Kit/Style/Symbols.hpp"

namespace tolvex {

namespace {

constexpr double avatarGlyphSize = 17;
const QColor avatarFrom(83, 74, 183);
const QColor avatarTo(29, 158, 117);

}  // namespace

AccountAvatar::AccountAvatar(const std::string& email, QWidget* parent) : QWidget(parent), letter_(initial(email)) {
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QString AccountAvatar::initial(const std::string& email) {
    const QString text = QString::fromStdString(email);
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    const qsizetype end = graphemes.toNextBoundary();
    return end > 0 ? text.left(end).toUpper() : QString();
}

void AccountAvatar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(0, 0, side, side);
    // The gradient runs from the leading corner, which is on the right in a right-to-left layout.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QLinearGradient gradient(rtl ? circle.topRight() : circle.topLeft(),
                             rtl ? circle.bottomLeft() : circle.bottomRight());
    gradient.setColorAt(0, avatarFrom);
    gradient.setColorAt(1, avatarTo);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(circle);
    if (letter_.isEmpty()) {
        const QRectF glyph((side - avatarGlyphSize) / 2, (side - avatarGlyphSize) / 2, avatarGlyphSize,
                           avatarGlyphSize);
        kit::Symbols::paint(painter, glyph, "iphone", kit::metrics::dsSymbolWeight, Qt::white);
        return;
    }
    painter.setFont(kit::font(avatarGlyphSize, kit::FontWeight::bold));
    painter.setPen(Qt::white);
    painter.drawText(circle, Qt::AlignCenter | Qt::TextSingleLine, letter_);
}

}  // namespace tolvex
