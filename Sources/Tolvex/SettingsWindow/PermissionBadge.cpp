#include "SettingsWindow/PermissionBadge.hpp"

#include <QHBoxLayout>

#include "Kit/DS/DSLabel.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/RoundedGround.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "Localization/Localizer.hpp"

namespace tolvex {

PermissionBadge::Look PermissionBadge::look(std::optional<bool> state) {
    const SkinColors& colours = SkinColors::current();
    if (!state) return {"settings.notChecked", "info.circle", colours.muted};
    if (*state) return {"settings.granted", "checkmark.circle", colours.success};
    return {"settings.required", "exclamationmark.circle", colours.dangerText};
}

PermissionBadge::PermissionBadge(const Localizer& t, std::optional<bool> state, QWidget* parent)
    : QWidget(parent), text_(t(look(state).key)) {
    const Look shown = look(state);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 2, 8, 2);
    auto* label = new DSLabel({.spacing = 4}, text_, shown.symbol);
    QFont font = label->font();
    font.setPixelSize(11);
    font.setWeight(QFont::Medium);
    label->setFont(font);
    row->addWidget(label);
    kit::setForeground(this, shown.colour);
    kit::pill(this, shown.colour.opacity(0.12), shown.colour.opacity(0.12));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

}  // namespace tolvex
