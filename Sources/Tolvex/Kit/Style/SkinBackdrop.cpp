#include "Kit/Style/SkinBackdrop.hpp"

#include <QPainter>

#include "Kit/Style/Compositor.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "Kit/Style/SkinWindows.hpp"

namespace tolvex {

VisualEffectBackground::VisualEffectBackground(int material, QWidget* parent) : QWidget(parent), material_(material) {
    kit::followTheme(this);
}

void VisualEffectBackground::paintEvent(QPaintEvent*) {
    if (kit::glassAvailable()) return;
    QPainter(this).fillRect(rect(), kit::resolve(SkinColors::current().bg, this));
}

SkinBackdrop::SkinBackdrop(QWidget* parent)
    : QWidget(parent), effect_(new VisualEffectBackground(kit::metrics::underWindowBackground, this)) {
    kit::followTheme(this);
}

void SkinBackdrop::paintEvent(QPaintEvent*) {
    // The effect above paints nothing wherever glass is possible, so the tint shows the desktop through it.
    const auto& colours = SkinColors::current();
    QPainter(this).fillRect(rect(), kit::resolve(SkinWindows::glass() ? colours.glassTint : colours.bg, this));
}

void SkinBackdrop::resizeEvent(QResizeEvent*) { effect_->setGeometry(rect()); }

}  // namespace tolvex
