#pragma once

#include <QWidget>

#include <functional>
#include <string>

namespace tolvex {

class AppState;
class SettingsDraft;

// The Models tab: a full-width segmented control of its one panel, "local", whose choice is handed to `choosePanel`,
// over the local-models panel, which it shows whatever panel was asked for.
class ProviderTab : public QWidget {
    Q_OBJECT

public:
    ProviderTab(AppState& state, SettingsDraft& draft, std::function<void(const std::string& panel)> choosePanel,
                QWidget* parent = nullptr);
};

}  // namespace tolvex
