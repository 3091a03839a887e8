#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ModelFiles/DeviceSpeed.hpp"

namespace tolvex {

class InterfaceState;
class KitContext;
class ModelsState;
class SettingsDraft;
class SettingsState;

// The controls of an installed local model's row, left to right: the device menu (only where the machine offers
// more than one device), the model's speed status, how long it stays in memory when idle, and a menu that measures
// it again or asks to delete it. The menus write through the draft.
class SModelControl : public QWidget {
    Q_OBJECT

public:
    struct Model {
        ModelEngine engine = ModelEngine::translation;
        std::string title;  // the row's title, in the interface language
        SettingsKeys::NumberSetting idle;
        std::vector<std::int64_t> idleChoices;
    };

    SModelControl(const InterfaceState& ui, ModelsState& models, SettingsState& settings, SettingsDraft& draft,
                  Model model, std::function<void()> askDelete, QWidget* parent = nullptr);

    // The title of the automatic device entry: the device the automatic choice gives now.
    static std::string automaticTitle(const KitContext& ui, const ModelsState& models, const SettingsState& settings,
                                      ModelEngine engine);

private:
    QWidget* deviceMenu() const;
    QWidget* idleMenu() const;
    QWidget* moreMenu(std::function<void()> askDelete) const;

    const InterfaceState& ui_;
    ModelsState& models_;
    SettingsState& settings_;
    SettingsDraft& draft_;
    Model model_;
};

}  // namespace tolvex
