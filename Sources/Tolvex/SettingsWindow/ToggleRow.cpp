#include "SettingsWindow/ToggleRow.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <utility>

#include "Kit/DS/DSSwitch.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "Kit/Text/KitLabel.hpp"

namespace tolvex {

ToggleRow::ToggleRow(const std::string& title, Binding<bool> isOn, QWidget* description, QWidget* parent)
    : QWidget(parent), switch_(new DSSwitch(std::move(isOn))) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    auto* heading = new KitLabel(title);
    QFont font = heading->font();
    font.setPixelSize(13);
    font.setWeight(QFont::DemiBold);
    heading->setFont(font);
    heading->setWrapping(true);
    texts->addWidget(heading);
    if (description) {
        QFont small = description->font();
        small.setPixelSize(12);
        description->setFont(small);
        if (auto* label = qobject_cast<KitLabel*>(description)) {
            label->setColour(SkinColors::current().muted);
            label->setWrapping(true);
        }
        texts->addWidget(description);
    }
    row->addLayout(texts, 1);
    switch_->setAccessibleName(QString::fromStdString(title));
    row->addWidget(switch_, 0, Qt::AlignTop);
}

}  // namespace tolvex
