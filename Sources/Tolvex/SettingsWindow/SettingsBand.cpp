#include "SettingsWindow/SettingsBand.hpp"

#include <QPainter>

#include "Kit/Style/Look.hpp"
#include "Kit/Style/SkinColors.hpp"

namespace tolvex {

SettingsBand::SettingsBand(Edge line, QWidget* parent) : QWidget(parent), line_(line) { kit::followTheme(this); }

void SettingsBand::paintEvent(QPaintEvent*) {
    if (Skins::current() == Skin::aurora) return;
    QPainter painter(this);
    const SkinColors& colours = SkinColors::current();
    painter.fillRect(rect(), kit::resolve(colours.surface, this));
    const int y = line_ == Edge::bottom ? height() - 1 : 0;
    painter.fillRect(QRect(0, y, width(), 1), kit::resolve(colours.line, this));
}

}  // namespace tolvex
