#include "SettingsWindow/StylesTab.hpp"

#include <QVBoxLayout>

#include "Kit/Base/KitContext.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "SettingsWindow/ModelPicker.hpp"
#include "SettingsWindow/SettingsCard.hpp"
#include "SettingsWindow/SettingsField.hpp"
#include "SettingsWindow/StyleCard.hpp"
#include "SettingsWindow/ToggleRow.hpp"
#include "State/SettingsDraft.hpp"

namespace tolvex {

StylesTab::StylesTab(const KitContext& ui, const ModelsState& models, const SharedData& shared, SettingsDraft& draft,
                     QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(modelCard(ui, models, draft));
    column->addSpacing(4);
    auto* heading = new KitLabel(ui.t()("textTr.styles"));
    heading->setFont(kit::font(13, kit::FontWeight::semibold));
    heading->setHeading(true);
    column->addWidget(heading);
    for (const TranslationStyle style : TranslationStyles::allCases) {
        auto* card = new StyleCard(ui, shared, draft, style);
        cards_.push_back(card);
        column->addWidget(card);
    }
    column->addStretch();
}

QWidget* StylesTab::modelCard(const KitContext& ui, const ModelsState& models, SettingsDraft& draft) {
    const auto& t = ui.t();
    auto* card = new SettingsCard();
    card->add(new SettingsField(t("textTr.model"), t("textTr.modelHint"), nullptr,
                                ModelPicker::translator(ui, models, draft)));
    auto* recent = new ToggleRow(t("ws.recentLanguages"),
                                 {[&draft] { return draft.flag(SettingsKeys::recentLanguages); },
                                  [&draft](const bool& on) { draft.setToggle("recentLanguages", on); }},
                                 new KitLabel(t("ws.recentLanguagesDesc")));
    recent->setObjectName("styles:recent");
    card->add(recent);
    return card;
}

}  // namespace tolvex
