#include "SettingsWindow/ProviderTab.hpp"

#include <QVBoxLayout>

#include "Kit/DS/DSSegmented.hpp"
#include "SettingsWindow/LocalModelsPanel.hpp"
#include "State/InterfaceState.hpp"

namespace tolvex {

ProviderTab::ProviderTab(const InterfaceState& ui, ModelsState& models, SettingsState& settings,
                         const ServiceLinks& links, SettingsDraft& draft,
                         std::function<void(const std::string& panel)> choosePanel, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    auto* panels = new DSSegmented<std::string>(
        {[] { return std::string("local"); },
         [choosePanel = std::move(choosePanel)](const std::string& panel) { choosePanel(panel); }},
        {{"local", ui.t()("settings.localLlm"), "cpu"}}, DSSize::md, true);
    panels->setObjectName("provider:panels");
    column->addWidget(panels);
    column->addWidget(new LocalModelsPanel(ui, models, settings, links, draft));
    column->addStretch(1);
}

}  // namespace tolvex
