/*
 * Paints a filled circle and centres a drawn symbol or a child widget on it. Both paintEvent() and
 * resizeEvent() take their centre from circle(), so the disc and its content stay together when
 * the height changes.
 */
#include "Dictation/PillBadge.hpp"

#include <QPainter>

#include <cmath>

#include "Kit/Style/Look.hpp"
#include "Kit/Style/Shapes.hpp"
#include "Kit/Style/Symbols.hpp"

namespace tolvex {

PillBadge::PillBadge(DynColor fill, double leading, QWidget* parent) : QWidget(parent), fill_(fill), leading_(leading) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    kit::followTheme(this);
}

void PillBadge::setSymbol(std::string name, double size, double weight, DynColor colour) {
    symbol_ = std::move(name);
    symbolSize_ = size;
    symbolWeight_ = weight;
    symbolColour_ = colour;
    update();
}

// Reparenting makes the badge the owner of `content`, which must not be null. The direct call to
// resizeEvent() places it at once, since gaining a child does not resize the badge.
void PillBadge::setContent(QWidget* content) {
    content_ = content;
    content->setParent(this);
    content->resize(content->sizeHint());
    content->show();
    resizeEvent(nullptr);
}

QRectF PillBadge::circle() const { return {leading_, (height() - side) / 2, side, side}; }

QSize PillBadge::sizeHint() const { return {int(std::lround(leading_ + side)), int(side)}; }

void PillBadge::resizeEvent(QResizeEvent*) {
    if (!content_) return;
    const QSize size = content_->sizeHint();
    const QPointF centre = circle().center();
    // With `leading` 12 and a height of 44 the circle's centre is (34, 22), so content of 20 by 20
    // goes to (24, 12).
    content_->setGeometry(int(std::lround(centre.x() - size.width() / 2.0)),
                          int(std::lround(centre.y() - size.height() / 2.0)), size.width(), size.height());
}

void PillBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF round = circle();
    kit::fillRounded(painter, round, side / 2, kit::resolve(fill_, this));
    if (symbol_.empty()) return;
    const QRectF box(round.center().x() - symbolSize_ / 2, round.center().y() - symbolSize_ / 2, symbolSize_,
                     symbolSize_);
    kit::Symbols::paint(painter, box, symbol_, symbolWeight_, kit::resolve(symbolColour_, this));
}

}  // namespace tolvex
