#include "SettingsWindow/ProviderTab.hpp"

#include <QVBoxLayout>

#include "Kit/DS/DSSegmented.hpp"
#include "SettingsWindow/LocalModelsPanel.hpp"
#include "State/AppState.hpp"

namespace tolvex {

ProviderTab::ProviderTab(AppState& state, SettingsDraft& draft,
                         std::function<void(const std::string& panel)> choosePanel, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    auto* panels = new DSSegmented<std::string>(
        {[] { return std::string("local"); },
         [choosePanel = std::move(choosePanel)](const std::string& panel) { choosePanel(panel); }},
        {{"local", state.ui().t()("settings.localLlm"), "cpu"}}, DSSize::md, true);
    panels->setObjectName("provider:panels");
    column->addWidget(panels);
    column->addWidget(new LocalModelsPanel(state, draft));
    column->addStretch(1);
}

}  // namespace tolvex
