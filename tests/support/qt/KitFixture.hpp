#pragma once

#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include "App/Skin.hpp"
#include "Kit/Style/Motion.hpp"
#include "Kit/Style/ThemeHub.hpp"

namespace tolvex::test {

// The kit as every test of its widgets starts and leaves it: aurora, light (no appearance forced, the desktop
// light), with animations off.
inline void resetKit() {
    kit::setAnimationsEnabled(false);
    Skins::setCurrent(Skin::aurora);
    ThemeHub::shared().setAppearance(std::nullopt);
    ThemeHub::shared().setSystemAppearance(Appearance::light);
}

class KitFixture : public testing::Test {
protected:
    KitFixture() { resetKit(); }
    ~KitFixture() override { resetKit(); }

    static void reset() { resetKit(); }
};

// The widget as painted now, at its own size.
inline QImage grabbed(QWidget& widget) { return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32); }

// What the widget and its children paint themselves, on a transparent image: no window background under it, so
// untouched pixels stay clear.
inline QImage painted(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace tolvex::test
