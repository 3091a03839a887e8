#pragma once

#include <QPointer>

namespace tolvex {

class AppState;
class ModelDeviceResolver;

// The runner of model speed measurements and of the offers to change a device. Stand-in: it measures nothing.
class ModelDiagnostics {
public:
    explicit ModelDiagnostics(ModelDeviceResolver& devices);
    virtual ~ModelDiagnostics() = default;

    // Whether the runner may offer device changes.
    bool offersWindow = true;
    // The app state, once it is built; held weakly.
    QPointer<AppState> state;

protected:
    ModelDeviceResolver& devices_;
};

}  // namespace tolvex
