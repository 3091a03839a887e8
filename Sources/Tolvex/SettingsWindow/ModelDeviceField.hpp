#pragma once

#include <QWidget>

#include <optional>
#include <string>

#include "ModelFiles/DeviceSpeed.hpp"

namespace tolvex {

class InterfaceState;
class ModelsState;
class SettingsDraft;

// The "runs on" choice of an engine's local models, written into the draft under the engine's device key: automatic
// (titled with the device the automatic choice picks now for `model`, from the stored speeds; without a model the GPU
// when offered), then each device the machine offers. Shows nothing where the machine offers fewer than two devices.
// Drawn again after every stored measurement and change of language. The field's anchor is "device.<engine>".
class ModelDeviceField : public QWidget {
    Q_OBJECT

public:
    ModelDeviceField(const InterfaceState& ui, const ModelsState& models, SettingsDraft& draft, ModelEngine engine,
                     std::optional<std::string> model, QWidget* parent = nullptr);

    // The device the automatic entry stands for now.
    EngineDevice automaticDevice() const;

private:
    void redraw();

    const InterfaceState& ui_;
    const ModelsState& models_;
    SettingsDraft& draft_;
    const ModelEngine engine_;
    const std::optional<std::string> model_;
};

}  // namespace tolvex
