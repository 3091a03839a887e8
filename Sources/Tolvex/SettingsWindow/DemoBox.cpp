#include "SettingsWindow/DemoBox.hpp"

#include <QPainter>
#include <QVBoxLayout>

#include "App/Skin.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Shapes.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "SettingsWindow/InsetRadius.hpp"

namespace tolvex {

DemoBox::DemoBox(QWidget* content, QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    content->setFont(kit::font(13));
    layout->addWidget(content, 0, Qt::AlignLeading);
}

void DemoBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    kit::fillRounded(painter, QRectF(rect()), insetRadius(Skins::current()),
                     kit::resolve(SkinColors::current().sunken, this));
}

}  // namespace tolvex
