/*
 * Makes a model's delete controls in one of two forms, chosen by `confirming` when make() is
 * called. The result does not switch form by itself: a click calls back to the owner, which
 * changes its own state and calls make() again.
 */
#include "SettingsWindow/ModelDeleteControls.hpp"

#include <QAbstractButton>

#include "Kit/Base/BareRow.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/DS/DSButton.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Localization/Localizer.hpp"
#include "SettingsWindow/CardText.hpp"

namespace tolvex {

namespace {

DSButton* deleteButton(DSVariant variant, const std::string& title, const std::string& symbol, const char* anchor,
                       const std::function<void()>& action) {
    auto* button = uiAnchor(new DSButton({variant, DSSize::sm, false}, title, symbol), anchor);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The copy in the closure keeps the button working after the ModelDeleteControls is gone,
    // which is often a temporary. The callbacks used must be set: calling an empty std::function
    // throws std::bad_function_call.
    QObject::connect(button, &QAbstractButton::clicked, button, [action] { action(); });
    return button;
}

}  // namespace

QWidget* ModelDeleteControls::make(const Localizer& t) const {
    auto* controls = new QWidget;
    auto* row = kit::bareRow(controls, 6);
    if (!confirming) {
        row->addWidget(deleteButton(DSVariant::danger, t("voice.delete"), "trash", "model:delete", ask));
    } else {
        auto* text = cardText(question, 12, kit::FontWeight::regular, SkinColors::current().muted, false);
        text->setObjectName("model:question");
        row->addWidget(text, 0, Qt::AlignVCenter);
        row->addWidget(deleteButton(DSVariant::ghost, t("common.cancel"), {}, "model:keep", dismiss));
        row->addWidget(deleteButton(DSVariant::destructive, t("voice.delete"), {}, "model:remove", confirm));
    }
    // Fixed in both directions, so a surrounding layout does not stretch the controls.
    controls->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return controls;
}

}  // namespace tolvex
