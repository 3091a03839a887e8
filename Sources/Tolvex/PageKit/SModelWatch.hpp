#pragma once

#include <functional>

#include "ModelFiles/DeviceSpeed.hpp"

class QObject;

namespace tolvex {

class InterfaceState;
class ModelsState;
class SettingsState;

// Calls `changed` on the main thread, while `receiver` exists, whenever what a local model's row reads may have
// changed: the engine's status record, the settings (which model is chosen), the interface language, and the
// diagnostics' stored records and measured targets.
void watchModel(const InterfaceState& ui, const ModelsState& models, const SettingsState& settings, ModelEngine engine,
                QObject* receiver, const std::function<void()>& changed);

}  // namespace tolvex
