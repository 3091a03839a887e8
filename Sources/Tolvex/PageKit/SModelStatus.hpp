#pragma once

#include <QPointer>
#include <QWidget>

#include "ModelFiles/DeviceSpeed.hpp"

namespace tolvex {

class APill;
class AButton;
class InterfaceState;
class ModelsState;
class SettingsState;

// The control at the right end of a local model's row, decided anew whenever the model's status, its measurement
// state or its stored speed changes: the download control while the model is missing; "s.mo.measuring" with a
// spinner while the diagnostics measure it; a pill rating its usable speed on the device it would run on now; else a
// "device.measure" button (anchor "measure.<engine>.<model id>") that has the diagnostics measure it.
class SModelStatus : public QWidget {
    Q_OBJECT

public:
    SModelStatus(const InterfaceState& ui, ModelsState& models, SettingsState& settings, ModelEngine engine,
                 QWidget* parent = nullptr);

    // What it shows, for tests: the rating pill or the measure button; null while another part shows.
    APill* pill() const;
    AButton* measureButton() const;
    // The part shown now.
    QWidget* shown() const { return shown_; }

private:
    void redraw();
    QWidget* measuringView() const;
    QWidget* measureView();

    const InterfaceState& ui_;
    ModelsState& models_;
    SettingsState& settings_;
    const ModelEngine engine_;
    QPointer<QWidget> shown_;
};

}  // namespace tolvex
