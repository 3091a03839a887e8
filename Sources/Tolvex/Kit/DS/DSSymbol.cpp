/*
 * Paints one named symbol, centred in its widget, resolving its colour at each paint.
 */
#include "Kit/DS/DSSymbol.hpp"

#include <QPainter>

#include <cmath>

#include "Kit/Style/Look.hpp"
#include "Kit/Style/Symbols.hpp"

namespace tolvex {

DSSymbol::DSSymbol(std::string name, double size, double weight, std::optional<DynColor> colour, QWidget* parent)
    : QWidget(parent), name_(std::move(name)), size_(size), weight_(weight), colour_(colour) {
    kit::followTheme(this);
}

QSize DSSymbol::sizeHint() const {
    // Rounded up so that a fractional size is not cut off: 15.5 asks for 16, and painting centres
    // the 15.5 square inside it.
    const int side = static_cast<int>(std::ceil(size_));
    return {side, side};
}

void DSSymbol::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRectF frame((width() - size_) / 2, (height() - size_) / 2, size_, size_);
    kit::Symbols::paint(painter, frame, name_, weight_, kit::resolve(colour_.value_or(kit::foregroundOf(this)), this));
}

}  // namespace tolvex
