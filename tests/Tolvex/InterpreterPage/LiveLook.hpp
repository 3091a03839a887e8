#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

#include <cmath>

namespace tolvex::test {

// What the widget itself paints at `at`, on white.
inline QColor paintedAt(QWidget& widget, QPoint at) {
    QImage image(widget.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    widget.render(&image, {}, {}, QWidget::DrawChildren);
    return image.pixelColor(at);
}

// `top` as it shows over `ground`.
inline QColor laidOver(const QColor& top, const QColor& ground = Qt::white) {
    const auto mix = [&](int a, int b) { return int(std::lround(top.alphaF() * a + (1 - top.alphaF()) * b)); };
    return QColor(mix(top.red(), ground.red()), mix(top.green(), ground.green()), mix(top.blue(), ground.blue()));
}

// Equal colours but for rounding: at most `tolerance` apart in each channel.
inline bool nearRgb(const QColor& a, const QColor& b, int tolerance = 2) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

}  // namespace tolvex::test
