#pragma once

#include <QWidget>

#include <functional>
#include <string>

namespace tolvex {

class InterfaceState;
class ModelsState;
class ServiceLinks;
class SettingsDraft;
class SettingsState;

// The Models tab: a full-width segmented control of its one panel, "local", whose choice is handed to `choosePanel`,
// over the local-models panel, which it shows whatever panel was asked for.
class ProviderTab : public QWidget {
    Q_OBJECT

public:
    ProviderTab(const InterfaceState& ui, ModelsState& models, SettingsState& settings, const ServiceLinks& links,
                SettingsDraft& draft, std::function<void(const std::string& panel)> choosePanel,
                QWidget* parent = nullptr);
};

}  // namespace tolvex
