#pragma once

#include <QWidget>

#include <optional>
#include <string>

#include "Kit/Style/DynColor.hpp"
#include "ModelFiles/DeviceSpeed.hpp"
#include "ModelFiles/ModelDevicePolicy.hpp"
#include "State/ModelDiagnostics.hpp"

namespace tolvex {

class FirstThatFits;
class InterfaceState;
class ModelsState;
class SettingsDraft;

// One local model's measured speed on the device it would run on with the draft's device setting (unsaved picks
// included): a spinner with the shared progress while it is measured or waits to be; "device.notMeasured"; a failed
// run; or the figure coloured by its rating with the date, and under a slow one "device.slow". Beside it (under it
// when the row does not fit) the button that measures it (again) or cancels the measurement. Measurements are the
// diagnostics' work and outlive the view.
class ModelSpeedLine : public QWidget {
    Q_OBJECT

public:
    ModelSpeedLine(const InterfaceState& ui, ModelsState& models, SettingsDraft& draft, ModelEngine engine,
                   ModelDiagnostics::Model model, QWidget* parent = nullptr);

    // The device the line speaks of and its stored record, failed ones included.
    EngineDevice device() const;
    std::optional<DeviceSpeed> speed() const;
    // "device.measuring" with the percent done and, while this model runs, its device.
    std::string measuringText() const;
    // The form on show: one row, or the column.
    QWidget* shownForm() const;

    // Fast, fine and slow in the skin's success, warning and dangerText colours.
    static DynColor color(SpeedRating rating);

private:
    void redraw();
    QWidget* form(bool row) const;
    QWidget* figure(const std::optional<DeviceSpeed>& speed, EngineDevice device, bool measuring) const;
    QWidget* rated(const DeviceSpeed& speed, EngineDevice device) const;
    QWidget* button(bool result, bool measuring) const;
    std::string anchor(const std::string& part) const;

    const InterfaceState& ui_;
    ModelsState& models_;
    SettingsDraft& draft_;
    const ModelEngine engine_;
    const ModelDiagnostics::Model model_;
    FirstThatFits* forms_ = nullptr;
};

}  // namespace tolvex
