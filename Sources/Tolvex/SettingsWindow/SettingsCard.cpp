#include "SettingsWindow/SettingsCard.hpp"

#include <QPainter>
#include <QVBoxLayout>

#include "Kit/Style/Look.hpp"
#include "Kit/Style/RoundedGround.hpp"
#include "Kit/Style/Shapes.hpp"
#include "Kit/Style/SkinColors.hpp"

namespace tolvex {

SettingsCard::SettingsCard(QWidget* parent) : QWidget(parent), column_(new QVBoxLayout(this)) {
    column_->setContentsMargins(16, 16, 16, 16);
    column_->setSpacing(16);
    column_->setAlignment(Qt::AlignTop);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    kit::followTheme(this);
}

void SettingsCard::add(QWidget* child) { column_->addWidget(child); }

double SettingsCard::radius(Skin skin) { return kit::cardCornerRadius(skin); }

void SettingsCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const SkinColors& colours = SkinColors::current();
    RoundedGround::paint(painter, QRectF(rect()), kit::resolve(colours.surface, this), kit::resolve(colours.line, this),
                         radius(Skins::current()), 1);
}

}  // namespace tolvex
