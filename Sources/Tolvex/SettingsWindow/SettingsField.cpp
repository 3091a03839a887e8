#include "SettingsWindow/SettingsField.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Kit/Style/SkinColors.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "SettingsWindow/TabText.hpp"

namespace tolvex {

SettingsField::SettingsField(const std::string& label, const std::optional<std::string>& hint, QWidget* action,
                             QWidget* content, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* line = new QHBoxLayout();
    line->setSpacing(8);
    auto* title = tabText(label, 12, QFont::Medium, SkinColors::current().muted);
    title->setObjectName("field:label");
    line->addWidget(title, 1, Qt::AlignTop);
    if (action) line->addWidget(action, 0, Qt::AlignTop);
    column->addLayout(line);
    column->addWidget(content);
    if (hint && !hint->empty()) {
        auto* shown = tabText(*hint, 11, QFont::Normal, SkinColors::current().subtle);
        shown->setObjectName("field:hint");
        column->addWidget(shown);
    }
}

}  // namespace tolvex
