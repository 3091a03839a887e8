#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

#include <cstdlib>

#include "App/Skin.hpp"
#include "Kit/Style/DynColor.hpp"
#include "support/qt/KitFixture.hpp"

namespace tolvex::test {

// What the widget and its children paint over an opaque ground: translucent fills show as they would on screen.
inline QImage paintedOver(QWidget& widget, QColor ground) {
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(ground);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// A colour laid over an opaque one.
inline QColor over(QColor colour, QColor ground) {
    const double a = colour.alphaF();
    const auto mix = [a](double top, double bottom) { return float(top * a + bottom * (1 - a)); };
    return QColor::fromRgbF(mix(colour.redF(), ground.redF()), mix(colour.greenF(), ground.greenF()),
                            mix(colour.blueF(), ground.blueF()));
}

// The colour in the light appearance of the default skin.
inline QColor light(const DynColor& colour) { return resolve(colour, Appearance::light, Skin::aurora); }

// The skin field in the light appearance of the current skin.
inline QColor field(SkinField f) { return resolve(DynColor(f), Appearance::light, Skins::current()); }

// Whether two colours differ by at most `tolerance` in every channel, alpha included.
inline bool near(QColor a, QColor b, int tolerance = 2) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

}  // namespace tolvex::test
